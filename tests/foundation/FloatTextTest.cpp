// Number texts that other programs read back: what a server does with a single's digits (reads
// them as a double, stores that as a single) and the shortest digits of a double in %g's layout.
#include "foundation/strings/FloatText.h"
#include "platform/DoubleText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

TEST(FloatText, ShortestGeneralReadsBackExactlyInTheClientsLayout)
{
    const struct
    {
        double value;
        const char *text; // as psql shows the float8
    } cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0"},
        {0.0, "0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e22, "1e+22"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1e+15"},
        {1000000.0, "1000000"},
        {-1234.5, "-1234.5"},
        {1e-310, "1e-310"},
        {5e-324, "5e-324"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {0.000123456789, "0.000123456789"},
    };
    for (const auto &c : cases) {
        const QString text = FloatText::ShortestGeneral(c.value);
        EXPECT_EQ(text.toStdString(), c.text);
        const double back = Read(text);
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.text;
    }
}

// A single wherever it is read: its own shortest digits, as psql shows a real, the largest
// single's included (3.4028235e+38 reads back as it, never as a double past it).
TEST(FloatText, SinglesReadAsPsqlShowsThem)
{
    const struct
    {
        float value;
        const char *text;
    } cases[] = {
        {FLT_MAX, "3.4028235e+38"},
        {-FLT_MAX, "-3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {std::nextafter(0.0f, 1.0f), "1e-45"},
        {16777216.0f, "1.6777216e+07"},
        {123456.0f, "123456"},
        {1234567.0f, "1.234567e+06"},
        {0.1f, "0.1"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {-1234.567f, "-1234.567"},
        {-0.0f, "-0"},
    };
    for (const auto &c : cases) {
        const QString text = SingleGeneralText(c.value);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(std::strtof(text.toLatin1().constData(), nullptr), c.value) << c.text;
    }
}

} // namespace
