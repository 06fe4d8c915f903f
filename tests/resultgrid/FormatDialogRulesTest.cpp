// The rules behind the column format dialogs: number format strings (with the currency
// placement each locale uses), the date dialog's common lists, samples and timestamp format,
// and its format history with the stored text that holds characters 30 and 31.
#include "foundation/settings/RegistryLock.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFormat.h"
#include "resultgrid/formatdlg/ColumnFormatNumeric.h"
#include "resultgrid/formatdlg/FormatEntryRules.h"
#include "resultgrid/formatdlg/FormatHistory.h"
#include "resultgrid/gridmgr/FloatFormat.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The C locale is a neutral base, so the expected strings depend only on the symbol and the
// placement number.
TFormatSettings WithCurrency(const QString &symbol, int format)
{
    TFormatSettings fs = TFormatSettings::FromLocale(QLocale::c());
    fs.CurrencyString = symbol;
    fs.CurrencyFormat = format;
    return fs;
}

// Date and time patterns are pinned because the common lists show them as their "Regional" lines
// and empty formats fall back on them.
TFormatSettings FixedEnglish()
{
    TFormatSettings fs =
        TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    fs.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    return fs;
}

// Character 30 separates the date part from the time part; character 31 separates the formats
// within one part.
const QChar RS(30), US(31);

} // namespace

TEST(ColumnFormatNumeric, FormatStringTable)
{
    struct Case
    {
        int places;
        bool separator, currency;
        const char *symbol;
        int currencyFormat;
        QString expected;
    };
    // The longest result the rule can give, shared by the rows for 100 and 250 places.
    const QString hundred = QStringLiteral("0.") + QString(100, QLatin1Char('0'));
    // Placement 0 puts the symbol in front, 1 behind, 2 in front with a blank and 3 behind with a
    // blank. The "." in "kr." would be read as a decimal point, so the symbol goes in double
    // quotes. A symbol that itself holds a double quote gets single quotes instead, as in 0'E"x'.
    const Case cases[] = {
        {0, false, false, "$", 0, "0"},
        {2, true, false, "$", 0, "#,##0.00"},
        {100, false, false, "$", 0, hundred},
        {250, false, false, "$", 0, hundred}, // beyond the dialog's range: clamped
        {-3, false, false, "$", 0, "0"},
        {3, true, true, "$", 0, "$#,##0.000"},
        {3, true, true, "$", 1, "#,##0.000$"},
        {3, true, true, "$", 2, "$ #,##0.000"},
        {3, true, true, "$", 3, "#,##0.000 $"},
        {0, false, true, "$", 7, "0"}, // an unknown placement adds nothing
        {2, false, true, "\xe2\x82\xac", 3, "0.00 \xe2\x82\xac"},
        // A symbol with characters the formatter reads as placeholders is quoted.
        {2, true, true, "kr.", 3, "#,##0.00 \"kr.\""},
        {0, false, true, "E\"x", 1, "0'E\"x'"},
    };
    for (const Case &c : cases) {
        TColumnFormatNumeric f;
        f.DecimalPlaces = c.places;
        f.ThousandSeparator = c.separator;
        f.CurrencySymbol = c.currency;
        EXPECT_EQ(f.GetFormatString(WithCurrency(QString::fromUtf8(c.symbol), c.currencyFormat)),
                  c.expected)
            << c.places << " " << c.symbol << " " << c.currencyFormat;
    }
}

// The symbol and its place come from the locale; the format then shows amounts the way that
// locale writes them.
TEST(ColumnFormatNumeric, CurrencyFollowsTheLocale)
{
    struct Case
    {
        QLocale locale;
        const char *symbol;
        int currencyFormat;
        const char *shown; // 1234.5 with separator, 2 places and the symbol
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "$", 0, "$1,234.50"},
        {QLocale(QLocale::German, QLocale::Germany), "\xe2\x82\xac", 3, "1.234,50 \xe2\x82\xac"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "\xe2\x82\xac", 2, "\xe2\x82\xac 1.234,50"},
        {QLocale(QLocale::Danish, QLocale::Denmark), "kr.", 3, "1.234,50 kr."},
    };
    for (const Case &c : cases) {
        // The settings are used without overrides, because the symbol and placement found for each
        // locale are themselves under test.
        const TFormatSettings fs = TFormatSettings::FromLocale(c.locale);
        EXPECT_EQ(fs.CurrencyString, QString::fromUtf8(c.symbol)) << c.locale.name().toStdString();
        EXPECT_EQ(fs.CurrencyFormat, c.currencyFormat) << c.locale.name().toStdString();
        TColumnFormatNumeric f;
        f.DecimalPlaces = 2;
        f.ThousandSeparator = true;
        f.CurrencySymbol = true;
        // The same settings build the format and apply it. For Danish, the format is #,##0.00
        // "kr." and the formatter drops the quotes and puts in the locale's separators, giving
        // 1.234,50 kr.
        EXPECT_EQ(FormatFloat(f.GetFormatString(fs), 1234.5, fs), QString::fromUtf8(c.shown))
            << c.locale.name().toStdString();
    }
}

