/*
 * Turns floating-point values into text, with single-precision values first widened by DbSingle
 * and then written by the same shortest-digits routine as doubles.
 */
#include "FloatText.h"

#include "platform/DoubleText.h"
#include "platform/db/DbSingle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString Chars(const char *Begin, const char *End)
{
    return QString::fromLatin1(Begin, End - Begin);
}

} // namespace

namespace FloatText {

QString Shortest(double Value)
{
    char buf[64];
    // to_chars ignores the locale and writes no terminating zero, so r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    return Chars(buf, r.ptr);
}

QString ShortestGeneral(double Value)
{
    return DoubleGeneralText(Value);
}

QString Single(float Value)
{
    return Shortest(DbSingle::AsDouble(Value));
}

} // namespace FloatText
