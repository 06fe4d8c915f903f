/*
 * Fills a data set with fourteen columns and five records, so that code reading fields meets each
 * kind in its ordinary, null and extreme forms. The columns are set up first, because each record
 * lists its values by position in that same order. Where a Qt type cannot carry a value exactly,
 * the record passes it as text instead.
 */
#pragma once

#include "platform/db/DbDataSet.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

// Every field kind the grid and the spool read, with a row per interesting value: plain values,
// nulls, empty texts, values only the server's exact text holds, repeated and distinct days.
inline void FillEveryFieldKind(TDbDataSet &ds)
{
    ds.SetupColumns({{"i", ftInteger},
                     {"big", ftLargeint},
                     {"f", ftFloat},
                     {"dec", ftFMTBcd},
                     {"s", ftWideString},
                     {"memo", ftWideMemo},
                     {"flag", ftBoolean},
                     {"d", ftDate},
                     {"t", ftTime},
                     {"ts", ftDateTime},
                     {"blob", ftBlob},
                     {"bytes", ftVarBytes},
                     {"guid", ftGuid},
                     {"n", ftInteger}});
    const QDate day(2026, 3, 15);
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, and the decimal has
    // 26 digits, so a detour through floating point shows in both.
    ds.AppendRecord({-7, qlonglong(9007199254740993LL), 1234.5, "12345678901234567890.123456",
                     "Grüße", "line 1\r\nline 2", true, day, QTime(14, 11, 59, 123),
                     QDateTime(day, QTime(0, 0, 1)), QByteArray("\x01\xff", 2), QByteArray("ab"),
                     "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", QVariant()});
    ds.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant()});
    // Same day as the first record. The times are text because QTime stops at milliseconds and
    // would cut .123456 to .123.
    ds.AppendRecord({0, qlonglong(-1), 0.1 + 0.2, "-0.5", "", "", false, day, "10:00:00.123456",
                     "2024-01-02 03:04:05.123456", QByteArray(), QByteArray(),
                     "{00000000-0000-0000-0000-000000000001}", 3});
    // 400 days on is 2027-04-19, a distinct day in another year.
    ds.AppendRecord({2147483647, qlonglong(0), 1e300, "0", "x", "y", true, day.addDays(400),
                     QTime(0, 0), "infinity", QByteArray("z"), QByteArray("\0", 1), QVariant(), 4});
    ds.AppendRecord({1, qlonglong(2), -2.5e-7, "1", "😀 \xC3", "-", false, "0044-03-15 BC",
                     QTime(23, 59, 59, 999), QDateTime(QDate(1899, 12, 30), QTime(12, 0)),
                     QByteArray("blob"), QByteArray("b"), "{6f9619ff-8b86-d011-b42d-00c04fc964fe}",
                     5});
}
