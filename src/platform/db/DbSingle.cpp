#include "DbSingle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

std::optional<double> Read(const char *Begin, const char *End)
{
    double d = 0;
    const auto r = std::from_chars(Begin, End, d);
    if (r.ec != std::errc() || r.ptr != End)
        return std::nullopt;
    return d;
}

// Digits significant digits of Exact, rounded to the nearest or cut toward zero.
std::optional<double> Decimal(double Exact, int Digits, bool TowardZero)
{
    char buf[64];
    if (!TowardZero) {
        const auto r = std::to_chars(buf, buf + sizeof buf, Exact, std::chars_format::scientific,
                                     Digits - 1);
        return Read(buf, r.ptr);
    }
    // More digits than a single needs, then cut: "d.ddd...e+xx" keeps its sign, lead digit,
    // point and Digits - 1 further digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, Exact, std::chars_format::scientific, 20);
    char *e = std::find(buf, r.ptr, 'e');
    char *keep = buf + (buf[0] == '-' ? 1 : 0) + 1 + (Digits > 1 ? Digits : 0);
    char *end = std::copy(e, r.ptr, keep);
    return Read(buf, end);
}

bool Acceptable(double Candidate, float Value, double Exact, double Ulp)
{
    return std::fabs(Candidate) <= double(std::numeric_limits<float>::max()) &&
           float(Candidate) == Value && std::fabs(Candidate - Exact) <= Ulp * 0.49;
}

} // namespace

namespace DbSingle {

double AsDouble(float Value)
{
    const double exact = Value;
    if (!std::isfinite(Value))
        return exact;
    const float magnitude = std::fabs(Value);
    const float next = std::nextafter(magnitude, std::numeric_limits<float>::infinity());
    const double ulp = std::isinf(next) ? double(magnitude) - std::nextafter(magnitude, 0.0f)
                                        : double(next) - double(magnitude);
    // Nearly always the single's own shortest digits (one conversion each way, as every row
    // of a result pays it); the search below only for the few those do not suit.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    if (const std::optional<double> d = Read(buf, r.ptr); d && Acceptable(*d, Value, exact, ulp))
        return *d;
    for (int digits = 1; digits <= 9; ++digits)
        for (bool towardZero : {false, true})
            if (const std::optional<double> d = Decimal(exact, digits, towardZero);
                d && Acceptable(*d, Value, exact, ulp))
                return *d;
    return exact;
}

} // namespace DbSingle
