// Number texts that other programs read back: what a server does with a single's digits (reads
// them as a double, stores that as a single) and what a reader does with 15 digits.
#include "foundation/strings/FloatText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

double Read(const QString &Text)
{
    return std::strtod(Text.toLatin1().constData(), nullptr);
}

TEST(FloatText, SinglesReadBackThroughADoubleNeverPastTheLargest)
{
    const struct
    {
        float value;
        const char *text;
    } cases[] = {
        {FLT_MAX, "3.4028234e+38"}, // "3.4028235e+38" is past it: servers refuse it
        {-FLT_MAX, "-3.4028234e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {std::nextafter(0.0f, 1.0f), "1e-45"}, // the smallest subnormal
        {16777216.0f, "16777216"},
        {0.1f, "0.1"},
        {-0.0f, "-0"},
    };
    for (const auto &c : cases) {
        const QString text = FloatText::Single(c.value);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.toStdString(), c.text);
        const double d = Read(text);
        EXPECT_LE(std::fabs(d), double(FLT_MAX));
        EXPECT_EQ(float(d), c.value);
    }
}

TEST(FloatText, FifteenDigitsUnlessTheyDoNotReadBackAsAFiniteNumberOfTheSameSign)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0.30000000000000004, "0.3"},
        {1234.5, "1234.5"},
        {DBL_MAX, "1.7976931348623157e+308"}, // 15 digits round past it
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {5e-324, "4.94065645841247e-324"},
        {1e20, "1e+20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatText::Significant15(c.value).toStdString(), c.text);
}

} // namespace
