#pragma once

#include "DbRowStore.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// Date and time values in the text forms the servers write, beyond what the fast readers of
// each backend take: BC dates, years past 9999, infinity, zero dates, durations past a day or
// below zero, zone offsets. A value the row store's typed slot holds exactly is stored typed;
// any other is stored as its exact text, with a sort position in the slot.
namespace DbTimeText {

// What a text says, read for a column of this storage (Date, Time or DateTime).
struct TReading
{
    bool Known = false; // a date, time or time stamp in a form the servers write
    bool Typed = false; // the typed slot holds it exactly (Key is the value)
    int64_t Key = 0;    // days, microseconds since midnight or since 1970: its sort position
    // A time stamp with a zone offset: Key is its instant (UTC), Offset the offset in seconds
    // east of UTC.
    bool Zoned = false;
    int32_t Offset = 0;
};
TReading Read(TDbStorage storage, const char *p, int64_t len);

// Stores a text value of a Date, Time or DateTime column: typed when it fits (a time stamp
// with a zone offset as its instant and offset, when ZonedText gives the same text back),
// otherwise as exact text (never null, never a different value).
void Store(TDbRowStore &store, int col, TDbStorage storage, const char *p, int64_t len);

// Text of a time of day and of a time stamp in microseconds: "13:14:15.123456"; trim drops
// the fraction's trailing zeros (and the point when nothing is left), otherwise the fraction
// has 3 digits, or 6 when the microseconds are not whole milliseconds.
QString TimeText(int64_t usecsOfDay, bool trim = true);
QString DateTimeText(int64_t usecsSinceEpoch, bool trim = true);
// The text a server writes for a time stamp with a zone offset: the wall-clock time at the
// offset, the fraction's trailing zeros dropped, then the offset ("2024-10-27 02:30:00+02",
// "+05:30", "-00:53:28"). Empty past the years 1 to 9999.
QString ZonedText(int64_t instantUsecs, int32_t offsetSecs);

// "2024-03-31 02:30:00.000": a Qt time stamp's own date and clock, never read through the local
// zone (a clock time in the desktop's spring gap is no valid local QDateTime, yet the servers'
// zone-less types hold it). Without millis the fraction is left out when it is zero.
QString WallClockText(const QDateTime &dt, bool millis = true);

} // namespace DbTimeText
