#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <system_error>

// Reading numbers and dates from the text form the client libraries hand values over in. Kept
// inline: they run for every value of a result.
namespace DbTextParse {

// Reads n digits at p; false when one is not a digit.
inline bool Digits(const char *p, int n, int &out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(p[i] - '0');
        if (d > 9)
            return false;
        v = v * 10 + int(d);
    }
    out = v;
    return true;
}

// A whole number with an optional sign within the 64-bit range, nothing else; false for
// anything more or less.
inline bool ParseInt64(const char *p, int64_t len, int64_t &out)
{
    if (len <= 0)
        return false;
    int64_t i = 0;
    bool neg = false;
    if (p[0] == '-' || p[0] == '+') {
        neg = p[0] == '-';
        i = 1;
    }
    if (i >= len)
        return false;
    uint64_t v = 0;
    for (; i < len; ++i) {
        const unsigned d = unsigned(p[i] - '0');
        if (d > 9 || v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    if (v > (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX)))
        return false; // past the 64-bit range: not a different number
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

// A floating-point number in the C notation ("-1.5e-3", "Infinity", "NaN"), whatever the
// process's locale says; false unless the whole text was read.
inline bool ParseDouble(const char *p, int64_t len, double &out)
{
    const char *end = p + len;
    if (len > 1 && p[0] == '+' && p[1] != '-')
        ++p;
    const std::from_chars_result r = std::from_chars(p, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Whether the whole text is a number in the C notation, however large or small: a decimal of
// a thousand digits is one, though no double holds it.
inline bool IsNumberText(const char *p, int64_t len)
{
    const char *end = p + len;
    if (len > 1 && p[0] == '+' && p[1] != '-')
        ++p;
    double d;
    const std::from_chars_result r = std::from_chars(p, end, d);
    return (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) && r.ptr == end;
}

// Days of a month (1 to 12) of a year of the proleptic Gregorian calendar (1 BC is year 0).
inline int DaysInMonth(int64_t y, int64_t m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a civil date.
inline int32_t DaysFromCivil(int y, int mo, int d)
{
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int(doe) - 719468;
}

// The civil date of a count of days since 1970-01-01 (the inverse of DaysFromCivil); years
// far outside the calendar come out of range, not wrapped.
inline void CivilFromDays(int64_t days, int &y, int &mo, int &d)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    mo = int(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = int64_t(yoe) + era * 400 + (mo <= 2);
    y = int(std::clamp<int64_t>(year, INT_MIN, INT_MAX));
}

} // namespace DbTextParse