TEST(FormatEntryRules, CommonListsAndNoneOnlyForTimestamps)
{
    const TFormatSettings fs = FixedEnglish();
    struct Case
    {
        TFormatEntryType type;
        bool nones;
    };
    // Both options are requested for every type, so a missing one was removed by EffectiveOptions.
    // Plain dates and times lose the None choice, while the other option passes through.
    const TFormatEntryOptions both(feoAllowNones | feoShowUseInFuture);
    for (const Case c : {Case{fetDate, false}, Case{fetTime, false}, Case{fetTimestamp, true}}) {
        const TFormatEntryOptions o = TFormatEntryRules::EffectiveOptions(c.type, both);
        EXPECT_EQ(o.testFlag(feoAllowNones), c.nones) << c.type;
        EXPECT_TRUE(o.testFlag(feoShowUseInFuture)) << c.type;
    }
    // Each line is a format, a TAB and an explanation. Passing true puts the None line first,
    // which moves the regional format to index 1.
    const QStringList dates = TFormatEntryRules::CommonDateFormats(true, fs);
    EXPECT_EQ(dates.value(0), "None\tNo date part");
    EXPECT_EQ(dates.value(1), "mm/dd/yyyy\tRegional");
    EXPECT_EQ(dates.last(), "DD-MMM-YYYY\t31-DEC-2021");
    // Without the None line the regional format comes first, followed by six fixed ones.
    const QStringList times = TFormatEntryRules::CommonTimeFormats(false, fs);
    EXPECT_EQ(times.value(0), "hh:nn:ss\tRegional");
    EXPECT_EQ(times.size(), 7);
    EXPECT_EQ(TFormatEntryRules::FormatOfLine("HH:NN AMPM\t11:59 PM"), "HH:NN AMPM");
    // A line without a TAB is taken as a format in full.
    EXPECT_EQ(TFormatEntryRules::FormatOfLine("yyyy"), "yyyy");
}

// Every fixed line's example is what the formatter makes of its format for 2021-12-31
// 23:59:32.123 (the month abbreviation in the locale's own case).
TEST(FormatEntryRules, CommonLinesFormatAsTheirExamples)
{
    const TFormatSettings fs = FixedEnglish();
    const QDateTime when(QDate(2021, 12, 31), QTime(23, 59, 32, 123));
    // The None line is not requested, and mid(1) drops the regional line, whose second part is the
    // word "Regional" and not an example.
    QStringList lines = TFormatEntryRules::CommonDateFormats(false, fs).mid(1);
    lines << TFormatEntryRules::CommonTimeFormats(false, fs).mid(1);
    for (const QString &line : lines) {
        const QString format = TFormatEntryRules::FormatOfLine(line);
        const QString example = line.section(QLatin1Char('\t'), 1);
        // Both sides are upper-cased because "DD-MMM-YYYY" produces "31-Dec-2021" while the list
        // shows "31-DEC-2021".
        EXPECT_EQ(TFormatEntryRules::Sample(format, true, when, fs).toUpper(), example.toUpper())
            << line.toStdString();
    }
}

TEST(FormatEntryRules, SamplesTable)
{
    const TFormatSettings fs = FixedEnglish();
    // A leap day with a one-digit hour, minute and second, so "h" gives 7 where "hh" gives 07.
    const QDateTime now(QDate(2024, 2, 29), QTime(7, 5, 3));
    struct Case
    {
        const char *format;
        bool isDate;
        const char *sample;
    };
    // An empty date format works through "c", which omits a zero time, so only the date appears.
    // "None" is recognised in any case and with blanks around it, and gives an empty sample.
    const Case cases[] = {
        {"", true, "02/29/2024"}, // today, time part zero, in "c"
        {"  ", true, "02/29/2024"},
        {"", false, "07:05:03"}, // now in "tt"
        {"None", true, ""},
        {" nONE ", false, ""},
        {"yyyy-mm-dd", true, "2024-02-29"},
        {"h:nn a/p", false, "7:05 a"},
        {"\"None\" yyyy", true, "None 2024"}, // only "None" alone is special
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFormatEntryRules::Sample(c.format, c.isDate, now, fs), c.sample) << c.format;
}

