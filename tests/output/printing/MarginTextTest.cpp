/*
 * Checks the functions that turn a typed page margin into normalized text and into inches. Both
 * the decimal mark and the preferred unit depend on the default locale, so each case sets its own
 * before calling them. Input that cannot be read as a number falls back to a margin of one inch,
 * or 25.4 mm.
 */
#include "PrintTestSupport.h"

#include "output/printing/MarginText.h"

#include <gtest/gtest.h>

namespace {

struct NormalizeCase
{
    const char *locale;
    const char *text;
    bool inches;
    const char *expected;
};

TEST(MarginTextTest, NormalizesIntoTheChosenUnit)
{
    // One inch is 25.4 mm, so 12.5 mm becomes 12.5 / 25.4 = 0.492125984251969 inches, and 2.54cm
    // becomes 25.4mm. A number using the other locale's decimal mark counts as unreadable: "1,5"
    // gives the default under en_US and 1,5 under de_DE.
    const NormalizeCase cases[] = {
        // Conversions between units, point separator.
        {"en_US", "25.4mm", true, "1\""},
        {"en_US", "2.54cm", true, "1\""},
        {"en_US", "2.54cm", false, "25.4mm"},
        {"en_US", "1\"", false, "25.4mm"},
        {"en_US", "0.5\"", false, "12.7mm"},
        {"en_US", "12.5 mm", false, "12.5mm"},
        {"en_US", "12.5 mm", true, "0.492125984251969\""},
        // Unknown or missing unit keeps the number as typed.
        {"en_US", "0.75", true, "0.75\""},
        {"en_US", "3", false, "3mm"},
        {"en_US", "2xy", false, "2mm"},
        // No readable number: the default margin.
        {"en_US", "mm", true, "1\""},
        {"en_US", "", false, "25.4mm"},
        {"en_US", "abc", false, "25.4mm"},
        {"en_US", "1,5\"", true, "1\""},
        {"en_US", "1.2.3\"", true, "1\""},
        // Comma separator: the point no longer reads, the comma does.
        {"de_DE", "1.5\"", true, "1\""},
        {"de_DE", "1,5\"", true, "1,5\""},
        {"de_DE", "1\"", false, "25,4mm"},
        {"de_DE", "2,54cm", false, "25,4mm"},
        {"de_DE", "", false, "25,4mm"},
        {"de_DE", "12,5 mm", true, "0,492125984251969\""},
    };
    for (const NormalizeCase &c : cases) {
        // NormalizeMarginText takes no locale argument, so the scope must stay alive until the
        // result has been compared.
        TLocaleScope scope{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(NormalizeMarginText(QString::fromUtf8(c.text), c.inches).toStdString(),
                  c.expected)
            << c.locale << " " << c.text << (c.inches ? " in inches" : " in mm");
    }
}

TEST(MarginTextTest, ConvertsToInches)
{
    struct Case
    {
        const char *locale;
        const char *text;
        double inches;
    } cases[] = {
        {"en_US", "1\"", 1.0},     {"en_US", "25.4mm", 1.0}, {"en_US", "12.7mm", 0.5},
        {"en_US", "0.25\"", 0.25}, {"en_US", "junk", 1.0},   {"en_US", "2.54cm", 2.54},
        {"en_US", "25.4MM", 25.4}, {"de_DE", "25,4mm", 1.0}, {"de_DE", "30.5mm", 1.0},
        {"de_DE", "0,5\"", 0.5},
    };
    // Only the exact suffix mm divides by 25.4: "12.7mm" gives 0.5, while "2.54cm" and "25.4MM"
    // keep their number as it stands.
    for (const Case &c : cases) {
        TLocaleScope scope{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_DOUBLE_EQ(MarginTextToInches(QString::fromUtf8(c.text)), c.inches)
            << c.locale << " " << c.text;
    }
}

TEST(MarginTextTest, OnlyUsUnitsMeasureInInches)
{
    struct Case
    {
        const char *locale;
        bool inches;
    } cases[] = {{"en_US", true}, {"en_GB", false}, {"de_DE", false}, {"fr_CA", false}};
    for (const Case &c : cases) {
        TLocaleScope scope{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(LocaleUsesInches(), c.inches) << c.locale;
        // Asking for millimetres gives 25.4mm even where the locale prefers inches; only the
        // decimal mark follows the locale.
        EXPECT_EQ(DefaultMarginText(false),
                  QStringLiteral("25") + QLocale().decimalPoint() + QStringLiteral("4mm"));
    }
}

} // namespace
