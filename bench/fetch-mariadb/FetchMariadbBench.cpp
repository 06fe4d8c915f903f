// Fetches one million rows from MariaDB into a data set through the driver layer and, for
// comparison, with the mariadb command-line client; each side runs in a child process so
// that its peak resident memory is its own.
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
// The sequence engine makes the rows on the server without a table.
const char *const kSql =
    "SELECT seq, md5(seq), seq * 1.5, TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq SECOND, "
    "seq % 2 = 0 FROM seq_1_to_1000000";

// Splits the text on spaces and returns what follows "key=" in the first part that starts with it.
// The "=" is part of the match, so "port" does not pick up a part such as "portal=x". With
// "host=db port=3307" and the key "port" the result is "3307". A value cannot hold a space, since
// the split would cut it there.
QString Keyword(const QString &text, const char *key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return part.mid(int(std::strlen(key)) + 1);
    // A missing key and a key with nothing after the "=" both give empty text, so callers cannot
    // tell them apart.
    return QString();
}

// The measured work of our side: connect, open, fetch every row into the data set.
int RunLayer(const QString &text)
{
    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("mysql");
    p.HostName = Keyword(text, "host");
    // A missing or non-numeric port becomes 0 here.
    p.Port = Keyword(text, "port").toInt();
    p.Database = Keyword(text, "dbname");
    p.User = Keyword(text, "user");
    p.Password = Keyword(text, "password");
    conn.SetProperties(p);
    try {
        conn.Connect();
        // The query lives inside the try block and the connection outside it, so the query is
        // destroyed first, also when an exception leaves the block.
        TDbQuery q(&conn);
        q.SetSQL(QString::fromLatin1(kSql));
        q.SetFetchRow(1000);
        q.Open();
        q.Last();
        std::fprintf(stderr, "layer: %d rows, last md5 %s, store %lld bytes\n", q.RecordCount(),
                     qPrintable(q.Fields(1)->AsString()),
                     static_cast<long long>(q.Store().MemoryUsed()));
        // The exit code is what the parent sees: 0 for the full million rows, 2 for a different
        // count, 1 for an exception.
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

// Starts args[0] with the rest as its arguments, waits for it and returns its wall time, peak
// memory and exit code. The time includes starting the process. A null password leaves the
// environment as inherited.
Result RunChild(const std::vector<std::string> &args, bool quietStdout, const char *password)
{
    // These pointers borrow the characters of args, which stays alive until the call returns;
    // execvp needs the array to end with a null pointer.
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
        if (password)
            setenv("MYSQL_PWD", password, 1); // not on the command line, where others could read it
        execvp(argv[0], argv.data());
        // Reached only when execvp fails, for example when the client is not installed. _exit
        // leaves without flushing the stdio buffers copied from the parent, which could otherwise
        // print its pending output twice.
        _exit(127);
    }
    Result r;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, while getrusage with RUSAGE_CHILDREN would give
    // the largest peak of all children waited for so far and mix the two sides.
    wait4(pid, &status, 0, &usage);
    gettimeofday(&end, nullptr);
    // The microsecond difference may be negative and still adds up: from 10 s 900000 us to 12 s
    // 100000 us is 2 - 0.8 = 1.2 s.
    r.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6;
    r.maxRssKb = usage.ru_maxrss;
    // A child ended by a signal has no exit code and gets -1, which the caller treats as a failure
    // like any other non-zero status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    const char *env = std::getenv("TAVRIMOOR_TEST_MYSQL");
    if (!env || !*env) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_MYSQL is not set (host=... port=... dbname=... "
                             "user=... password=...)\n");
        return 1;
    }
    // The child side of the benchmark: the parent starts this same program with --layer, and the
    // child reads the connection text from the environment it inherits.
    if (argc > 1 && std::strcmp(argv[1], "--layer") == 0) {
        QCoreApplication app(argc, argv);
        return RunLayer(QString::fromLocal8Bit(env));
    }
    const QString text = QString::fromLocal8Bit(env);
    const std::string host = Keyword(text, "host").toStdString(),
                      port = Keyword(text, "port").toStdString(),
                      db = Keyword(text, "dbname").toStdString(),
                      user = Keyword(text, "user").toStdString(),
                      password = Keyword(text, "password").toStdString();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number, and max raises that to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("rows: 1000000, query: %s\n", kSql);
    std::printf("%-6s %-10s %12s %14s\n", "run", "side", "wall (s)", "peak RSS (MB)");
    Result bestLayer, bestCli;
    // Starts far above a real run so that the first round replaces it; the peak memory starts at 0
    // because it is raised, not lowered.
    bestLayer.seconds = bestCli.seconds = 1e9;
    for (int i = 1; i <= runs; ++i) {
        const Result layer = RunChild({argv[0], "--layer"}, false, nullptr);
        const Result cli = RunChild({"mariadb", "--no-defaults", "-h", host, "-P", port, "-u", user,
                                     "-D", db, "-B", "-e", kSql},
                                    true, password.c_str());
        if (layer.status != 0 || cli.status != 0) {
            std::fprintf(stderr, "a run failed (layer %d, mariadb %d)\n", layer.status, cli.status);
            return 1;
        }
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "layer", layer.seconds,
                    layer.maxRssKb / 1024.0);
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "mariadb", cli.seconds, cli.maxRssKb / 1024.0);
        bestLayer.seconds = std::min(bestLayer.seconds, layer.seconds);
        bestCli.seconds = std::min(bestCli.seconds, cli.seconds);
        // Time keeps the fastest round but memory keeps the largest peak, so the two figures in
        // the summary may come from different rounds.
        bestLayer.maxRssKb = std::max(bestLayer.maxRssKb, layer.maxRssKb);
        bestCli.maxRssKb = std::max(bestCli.maxRssKb, cli.maxRssKb);
    }
    std::printf("best wall: layer %.3f s, mariadb %.3f s, ratio layer/mariadb %.2f\n",
                bestLayer.seconds, bestCli.seconds, bestLayer.seconds / bestCli.seconds);
    // Bytes per row spreads the whole peak of the process over the million rows: 200000 KB * 1024
    // / 1e6 is 204.8 bytes, including what the program needs with no rows at all.
    std::printf(
        "peak RSS: layer %.1f MB (%.0f bytes/row), mariadb %.1f MB, ratio layer/mariadb %.2f\n",
        bestLayer.maxRssKb / 1024.0, bestLayer.maxRssKb * 1024.0 / 1e6, bestCli.maxRssKb / 1024.0,
        double(bestLayer.maxRssKb) / double(bestCli.maxRssKb));
    return 0;
}
