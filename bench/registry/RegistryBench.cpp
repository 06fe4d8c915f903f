// Settings store benchmark: writes a settings file with one key of N string values (as a long
// pair list or string table keeps them), then times a fresh read of it (opening the key and
// listing its values) and reading values by name. Prints the times and the peak memory.
#include "platform/registry/Registry.h"

#include "../BenchResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString file = TRegistry::HiveFileName(HKEY_CURRENT_USER);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Big]\n";
        for (int i = 0; i < count; ++i)
            text += QByteArray("\"Value") + QByteArray::number(i) + "\"=\"text of value " +
                    QByteArray::number(i) + "\"\n";
        f.write(text);
    }

    // The first read parses the file; then 1,000 values spread over the key are read by name
    // (names are found ignoring case).
    QElapsedTimer timer;
    timer.start();
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Big")))
        qFatal("the key was not read");
    const QStringList names = reg.GetValueNames();
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (names.size() != count)
        qFatal("read %lld of %d values", qlonglong(names.size()), count);
    constexpr int lookups = 1000;
    timer.restart();
    qsizetype chars = 0;
    for (int i = 0; i < lookups; ++i)
        chars += reg.ReadString(names.at(qsizetype(i) * count / lookups).toUpper()).size();
    const double lookupMs = double(timer.nsecsElapsed()) / 1e6 / lookups;
    if (chars == 0)
        qFatal("no value read");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    std::printf("%d values in one key: file read in %.3f s, one value by name in %.3f ms, "
                "peak memory %.0f MB\n",
                count, readSeconds, lookupMs, peakMb);
    const QByteArray name = "registry_" + QByteArray::number(count);
    BenchResult((name + "_read").constData(), readSeconds, "s", "none");
    BenchResult((name + "_lookup").constData(), lookupMs, "ms", "none");
    BenchResult((name + "_peak").constData(), peakMb, "MB", "none");
    return 0;
}
