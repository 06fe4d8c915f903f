#include "FloatText.h"

#include "platform/db/DbSingle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

} // namespace

namespace FloatText {

QString Shortest(double Value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    return Chars(buf, r.ptr);
}

QString ShortestGeneral(double Value)
{
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
    if (!std::isfinite(Value))
        return Chars(buf, sci.ptr);
    // The shortest digits' power of ten decides the layout, as %g's does.
    const char *e = std::find(buf, sci.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), sci.ptr, exponent);
    if (exponent < -4 || exponent >= 15)
        return Chars(buf, sci.ptr);
    const auto fixed = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed);
    return Chars(buf, fixed.ptr);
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
    return Shortest(DbSingle::AsDouble(Value));
}

} // namespace FloatText
