/*
 * Checks tick arithmetic, size and duration texts, date and time format repair and key queries
 * against fixed expected results. The text tests run tables of input and expected output through a
 * loop, and most checks name the input on failure, so a new case is usually one more table row.
 * Size and number texts follow Qt's default locale, which is process-wide state, so that test sets
 * the locale before each group of checks.
 */
#include "foundation/strings/KeyState.h"
#include "foundation/strings/Ticks.h"
#include "foundation/strings/TimeTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(StringsTicks, WrapAroundAndMonotonic)
{
    // The first argument is the earlier tick and the difference is taken modulo 2^32: from
    // 4294967290 it takes 6 steps to reach 0 and 5 more to reach 5, giving 11. Swapping the
    // arguments gives a huge value, not a negative one.
    EXPECT_EQ(GetTickDiff(4294967290u, 5u), 11u);
    EXPECT_EQ(GetTickDiff(7u, 7u), 0u);
    EXPECT_EQ(GetTickDiff(5u, 4294967290u), 4294967285u);
    const quint64 first = GetTickCount64();
    const quint32 tick = GetTickCount();
    EXPECT_GE(GetTickCount64(), first);
    EXPECT_LT(GetTickDiff(tick, GetTickCount()), 60000u);
}

TEST(StringsTimeTexts, SizesAndThousands)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A unit is left only above 1024 of it: 1048576 stays "1024 KB", one byte more is "1 MB".
    // Trailing zeros are dropped, so 1049000 (1.0004 MB) also reads "1 MB".
    const std::pair<qint64, const char *> sizes[] = {
        {0, "1 KB"},       {1024, "1 KB"},          {1536, "1.5 KB"},       {1048576, "1024 KB"},
        {1048577, "1 MB"}, {1073741824, "1024 MB"}, {1610612736, "1.5 GB"}, {1100, "1.07 KB"},
        {1049000, "1 MB"},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(SizeToText(bytes, false), QString::fromLatin1(text)) << bytes;
    // With true the text stays in KB at any size tested, and a fraction below one has no leading
    // zero.
    EXPECT_EQ(SizeToText(512, true), QStringLiteral(".5 KB"));
    EXPECT_EQ(SizeToText(2097152, true), QStringLiteral("2048 KB"));
    EXPECT_EQ(FormatThousands(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatThousands(-999), QStringLiteral("-999"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeToText(1536, false), QStringLiteral("1,5 KB"));
    EXPECT_EQ(FormatThousands(1234567), QStringLiteral("1.234.567"));
}

TEST(StringsTimeTexts, ElapsedTimes)
{
    struct Case
    {
        quint64 ms;
        const char *longForm, *shortForm, *name;
    };
    // The largest nonzero unit picks the layout. With hours the milliseconds are dropped (3723004
    // ends in 3s), and hours run past 24 instead of turning into days.
    const Case cases[] = {
        {3723004, "1h 2m 3s", "01:02:03", "Hours:Minutes:Seconds"},
        {62500, "1m 2.500s", "01:02.500", "Minutes:Seconds.Milliseconds"},
        {2500, "2.500s", "2.500", "Seconds.Milliseconds"},
        {0, "0.000s", "0.000", "Seconds.Milliseconds"},
        {93600000, "26h 0m 0s", "26:00:00", "Hours:Minutes:Seconds"},
        {60000, "1m 0.000s", "01:00.000", "Minutes:Seconds.Milliseconds"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatElapsedMs(c.ms, true), QString::fromLatin1(c.longForm)) << c.ms;
        EXPECT_EQ(FormatElapsedMs(c.ms, false), QString::fromLatin1(c.shortForm)) << c.ms;
        EXPECT_EQ(GetElapsedFormatName(c.ms), QString::fromLatin1(c.name)) << c.ms;
        EXPECT_EQ(FormatTimeSpan(TTimeSpan(c.ms), false), QString::fromLatin1(c.shortForm));
    }
}

TEST(StringsTimeTexts, DateTimeFormatFixes)
{
    // Only an unquoted mm after an unquoted hour becomes nn, so the month in "dd.mm.yyyy hh:mm"
    // stays. A double quote inside single quotes opens no quoted part.
    const std::pair<const char *, const char *> minutes[] = {
        {"mm/dd/yyyy", "mm/dd/yyyy"}, {"h:mm AM/PM", "h:nn AM/PM"},
        {"'hh':mm", "'hh':mm"},       {"hh:mm:ss", "hh:nn:ss"},
        {"HH:MM", "HH:NN"},           {"hmm", "hnn"},
        {"h\"mm\"mm", "h\"mm\"nn"},   {"h'\"'mm", "h'\"'nn"},
        {"hh:nn", "hh:nn"},           {"dd.mm.yyyy hh:mm", "dd.mm.yyyy hh:nn"},
    };
    for (const auto &[format, fixed] : minutes)
        EXPECT_EQ(FixTimeFormatMinutes(QString::fromUtf8(format)), QString::fromUtf8(fixed))
            << format;

    // Quoted text and blanks never count as the separator; a null character means none was found.
    const std::pair<const char *, char16_t> separators[] = {
        {"dd.mm.yyyy", u'.'},
        {"dd mmm yyyy", 0},
        {"'x-'dd/mm", u'/'},
        {"yyyy-mm-dd", u'-'},
        {"\"a:\"hh:nn", u':'},
        {"hh\u00adnn", 0xAD},
        {"", 0},
        {"dd'.'mm", 0},
    };
    for (const auto &[format, separator] : separators)
        EXPECT_EQ(GetFormatSeparator(QString::fromUtf8(format)), QChar(separator)) << format;
}

TEST(StringsKeyState, NoKeysHeldOffscreen)
{
    // The offscreen test platform reports no keys: the routines must answer, not crash.
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_FALSE(IsAltDown());
    EXPECT_FALSE(IsShiftDownAsync());
    EXPECT_FALSE(IsCtrlDownAsync());
}
