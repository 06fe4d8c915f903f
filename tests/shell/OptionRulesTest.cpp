// The text rules of the options dialog's edits, the date and time formats the options give the
// program, and which steps of applying the options run.
#include "shell/options/ApplyOptionsPlan.h"
#include "shell/options/OptionTexts.h"

#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <gtest/gtest.h>

using namespace OptionTexts;

namespace {

// Checks the text rules behind the options: tidying of typed filters, extensions and numbers,
// validity of date and time formats, the separators taken from them, and which steps follow a
// change of options. The rule tests pass texts to free functions and compare the results, so they
// need no setup. The plan tests work on the shared option handler, which their fixture resets
// first, and then build a plan from its modified flags.
TEST(OptionRulesTest, FavouritesFiltersBecomeBareExtensions)
{
    // Each part is cut down to what follows its last dot and put in capitals, so "a.b.sql" gives
    // SQL. Blank parts, quotes and a bare wildcard leave nothing, which is why "*.*" ends up
    // empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"*.sql; *.txt", "SQL,TXT"},      {"sql,hwf", "SQL,HWF"},         {"*.*", ""},
        {"a.b.sql;;  ;?.TXT", "SQL,TXT"}, {"\"x.sql\",*.hwf", "SQL,HWF"}, {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NormaliseFavouritesFilters(in), out) << in.toStdString();
}

TEST(OptionRulesTest, SmallEditRules)
{
    EXPECT_EQ(FileExtensionText(".hwf"), "HWF");
    // Dots and commas inside the text are dropped too, not just a leading dot.
    EXPECT_EQ(FileExtensionText("s.q,l"), "SQL");
    // Blanks around a number are trimmed, but "3.5" and an empty text are not whole numbers and
    // give the fallback.
    EXPECT_EQ(WholeNumberOr(" 300 ", "250"), "300");
    EXPECT_EQ(WholeNumberOr("3.5", "250"), "250");
    EXPECT_EQ(WholeNumberOr("", "80"), "80");
}

TEST(OptionRulesTest, DateAndTimeFormatValidity)
{
    struct C
    {
        const char *format;
        // Chooses the set of letters that count: "hh:nn" fails as a date and "dd/mm" fails as a
        // time.
        bool isDate;
        bool valid;
    };
    // A format must close its quotes and have a fitting letter outside them. The quoted word
    // followed by d passes, but with the d inside the quotes nothing is left to format. An empty
    // text is accepted.
    const C cases[] = {
        {"", true, true},
        {"dd/mm/yyyy", true, true},
        {"yyyy-mm-dd", true, true},
        {"dd/mm/'yyyy", true, false},
        {"\"day\" d", true, true},
        {"\"day d\"", true, false},
        {"hh:nn", true, false},
        {"hh:nn:ss", false, true},
        {"h 'o''clock'", false, true},
        {"'hh:nn", false, false},
        {"dd/mm", false, false},
        {"am/pm", false, false},
    };
    for (const C &c : cases)
        EXPECT_EQ(IsValidDateTimeFormat(QLatin1String(c.format), c.isDate), c.valid)
            << c.format << (c.isDate ? " date" : " time");
}

TEST(OptionRulesTest, SeparatorIsFirstPunctuationOutsideQuotes)
{
    EXPECT_EQ(FirstFormatSeparator("dd.mm.yyyy"), QLatin1Char('.'));
    // The minus stands inside quotes and is passed over, so the slash is the first one that
    // counts.
    EXPECT_EQ(FirstFormatSeparator("'x-'dd/mm"), QLatin1Char('/'));
    // The dot is quoted and a blank is not punctuation, so the result is a null character.
    EXPECT_EQ(FirstFormatSeparator("\"a.b\"yyyy mm"), QChar());
    EXPECT_TRUE(FirstFormatSeparator("ddmmyyyy").isNull());
}

TEST(OptionRulesTest, TabShapes)
{
    EXPECT_EQ(TabShapeFromStyle("Notched Right Side"), TTabShape::CutCorner);
    EXPECT_EQ(TabShapeFromStyle("Slanted sides"), TTabShape::DoubleSlant);
    EXPECT_EQ(TabShapeFromStyle("Rounded sides"), TTabShape::RoundCorners);
    // Any style without a shape of its own falls back to round corners.
    EXPECT_EQ(TabShapeFromStyle("anything"), TTabShape::RoundCorners);
}

TEST(OptionRulesTest, FormatsFromTheOptions)
{
    TFormatSettings locale;
    locale.ShortDateFormat = "mm/dd/yyyy";
    locale.DateSeparator = '/';
    locale.LongTimeFormat = "hh:nn:ss";
    locale.TimeSeparator = ':';

    // Each separator comes from its own format text, so the dots here replace both the slash and
    // the colon of the locale.
    const TFormatSettings german = FormatSettingsForOptions("dd.mm.yyyy", "hh.mm", locale);
    EXPECT_EQ(german.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(german.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(german.LongTimeFormat, "hh.nn"); // minutes after an hour
    EXPECT_EQ(german.TimeSeparator, QLatin1Char('.'));

    // An empty option falls back to the locale for the format and the separator alike.
    const TFormatSettings empty = FormatSettingsForOptions("", "", locale);
    EXPECT_EQ(empty.ShortDateFormat, "mm/dd/yyyy");
    EXPECT_EQ(empty.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(empty.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(empty.TimeSeparator, QLatin1Char(':'));

    // No punctuation: the locale's separator stays.
    const TFormatSettings bare = FormatSettingsForOptions("yyyymmdd", "", locale);
    EXPECT_EQ(bare.ShortDateFormat, "yyyymmdd");
    EXPECT_EQ(bare.DateSeparator, QLatin1Char('/'));
}

class ApplyPlanTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        // Comes last, so that no flag set during the setup counts as a change by the test.
        GetOptionHandler()->ClearAllModifiedFlags();
    }
};

TEST_F(ApplyPlanTest, StepsRunOnlyWhenWhatTheyReadChanged)
{
    TOptionHandler &o = *GetOptionHandler();
    const TApplyOptionsPlan quiet = TApplyOptionsPlan::Make(o, false);
    EXPECT_FALSE(quiet.Favourites);
    EXPECT_FALSE(quiet.Formats);
    EXPECT_FALSE(quiet.RecentFiles);

    // At program start the formats and recent files are due although no option is flagged as
    // modified.
    const TApplyOptionsPlan start = TApplyOptionsPlan::Make(o, true);
    EXPECT_FALSE(start.Favourites); // scanned once after the window shows
    EXPECT_TRUE(start.Formats);
    EXPECT_TRUE(start.RecentFiles);

    struct C
    {
        const char *option;
        const char *value;
        bool favourites, formats, recent;
    };
    // Each row changes one option and names the steps it must trigger; TabSize is there to show
    // that an unrelated option triggers none of the three.
    const C cases[] = {
        {"FavAsDefault", "1", true, false, false},
        {"FavoritesRoot", "/tmp", true, false, false},
        {"FavoritesFilters", "SQL,TXT", true, false, false},
        {"WorkspaceExtension", "WSP", true, false, false},
        {"DefaultDataDateFormat", "dd.mm.yyyy", false, true, false},
        {"DefaultDataTimeFormat", "hh:nn", false, true, false},
        {"MaxMRUFiles", "5", false, false, true},
        {"TabSize", "8", false, false, false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.option);
        // Values set by earlier rows stay in the handler, so only clearing the flags keeps the
        // rows apart.
        o.ClearAllModifiedFlags();
        o.SetOption(QLatin1String(c.option), QLatin1String(c.value));
        const TApplyOptionsPlan p = TApplyOptionsPlan::Make(o, false);
        EXPECT_EQ(p.Favourites, c.favourites);
        EXPECT_EQ(p.Formats, c.formats);
        EXPECT_EQ(p.RecentFiles, c.recent);
    }
}

TEST_F(ApplyPlanTest, AddedKeywordsSortedOnceEach)
{
    // Repeats are found without regard to case and the first spelling stays, so "merge" and
    // "ABORT" remain. The minus is part of the word and sorts it to the front.
    GetOptionHandler()->SetOption("AddedKeywords", "merge,ABORT,Merge,-select,abort");
    EXPECT_EQ(AddedKeywordsForHighlighter(*GetOptionHandler()),
              QStringList({"-select", "ABORT", "merge"}));
}

} // namespace
