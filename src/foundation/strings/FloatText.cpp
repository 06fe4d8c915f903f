#include "FloatText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

QString Chars(const char *Begin, const char *End)
{
    return QString::fromLatin1(Begin, End - Begin);
}

std::optional<double> Read(const std::string &Text)
{
    double d = 0;
    const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), d);
    if (r.ec != std::errc() || r.ptr != Text.data() + Text.size())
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
        return Read(std::string(buf, r.ptr));
    }
    // More digits than a single needs, then cut.
    const auto r = std::to_chars(buf, buf + sizeof buf, Exact, std::chars_format::scientific, 20);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    const size_t lead = s[0] == '-' ? 1 : 0;
    const size_t keep = lead + 1 + (Digits > 1 ? size_t(Digits) : 0);
    return Read(s.substr(0, keep) + s.substr(e));
}

} // namespace

namespace FloatText {

QString Shortest(double Value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    return Chars(buf, r.ptr);
}

QString Significant15(double Value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
    if (!std::isfinite(Value))
        return Chars(buf, r.ptr);
    const std::optional<double> back = Read(std::string(buf, r.ptr));
    if (back && std::isfinite(*back) && std::signbit(*back) == std::signbit(Value) &&
        (*back != 0) == (Value != 0))
        return Chars(buf, r.ptr);
    return Shortest(Value);
}

QString Single(float Value)
{
    const double exact = Value;
    const float magnitude = std::fabs(Value);
    const float next = std::nextafter(magnitude, std::numeric_limits<float>::infinity());
    const double ulp = std::isinf(next) ? double(magnitude) - std::nextafter(magnitude, 0.0f)
                                        : double(next) - double(magnitude);
    for (int digits = 1; digits <= 9; ++digits) {
        for (bool towardZero : {false, true}) {
            const std::optional<double> d = Decimal(exact, digits, towardZero);
            if (!d || std::fabs(*d) > double(std::numeric_limits<float>::max()) ||
                float(*d) != Value || std::fabs(*d - exact) > ulp * 0.49)
                continue;
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::general,
                                         digits);
            return Chars(buf, r.ptr);
        }
    }
    return Shortest(exact);
}

} // namespace FloatText
