/*
 * Scales a byte count to a short text by integer arithmetic alone, and sums counters of the C
 * library's mallinfo2 into two totals. The functions share no state, and each total takes its own
 * snapshot, so two calls can differ when something allocates between them.
 */
#include "foundation/version/BytesInfo.h"

#include <malloc.h>

QString FormatByteSize(quint64 bytes, bool showBytes)
{
    QString text;
    if (bytes < 1024) {
        text = QString::number(bytes) + QLatin1String(" bytes");
    } else {
        static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
        // 128 bits, because 1000 * unit at EB and bytes * 100 for a large count both pass the
        // range of quint64.
        unsigned __int128 unit = 1024;
        for (const char *name : units) {
            int decimals = -1;
            if (bytes < 10 * unit)
                decimals = 2;
            else if (bytes < 100 * unit)
                decimals = 1;
            else if (bytes < 1000 * unit || name == units[5])
                decimals = 0;
            if (decimals >= 0) {
                unsigned scale = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
                // Dividing truncates: 1536 bytes give 153600 / 1024 = 150, "1.50 KB". From 1000
                // units on the next unit takes over, so 1047552 bytes read "0.99 MB".
                const auto scaled = quint64((static_cast<unsigned __int128>(bytes) * scale) / unit);
                text = QString::number(scaled / scale);
                if (decimals > 0)
                    text +=
                        QLatin1Char('.') +
                        QString::number(scaled % scale).rightJustified(decimals, QLatin1Char('0'));
                text += QLatin1Char(' ') + QLatin1String(name);
                break;
            }
            unit *= 1024;
        }
    }
    if (showBytes)
        text += QLatin1String(" (") + QString::number(bytes) + QLatin1String(" bytes)");
    return text;
}

quint64 GetMemoryUsed()
{
    const struct mallinfo2 info = mallinfo2();
    // hblkhd counts blocks mapped directly from the system, which lie outside the arenas; they
    // belong to both totals.
    return quint64(info.uordblks) + quint64(info.hblkhd);
}

quint64 GetMemoryReserved()
{
    const struct mallinfo2 info = mallinfo2();
    return quint64(info.arena) + quint64(info.hblkhd);
}
