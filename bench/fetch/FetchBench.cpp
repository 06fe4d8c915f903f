// Fetches one million rows into a data set through the driver layer and, for comparison, with
// psql; each side runs in a child process so that its peak resident memory is its own.
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
const char *const kSql = "SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', g % 2 = 0 "
                         "FROM generate_series(1, 1000000) g";

QString Keyword(const QString &text, const char *key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return part.mid(int(std::strlen(key)) + 1);
    return QString();
}

// The measured work of our side: connect, open, fetch every row into the data set.
int RunLayer(const QString &conninfo)
{
    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("postgresql");
    p.HostName = Keyword(conninfo, "host");
    p.Port = Keyword(conninfo, "port").toInt();
    p.Database = Keyword(conninfo, "dbname");
    p.User = Keyword(conninfo, "user");
    p.Password = Keyword(conninfo, "password");
    conn.SetProperties(p);
    try {
        conn.Connect();
        TDbQuery q(&conn);
        q.SetSQL(QString::fromLatin1(kSql));
        q.SetFetchRow(1000);
        int rows = 0;
        q.SetRowHook([&](int n) {
            rows = n;
            return true;
        });
        q.Open();
        // Touch the last row so nothing is left lazy.
        q.Last();
        std::fprintf(stderr, "layer: %d rows, last md5 %s, store %lld bytes\n", q.RecordCount(),
                     qPrintable(q.Fields(1)->AsString()),
                     static_cast<long long>(q.Store().MemoryUsed()));
        return q.RecordCount() == 1000000 ? 0 : 2;
    } catch (const Exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}

struct Result
{
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

Result RunChild(const std::vector<std::string> &args, bool quietStdout)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    timeval start{}, end{};
    gettimeofday(&start, nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (quietStdout) {
            if (FILE *null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), STDOUT_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    gettimeofday(&end, nullptr);
    r.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6;
    r.maxRssKb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    const char *env = std::getenv("TAVRIMOOR_TEST_PG");
    if (!env || !*env) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set (a libpq connection text)\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--layer") == 0) {
        QCoreApplication app(argc, argv);
        return RunLayer(QString::fromLocal8Bit(env));
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("rows: 1000000, query: %s\n", kSql);
    std::printf("%-6s %-10s %12s %14s\n", "run", "side", "wall (s)", "peak RSS (MB)");
    Result bestLayer, bestPsql;
    bestLayer.seconds = bestPsql.seconds = 1e9;
    for (int i = 1; i <= runs; ++i) {
        const Result layer = RunChild({argv[0], "--layer"}, false);
        const Result psql = RunChild({"psql", env, "-X", "-At", "-c", kSql}, true);
        if (layer.status != 0 || psql.status != 0) {
            std::fprintf(stderr, "a run failed (layer %d, psql %d)\n", layer.status, psql.status);
            return 1;
        }
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "layer", layer.seconds,
                    layer.maxRssKb / 1024.0);
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "psql", psql.seconds, psql.maxRssKb / 1024.0);
        if (layer.seconds < bestLayer.seconds)
            bestLayer.seconds = layer.seconds;
        if (psql.seconds < bestPsql.seconds)
            bestPsql.seconds = psql.seconds;
        bestLayer.maxRssKb = std::max(bestLayer.maxRssKb, layer.maxRssKb);
        bestPsql.maxRssKb = std::max(bestPsql.maxRssKb, psql.maxRssKb);
    }
    std::printf("best wall: layer %.3f s, psql %.3f s, ratio layer/psql %.2f\n", bestLayer.seconds,
                bestPsql.seconds, bestLayer.seconds / bestPsql.seconds);
    std::printf("peak RSS: layer %.1f MB (%.0f bytes/row), psql %.1f MB, ratio layer/psql %.2f\n",
                bestLayer.maxRssKb / 1024.0, bestLayer.maxRssKb * 1024.0 / 1e6,
                bestPsql.maxRssKb / 1024.0, double(bestLayer.maxRssKb) / double(bestPsql.maxRssKb));
    return 0;
}
