#include "DbTimeText.h"

#include "DbTextParse.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace DbTimeText {

namespace {
constexpr int64_t kUsecsPerDay = 86400LL * 1000000LL;
// Days a time stamp's microseconds can count either side of 1970 (with room for a day).
constexpr int64_t kMaxDays = INT64_MAX / kUsecsPerDay - 1;

// Reads a text left to right.
struct TScan
{
    const char *p;
    int64_t len;
    int64_t i = 0;

    bool AtEnd() const { return i >= len; }
    bool Eat(char c)
    {
        if (i < len && p[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // minDigits to maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int64_t &v)
    {
        int n = 0;
        v = 0;
        while (i < len && n < maxDigits && unsigned(p[i] - '0') <= 9) {
            v = v * 10 + (p[i] - '0');
            ++i;
            ++n;
        }
        return n >= minDigits;
    }
    bool Word(const char *w)
    {
        int64_t j = i;
        for (; *w; ++w, ++j) {
            if (j >= len)
                return false;
            char c = p[j];
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != *w)
                return false;
        }
        i = j;
        return true;
    }
};

struct TDate
{
    int64_t Year = 0;
    int64_t Month = 0;
    int64_t Day = 0;
};

struct TClock
{
    int64_t Hours = 0, Minutes = 0, Seconds = 0;
    int64_t Usecs = 0;      // the fraction's first six digits
    bool WholeUsecs = true; // no digit past the sixth but zeros
};

bool ReadDate(TScan &s, TDate &d)
{
    return s.Number(4, 9, d.Year) && s.Eat('-') && s.Number(2, 2, d.Month) && s.Eat('-') &&
           s.Number(2, 2, d.Day);
}

bool ReadClock(TScan &s, int maxHourDigits, TClock &t)
{
    if (!s.Number(2, maxHourDigits, t.Hours) || !s.Eat(':') || !s.Number(2, 2, t.Minutes) ||
        !s.Eat(':') || !s.Number(2, 2, t.Seconds))
        return false;
    if (s.Eat('.')) {
        int digits = 0;
        for (; !s.AtEnd() && unsigned(s.p[s.i] - '0') <= 9; ++s.i, ++digits) {
            if (digits < 6)
                t.Usecs = t.Usecs * 10 + (s.p[s.i] - '0');
            else if (s.p[s.i] != '0')
                t.WholeUsecs = false;
        }
        if (digits == 0)
            return false;
        for (; digits < 6; ++digits)
            t.Usecs *= 10;
    }
    return true;
}

bool ClockOfADay(const TClock &t)
{
    return t.Hours < 24 && t.Minutes < 60 && t.Seconds < 60 && t.WholeUsecs;
}

int64_t ClockUsecs(const TClock &t)
{
    return ((t.Hours * 60 + t.Minutes) * 60 + t.Seconds) * 1000000 + t.Usecs;
}

// "+02", "-03:30", "+00:53:28": a zone offset, in seconds east of UTC.
bool ReadOffset(TScan &s, int64_t *seconds = nullptr)
{
    const bool west = s.Eat('-');
    if (!west && !s.Eat('+'))
        return false;
    int64_t total;
    if (!s.Number(2, 2, total))
        return false;
    int parts = 0;
    for (; parts < 2 && s.Eat(':'); ++parts) {
        int64_t v;
        if (!s.Number(2, 2, v))
            return false;
        total = total * 60 + v;
    }
    for (; parts < 2; ++parts)
        total *= 60;
    if (seconds)
        *seconds = west ? -total : total;
    return true;
}

// " BC" (or " AD") after a date or time stamp.
bool ReadEra(TScan &s, bool &bc)
{
    const int64_t start = s.i;
    if (s.Eat(' ')) {
        if (s.Word("bc")) {
            bc = true;
            return true;
        }
        if (s.Word("ad"))
            return true;
    }
    s.i = start;
    return false;
}

// Days since 1970 of a date read from text (zero months and days sort before the first),
// and whether the typed slot holds it exactly.
int64_t DateKey(const TDate &d, bool bc, bool *typed)
{
    const int64_t year = bc ? 1 - d.Year : d.Year; // 1 BC is year 0
    const bool valid = d.Month >= 1 && d.Month <= 12 && d.Day >= 1 &&
                       d.Day <= DbTextParse::DaysInMonth(year, d.Month);
    *typed = valid && !bc && d.Year >= 1 && d.Year <= 9999;
    const int64_t clampedYear = std::clamp<int64_t>(year, -5000000, 5000000);
    const int64_t days =
        DbTextParse::DaysFromCivil(int(clampedYear), int(std::clamp<int64_t>(d.Month, 1, 12)),
                                   int(std::clamp<int64_t>(d.Day, 1, 31)));
    return valid ? days : days - 1;
}

TReading Infinity(TDbStorage storage, TScan &s)
{
    TReading r;
    const bool negative = s.Eat('-');
    if (!negative)
        s.Eat('+');
    if (!s.Word("infinity") || !s.AtEnd())
        return r;
    r.Known = true;
    if (storage == TDbStorage::Date)
        r.Key = negative ? INT32_MIN : INT32_MAX;
    else
        r.Key = negative ? INT64_MIN : INT64_MAX;
    return r;
}
} // namespace

TReading Read(TDbStorage storage, const char *p, int64_t len)
{
    TReading r;
    TScan s{p, len};
    switch (storage) {
    case TDbStorage::Date: {
        TDate d;
        bool bc = false;
        if (!ReadDate(s, d)) {
            s.i = 0;
            return Infinity(storage, s);
        }
        ReadEra(s, bc);
        if (!s.AtEnd())
            return r;
        r.Known = true;
        r.Key = std::clamp<int64_t>(DateKey(d, bc, &r.Typed), INT32_MIN + 1, INT32_MAX - 1);
        return r;
    }
    case TDbStorage::DateTime: {
        TDate d;
        TClock t;
        bool bc = false;
        int64_t offset = 0;
        if (!ReadDate(s, d)) {
            s.i = 0;
            return Infinity(storage, s);
        }
        if (!s.AtEnd()) {
            if ((!s.Eat(' ') && !s.Eat('T')) || !ReadClock(s, 2, t))
                return r;
            // A time stamp with a zone offset keeps it: two instants of the autumn's repeated
            // hour have the same wall-clock time, so it sorts by its instant.
            r.Zoned = ReadOffset(s, &offset);
            ReadEra(s, bc);
            if (!s.AtEnd())
                return r;
        }
        bool dateTyped = false;
        const int64_t days = std::clamp(DateKey(d, bc, &dateTyped), -kMaxDays, kMaxDays);
        r.Known = true;
        r.Typed = dateTyped && !r.Zoned && ClockOfADay(t);
        r.Key = days * kUsecsPerDay + std::min(ClockUsecs(t), kUsecsPerDay - 1);
        if (r.Zoned) {
            r.Offset = int32_t(offset);
            r.Key = std::clamp(r.Key - offset * 1000000, -kMaxDays * kUsecsPerDay,
                               kMaxDays * kUsecsPerDay);
        }
        return r;
    }
    case TDbStorage::Time: {
        TClock t;
        const bool negative = s.Eat('-');
        if (!ReadClock(s, 4, t))
            return r;
        const bool offset = ReadOffset(s);
        if (!s.AtEnd())
            return r;
        r.Known = true;
        r.Typed = !negative && !offset && ClockOfADay(t);
        r.Key = negative ? -ClockUsecs(t) : ClockUsecs(t);
        return r;
    }
    default:
        return r;
    }
}

namespace {

void PutTwoDigits(char *at, int value)
{
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
}

// Writes the clock part of TimeText into buf (room for 15 characters); returns its length.
int WriteClockText(char *buf, int64_t usecsOfDay, bool trim)
{
    const int64_t secs = usecsOfDay / 1000000;
    const int64_t frac = usecsOfDay % 1000000;
    const int h = int(secs / 3600), m = int(secs / 60 % 60), s = int(secs % 60);
    PutTwoDigits(buf, h);
    buf[2] = ':';
    PutTwoDigits(buf + 3, m);
    buf[5] = ':';
    PutTwoDigits(buf + 6, s);
    int n = 8;
    int digits = trim ? 6 : (frac % 1000 == 0 ? 3 : 6);
    if (trim) {
        int64_t f = frac;
        while (digits > 0 && f % 10 == 0) {
            f /= 10;
            --digits;
        }
    }
    if (digits > 0) {
        buf[n++] = '.';
        int64_t scale = 100000;
        for (int i = 0; i < digits; ++i, scale /= 10)
            buf[n++] = char('0' + frac / scale % 10);
    }
    return n;
}

// "yyyy-mm-dd " for a year of four digits; gives its length.
int WriteDateText(char *buf, int year, int month, int day)
{
    PutTwoDigits(buf, year / 100);
    PutTwoDigits(buf + 2, year % 100);
    buf[4] = '-';
    PutTwoDigits(buf + 5, month);
    buf[7] = '-';
    PutTwoDigits(buf + 8, day);
    buf[10] = ' ';
    return 11;
}

// Whole days since the epoch (rounded down) and the micro-seconds into the last of them.
void SplitDays(int64_t usecs, int64_t &days, int64_t &rest)
{
    days = usecs / kUsecsPerDay;
    rest = usecs % kUsecsPerDay;
    if (rest < 0) {
        rest += kUsecsPerDay;
        --days;
    }
}

// Writes "2024-10-27 02:30:00.5+02" into buf (room for 40 characters); returns its length, 0
// past the years 1 to 9999.
int WriteZonedText(char *buf, int64_t instantUsecs, int32_t offsetSecs)
{
    const int64_t wall = instantUsecs + int64_t(offsetSecs) * 1000000;
    int64_t days = 0, rest = 0;
    SplitDays(wall, days, rest);
    int year = 0, month = 0, day = 0;
    DbTextParse::CivilFromDays(days, year, month, day);
    if (year < 1 || year > 9999)
        return 0;
    int n = WriteDateText(buf, year, month, day);
    n += WriteClockText(buf + n, rest, true);
    // The servers' own form: the hours always, minutes and seconds only where not zero.
    const int32_t east = offsetSecs < 0 ? -offsetSecs : offsetSecs;
    if (east >= 100 * 3600)
        return 0;
    buf[n++] = offsetSecs < 0 ? '-' : '+';
    PutTwoDigits(buf + n, east / 3600);
    n += 2;
    if (east % 3600 != 0) {
        buf[n++] = ':';
        PutTwoDigits(buf + n, east / 60 % 60);
        n += 2;
    }
    if (east % 60 != 0) {
        buf[n++] = ':';
        PutTwoDigits(buf + n, east % 60);
        n += 2;
    }
    return n;
}

} // namespace

QString ZonedText(int64_t instantUsecs, int32_t offsetSecs)
{
    char buf[48];
    return QString::fromLatin1(buf, WriteZonedText(buf, instantUsecs, offsetSecs));
}

QString TimeText(int64_t usecsOfDay, bool trim)
{
    char buf[24];
    return QString::fromLatin1(buf, WriteClockText(buf, usecsOfDay, trim));
}

QString DateTimeText(int64_t usecsSinceEpoch, bool trim)
{
    int64_t days = 0, rest = 0;
    SplitDays(usecsSinceEpoch, days, rest);
    const QDate date = TDbRowStore::DateFromDays(int32_t(days));
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Exports and the grid ask for this text once a cell: four-digit years are written here,
    // as Qt's ISO form writes them; the rest keep Qt's text (empty beyond four digits).
    if (y < 1 || y > 9999) {
        char buf[24];
        return date.toString(Qt::ISODate) + QLatin1Char(' ') +
               QLatin1StringView(buf, WriteClockText(buf, rest, trim));
    }
    char buf[40];
    const int n = WriteDateText(buf, y, m, d);
    return QString::fromLatin1(buf, n + WriteClockText(buf + n, rest, trim));
}

void Store(TDbRowStore &store, int col, TDbStorage storage, const char *p, int64_t len)
{
    const TReading r = Read(storage, p, len);
    if (r.Zoned && storage == TDbStorage::DateTime) {
        // A few bytes instead of the text, where the text comes back the same from them.
        char buf[48];
        const int n = WriteZonedText(buf, r.Key, r.Offset);
        if (n == len && std::memcmp(buf, p, size_t(n)) == 0) {
            store.SetZonedDateTime(col, r.Key, r.Offset);
            return;
        }
    }
    switch (storage) {
    case TDbStorage::Date:
        store.SetDate(col, int32_t(r.Key));
        break;
    case TDbStorage::Time:
        store.SetTime(col, r.Key);
        break;
    case TDbStorage::DateTime:
        store.SetDateTime(col, r.Key);
        break;
    default:
        store.SetText(col, p, int(len));
        return;
    }
    if (!r.Typed)
        store.SetExactText(col, p, int(len));
}

QString WallClockText(const QDateTime &dt, bool millis)
{
    const QTime t = dt.time();
    return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           t.toString(millis || t.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                         : QStringLiteral("HH:mm:ss"));
}

} // namespace DbTimeText
