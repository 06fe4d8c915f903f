#pragma once

// Helpers the benchmarks share for reaching a server from its connection text and for timing a
// child process (wall time and peak memory) beside our own side.
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The value of key=value in a connection text such as TAVRIMOOR_TEST_PG's.
inline QString BenchKeyword(const QString &text, const char *key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return part.mid(int(std::strlen(key)) + 1);
    return QString();
}

// The driver layer's properties for the server of a connection text.
inline TDbConnectionProperties BenchConnectionProperties(const QString &protocol,
                                                         const QString &text)
{
    TDbConnectionProperties p;
    p.Protocol = protocol;
    p.HostName = BenchKeyword(text, "host");
    p.Port = BenchKeyword(text, "port").toInt();
    p.Database = BenchKeyword(text, "dbname");
    p.User = BenchKeyword(text, "user");
    p.Password = BenchKeyword(text, "password");
    return p;
}

// The export benchmarks' fetch shape on PostgreSQL: Rows rows of an integer, a text, a number,
// a timestamp and a Boolean, all fetched; answers the fetch time in ms.
inline qint64 BenchFetchExportRows(TDbQuery &q, int Rows)
{
    q.SetSQL(QStringLiteral("SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', "
                            "g % 2 = 0 FROM generate_series(1, %1) g")
                 .arg(Rows));
    q.SetFetchRow(1000);
    QElapsedTimer fetch;
    fetch.start();
    q.Open();
    q.Last();
    return fetch.elapsed();
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when unreadable.
inline long BenchStatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct TBenchChild
{
    double Seconds = 0;
    long MaxRssKb = 0;
    int Status = -1;
};

// Runs a command to its end: its wall time, peak resident memory and exit status. The password,
// when given, travels in the child's environment, not its command line.
inline TBenchChild BenchRunChild(const std::vector<std::string> &args, bool quietStdout,
                                 const char *passwordVariable = nullptr,
                                 const std::string &password = {})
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
    TBenchChild r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    gettimeofday(&end, nullptr);
    r.Seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6;
    r.MaxRssKb = usage.ru_maxrss;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