TEST(FormatEntryRules, TimestampFormatTable)
{
    struct Case
    {
        const char *date, *time, *expected;
    };
    // Each part is trimmed and "None" counts as empty. The joining blank is written only if both
    // parts remain, so "None" with "hh:nn" gives "hh:nn" without a leading blank.
    const Case cases[] = {
        {"yyyy-mm-dd", "hh:nn", "yyyy-mm-dd hh:nn"},
        {"None", "hh:nn", "hh:nn"}, // no leading blank
        {"yyyy", "NONE", "yyyy"},
        {"none", "None", ""},
        {"  dd/mm  ", "  hh  ", "dd/mm hh"},
        {"", "hh:nn", "hh:nn"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFormatEntryRules::TimestampFormat(c.date, c.time), c.expected)
            << c.date << "|" << c.time;
}

TEST(FormatHistory, ParseTable)
{
    struct Case
    {
        QString value;
        bool ok;
        QStringList dates, times;
    };
    // A text is accepted only with exactly one character 30: none or two make it fail. An empty
    // part gives an empty list, not a list with one empty entry.
    const Case cases[] = {
        {"", false, {}, {}},
        {"yyyy" + QString(US) + "dd/mm", false, {}, {}}, // no part separator
        {"a" + QString(RS) + "b" + QString(RS) + "c", false, {}, {}},
        {"yyyy" + QString(US) + "dd/mm" + QString(RS) + "hh:nn",
         true,
         {"yyyy", "dd/mm"},
         {"hh:nn"}},
        {QString(RS) + "hh:nn" + QString(US) + "h a/p", true, {}, {"hh:nn", "h a/p"}},
        {"yyyy" + QString(RS), true, {"yyyy"}, {}},
    };
    for (const Case &c : cases) {
        TFormatHistory h;
        // The old entry shows that Parse replaces the lists, also when it refuses the text and
        // must leave both empty.
        h.Dates << "stale";
        EXPECT_EQ(h.Parse(c.value), c.ok) << c.value.toStdString();
        EXPECT_EQ(h.Dates, c.dates) << c.value.toStdString();
        EXPECT_EQ(h.Times, c.times) << c.value.toStdString();
        // A refused text leaves an empty history, so only an accepted one can be expected back
        // character by character.
        if (c.ok) {
            EXPECT_EQ(h.Value(), c.value);
        }
    }
    EXPECT_EQ(TFormatHistory().Value(), "") << "no history is the empty text";
}

TEST(FormatHistory, AddMovesCaseDuplicatesUpAndKeepsEight)
{
    QStringList list;
    // Each new format goes to the front, so the list ends as f8, f7 and so on down to f1, which
    // fills it.
    for (int i = 1; i <= 8; ++i)
        TFormatHistory::Add(list, QStringLiteral("f%1").arg(i));
    EXPECT_EQ(list.first(), "f8");
    EXPECT_EQ(list.last(), "f1");

    // The list becomes F3, f8, f7, f6, f5, f4, f2, f1: the old spelling is removed and the new one
    // placed first.
    TFormatHistory::Add(list, QStringLiteral("F3"));
    EXPECT_EQ(list.size(), 8) << "moved, not added";
    EXPECT_EQ(list.first(), "F3") << "kept as written the last time";
    // contains() compares with case here, so "F3" at the front does not count as "f3".
    EXPECT_FALSE(list.contains("f3"));

    TFormatHistory::Add(list, QStringLiteral("f9"));
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), "f9");
    EXPECT_FALSE(list.contains("f1")) << "the oldest dropped";

    const QStringList before = list;
    // Blank texts are ignored, and so are those holding character 30 or 31, which Parse would take
    // for separators and split the entry.
    for (const QString &ignored :
         {QString(), QStringLiteral("   "), "a" + QString(RS) + "b", "a" + QString(US) + "b"})
        TFormatHistory::Add(list, ignored);
    EXPECT_EQ(list, before);
    TFormatHistory::Add(list, QStringLiteral("  yy  "));
    EXPECT_EQ(list.first(), "yy");
}

// The stored text keeps characters 30 and 31 through the registry file and reads back whole,
// also an empty date part.
TEST(FormatHistory, StoredTextRoundTripsThroughTheRegistryFile)
{
    const QString key = QStringLiteral("Software\\Korvane\\Tavrimoor\\FormatEntry");
    TFormatHistory h;
    // The double quotes here and the backslash in the second date list are characters the registry
    // file must escape and restore.
    h.Times << "hh:nn:ss"
            << "h:nn \"Uhr\"";
    // The first pass stores a text that starts with character 30, the second one with two dates.
    // Both write the same value name, so the second also checks overwriting.
    for (const QStringList &dates : {QStringList(), QStringList{"dd.mm.yyyy", "yyyy\\mm"}}) {
        h.Dates = dates;
        WriteLockedRegString(key, QStringLiteral("FormatHist"), h.Value());

        // The file is read right after the write, so the value must already be on disk when
        // WriteLockedRegString returns.
        QFile file(TRegistry::HiveFileName(HKEY_CURRENT_USER));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const TRegParseResult parsed = ParseRegistryText(file.readAll(), "HKEY_CURRENT_USER");
        EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.join("\n").toStdString();
        const TRegKeyNode *node = parsed.root.find(key.split(QLatin1Char('\\')));
        // The node and then its value are asserted before use, since the next lines dereference
        // both.
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->value("FormatHist"));
        EXPECT_EQ(node->value("FormatHist")->text(), h.Value());

        TFormatHistory back;
        // The second way back goes through the registry calls and Parse, and must give the same
        // lists as the file.
        ASSERT_TRUE(back.Parse(ReadLockedRegString(key, QStringLiteral("FormatHist"))));
        EXPECT_EQ(back.Dates, h.Dates);
        EXPECT_EQ(back.Times, h.Times);
    }
}
