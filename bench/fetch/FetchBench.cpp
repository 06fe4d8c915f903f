// Fetches one million rows into a data set through the driver layer and, for comparison, with
// the server's own command-line client (psql, mariadb); each side runs in a child process so
// that its peak resident memory is its own.
//
//   bench_fetch <pg|mariadb> [runs]
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString Keyword(const QString &text, const char *key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return part.mid(int(std::strlen(key)) + 1);
    return QString();
}

std::string Key(const QString &text, const char *key)
{
    return Keyword(text, key).toStdString();
}

// One server: where its connection text comes from, the same rows in its dialect, and how its
// command-line client prints them (the password travels in the environment, not the command
// line, where other users could read it).
struct TBackend
{
    const char *name;
    const char *envVariable;
    const char *protocol;
    const char *sql;
    const char *client;
    const char *passwordVariable;
    std::vector<std::string> (*clientArgs)(const QString &text, const char *sql);
};

const TBackend kBackends[] = {
    {"pg", "TAVRIMOOR_TEST_PG", "postgresql",
     "SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', g % 2 = 0 "
     "FROM generate_series(1, 1000000) g",
     "psql", "PGPASSWORD",
     [](const QString &t, const char *sql) {
         return std::vector<std::string>{"psql", "-X", "-At", "-h", Key(t, "host"), "-p",
                                         Key(t, "port"), "-U", Key(t, "user"), "-d",
                                         Key(t, "dbname"), "-c", sql};
     }},
    // The sequence engine makes the rows on the server without a table.
    {"mariadb", "TAVRIMOOR_TEST_MYSQL", "mysql",
     "SELECT seq, md5(seq), seq * 1.5, TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq SECOND, "
     "seq % 2 = 0 FROM seq_1_to_1000000",
     "mariadb", "MYSQL_PWD",
     [](const QString &t, const char *sql) {
         return std::vector<std::string>{"mariadb", "--no-defaults", "-h", Key(t, "host"), "-P",
                                         Key(t, "port"), "-u", Key(t, "user"), "-D",
                                         Key(t, "dbname"), "-B", "-e", sql};
     }},
};

// The measured work of our side: connect, open, fetch every row into the data set.
int RunLayer(const TBackend &backend, const QString &text)
{
    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QString::fromLatin1(backend.protocol);
    p.HostName = Keyword(text, "host");
    p.Port = Keyword(text, "port").toInt();
    p.Database = Keyword(text, "dbname");
    p.User = Keyword(text, "user");
    p.Password = Keyword(text, "password");
    conn.SetProperties(p);
    try {
        conn.Connect();
        TDbQuery q(&conn);
        q.SetSQL(QString::fromLatin1(backend.sql));
        q.SetFetchRow(1000);
        q.Open();
        // Touch the last row so nothing is left lazy.
        q.Last();
        std::fprintf(stderr, "layer: %d rows, last md5 %s, store %lld bytes\n", q.RecordCount(),
                     qPrintable(q.Fields(1)->AsString()),
                     static_cast<long long>(q.Store().MemoryUsed()));
        return q.RecordCount() == 1000000 ? 0 : 2;
    } catch (const std::exception &e) {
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

Result RunChild(const std::vector<std::string> &args, bool quietStdout,
                const char *passwordVariable = nullptr, const std::string &password = {})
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
        if (passwordVariable)
            setenv(passwordVariable, password.c_str(), 1);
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

const TBackend *FindBackend(const char *name)
{
    for (const TBackend &b : kBackends)
        if (std::strcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const TBackend *backend = argc > 1 ? FindBackend(argv[1]) : nullptr;
    if (!backend) {
        std::fprintf(stderr, "usage: %s <pg|mariadb> [runs]\n", argv[0]);
        return 1;
    }
    const char *env = std::getenv(backend->envVariable);
    if (!env || !*env) {
        std::fprintf(stderr, "%s is not set (host=... port=... dbname=... user=... password=...)\n",
                     backend->envVariable);
        return 1;
    }
    const QString text = QString::fromLocal8Bit(env);
    if (argc > 2 && std::strcmp(argv[2], "--layer") == 0) {
        QCoreApplication app(argc, argv);
        return RunLayer(*backend, text);
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const char *client = backend->client;
    std::printf("rows: 1000000, query: %s\n", backend->sql);
    std::printf("%-6s %-10s %12s %14s\n", "run", "side", "wall (s)", "peak RSS (MB)");
    Result bestLayer, bestClient;
    bestLayer.seconds = bestClient.seconds = 1e9;
    for (int i = 1; i <= runs; ++i) {
        const Result layer = RunChild({argv[0], argv[1], "--layer"}, false);
        const Result cli = RunChild(backend->clientArgs(text, backend->sql), true,
                                    backend->passwordVariable, Key(text, "password"));
        if (layer.status != 0 || cli.status != 0) {
            std::fprintf(stderr, "a run failed (layer %d, %s %d)\n", layer.status, client,
                         cli.status);
            return 1;
        }
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "layer", layer.seconds,
                    layer.maxRssKb / 1024.0);
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, client, cli.seconds, cli.maxRssKb / 1024.0);
        bestLayer.seconds = std::min(bestLayer.seconds, layer.seconds);
        bestClient.seconds = std::min(bestClient.seconds, cli.seconds);
        bestLayer.maxRssKb = std::max(bestLayer.maxRssKb, layer.maxRssKb);
        bestClient.maxRssKb = std::max(bestClient.maxRssKb, cli.maxRssKb);
    }
    std::printf("best wall: layer %.3f s, %s %.3f s, ratio layer/%s %.2f\n", bestLayer.seconds,
                client, bestClient.seconds, client, bestLayer.seconds / bestClient.seconds);
    std::printf("peak RSS: layer %.1f MB (%.0f bytes/row), %s %.1f MB, ratio layer/%s %.2f\n",
                bestLayer.maxRssKb / 1024.0, bestLayer.maxRssKb * 1024.0 / 1e6, client,
                bestClient.maxRssKb / 1024.0, client,
                double(bestLayer.maxRssKb) / double(bestClient.maxRssKb));
    return 0;
}
