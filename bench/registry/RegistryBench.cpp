// Settings store benchmark: writes a settings file with one key of N string values (as a long
// pair list or string table keeps them), then times a fresh process-wide read of it: opening
// the key, listing its values and reading each by name. Prints the time and the peak memory.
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

    QElapsedTimer timer;
    timer.start();
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Big")))
        qFatal("the key was not read");
    const QStringList names = reg.GetValueNames();
    qsizetype chars = 0;
    for (const QString &name : names)
        chars += reg.ReadString(name.toUpper()).size(); // names are found ignoring case
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (names.size() != count || chars == 0)
        qFatal("read %lld of %d values", qlonglong(names.size()), count);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    std::printf("%d values in one key: read in %.3f s, peak memory %.0f MB\n", count, seconds,
                peakMb);
    const QByteArray name = "registry_read_" + QByteArray::number(count);
    BenchResult(name.constData(), seconds, "s", "none");
    BenchResult((name + "_peak").constData(), peakMb, "MB", "none");
    return 0;
}
