#include "DoubleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString Chars(const char *Begin, const char *End)
{
    return QString::fromLatin1(Begin, End - Begin);
}

// The fewest digits of Value in printf's %g layout, without an exponent from 0.0001 up to
// FixedDigits digits before the point.
template <typename T> QString GeneralText(T Value, int FixedDigits)
{
    if (std::isnan(Value))
        return QStringLiteral("NaN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
    // "-d.ddde+XX": the sign, the significant digits and the power of ten of the first one.
    const char *p = buf;
    QString out;
    if (*p == '-')
        out += QLatin1Char(*p++);
    const char *end = r.ptr;
    const char *e = std::find(p, end, 'e');
    std::string digits;
    for (const char *q = p; q != e; ++q)
        if (*q != '.')
            digits += *q;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    if (exponent < -4 || exponent >= FixedDigits)
        return out + Chars(p, end);
    if (exponent < 0)
        return out + QLatin1String("0.") + QString(-exponent - 1, u'0') +
               QLatin1String(digits.data(), qsizetype(digits.size()));
    const qsizetype whole = exponent + 1;
    if (qsizetype(digits.size()) <= whole)
        return out + QLatin1String(digits.data(), qsizetype(digits.size())) +
               QString(whole - qsizetype(digits.size()), u'0');
    return out + QLatin1String(digits.data(), whole) + QLatin1Char('.') +
           QLatin1String(digits.data() + whole, qsizetype(digits.size()) - whole);
}

} // namespace

QString DoubleGeneralText(double Value)
{
    return GeneralText(Value, 15);
}

QString SingleGeneralText(float Value)
{
    return GeneralText(Value, 6);
}
