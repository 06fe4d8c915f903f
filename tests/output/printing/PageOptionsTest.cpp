/*
 * Checks how page options load from and save to the registry. Constructing a TKorvanePageOptions
 * loads them: stored margins are converted to the unit chosen by its second argument, absent
 * values take defaults, values under older names are migrated and a stored orientation is applied
 * to the printer. Saving merges instead of overwriting, so what another running copy stored since
 * the load survives unless this copy changed it. Tests prepare the key with Store, construct or
 * save, and read the result back with Stored, which opens the key anew.
 */
#include "PrintTestSupport.h"

#include "output/printing/PageOptions.h"

#include "platform/registry/Registry.h"
#include "support/RegistryEditedElsewhere.h"

#include <gtest/gtest.h>

namespace {

const QString Base = QStringLiteral("\\Software\\Test\\PrintOpts");
const QString Section = QStringLiteral("\\Software\\Test\\PrintOpts\\PagePrintSettings");

void Store(const QList<std::pair<const char *, const char *>> &Values)
{
    TRegistry reg;
    // A failed assertion leaves this helper but not the calling test, which would go on with
    // nothing stored.
    ASSERT_TRUE(reg.OpenKey(Section, true));
    for (auto [name, value] : Values)
        reg.WriteString(QLatin1String(name), QString::fromUtf8(value));
}

QString Stored(const char *Name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(Section) || !reg.ValueExists(QLatin1String(Name)))
        return QStringLiteral("<missing>");
    return reg.ReadString(QLatin1String(Name));
}

class PageOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(Base);
    }
    // Stored texts use the point: the user locale's separator is pinned to it.
    TLocaleScope locale{QLocale(QStringLiteral("en_US"))};
    std::unique_ptr<QPrinter> printer = MakePdfPrinter();
};

TEST_F(PageOptionsTest, MetricDefaultsReadOneInch)
{
    // Replaces the fixture's locale within this test: the default is written with a decimal comma,
    // and reading 25,4mm back as 1.0 inch shows that parsing follows the same locale.
    TLocaleScope scope{QLocale(QStringLiteral("de_DE"))};
    TKorvanePageOptions options(Base, false, *printer);
    EXPECT_EQ(options.FLeftMargin, QStringLiteral("25,4mm"));
    EXPECT_DOUBLE_EQ(options.LeftMarginInches(), 1.0);
    EXPECT_DOUBLE_EQ(options.BottomMarginInches(), 1.0);
    EXPECT_EQ(options.FFooterRightText, QStringLiteral("Page {page} of {totalpages}"));
    EXPECT_EQ(Stored("LeftMargin"), QStringLiteral("<missing>")); // loading writes nothing
}

TEST_F(PageOptionsTest, StoredMarginsAreNormalizedIntoTheLocaleUnit)
{
    // Three spellings and an empty text: 2.54cm and 1" both become 25.4mm, 0.5" becomes 12.7mm,
    // and the empty bottom margin takes the default of one inch.
    Store({{"LeftMargin", "2.54cm"},
           {"RightMargin", "1\""},
           {"TopMargin", "0.5\""},
           {"BottomMargin", ""}});
    TKorvanePageOptions metric(Base, false, *printer);
    EXPECT_EQ(metric.FLeftMargin, QStringLiteral("25.4mm"));
    EXPECT_EQ(metric.FRightMargin, QStringLiteral("25.4mm"));
    EXPECT_EQ(metric.FTopMargin, QStringLiteral("12.7mm"));
    EXPECT_EQ(metric.FBottomMargin, QStringLiteral("25.4mm"));
    // The same stored texts are read again in inches, where 2.54cm gives 1"; the unit belongs to
    // the options object and not to the stored value.
    TKorvanePageOptions inches(Base, true, *printer);
    EXPECT_EQ(inches.FLeftMargin, QStringLiteral("1\""));
    EXPECT_EQ(inches.FTopMargin, QStringLiteral("0.5\""));
    EXPECT_DOUBLE_EQ(inches.TopMarginInches(), 0.5);
}

TEST_F(PageOptionsTest, SaveAndLoadRoundTripWithOrientation)
{
    {
        TKorvanePageOptions options(Base, true, *printer);
        options.FLeftMargin = QStringLiteral("0.75\"");
        options.FHeaderCenterText = QStringLiteral("{title} - {account}");
        options.FLineNumbers = QStringLiteral("1");
        options.FRecordLines = QStringLiteral("0");
        options.FTitleText = QStringLiteral("never stored");
        // Saving takes the orientation from the printer, so it is set there and not on the
        // options.
        printer->setPageOrientation(QPageLayout::Landscape);
        options.SavePageSettingsToRegistry();
    }
    EXPECT_EQ(Stored("Orientation"), QStringLiteral("1"));
    EXPECT_EQ(Stored("FTitleText"), QStringLiteral("<missing>"));
    // Turned back so that landscape at the end can only come from the second load.
    printer->setPageOrientation(QPageLayout::Portrait);
    TKorvanePageOptions again(Base, true, *printer);
    EXPECT_EQ(again.FLeftMargin, QStringLiteral("0.75\""));
    EXPECT_EQ(again.FHeaderCenterText, QStringLiteral("{title} - {account}"));
    EXPECT_EQ(again.FLineNumbers, QStringLiteral("1"));
    EXPECT_EQ(again.FRecordLines, QStringLiteral("0"));
    EXPECT_TRUE(again.FTitleText.isEmpty());
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PageOptionsTest, AnyOrientationButZeroIsLandscape)
{
    // Values other than 0 and 1 are covered too: 2 and even the non-numeric x turn the printer to
    // landscape.
    for (auto [value, landscape] : {std::pair{"0", false}, {"1", true}, {"2", true}, {"x", true}}) {
        Store({{"Orientation", value}});
        TKorvanePageOptions options(Base, true, *printer);
        EXPECT_EQ(printer->pageLayout().orientation() == QPageLayout::Landscape, landscape)
            << value;
    }
}

TEST_F(PageOptionsTest, OlderValueNamesMigrateOnce)
{
    // No orientation is stored below, so the 1 written by the migration has to come from the
    // printer.
    printer->setPageOrientation(QPageLayout::Landscape);
    Store({{"LeftEdit", "2\""},
           {"RightEdit", "0.5\""},
           {"TopEdit", "1\""},
           {"BottomEdit", "1\""},
           {"HeaderLeftEdit", "old header"},
           {"FooterRightEdit", "{page}"}});
    // The migration happens in the constructor: the new names are read back below without a save.
    TKorvanePageOptions options(Base, true, *printer);
    EXPECT_EQ(options.FLeftMargin, QStringLiteral("2\""));
    EXPECT_EQ(options.FHeaderLeftText, QStringLiteral("old header"));
    EXPECT_EQ(options.FFooterRightText, QStringLiteral("{page}"));
    // The whole current set is written, the orientation from the printer, the old names kept.
    EXPECT_EQ(Stored("LeftMargin"), QStringLiteral("2\""));
    EXPECT_EQ(Stored("FooterRightText"), QStringLiteral("{page}"));
    EXPECT_EQ(Stored("Orientation"), QStringLiteral("1"));
    // This one has no older value above; the migration fills it with its default.
    EXPECT_EQ(Stored("LastColumnLine"), QStringLiteral("1"));
    EXPECT_EQ(Stored("LeftEdit"), QStringLiteral("2\""));
    // Once the current names exist, the older ones are no longer read.
    Store({{"LeftEdit", "3\""}});
    TKorvanePageOptions later(Base, true, *printer);
    EXPECT_EQ(later.FLeftMargin, QStringLiteral("2\""));
}

TEST_F(PageOptionsTest, SaveKeepsWhatAnotherCopyStoredSinceTheLoad)
{
    // This copy loads what is stored (a margin in another unit, read in its own) and takes the
    // defaults of the rest; another running copy then stores its own page settings.
    Store({{"LeftMargin", "2.54cm"}});
    TKorvanePageOptions options(Base, false, *printer);
    ASSERT_EQ(options.FLeftMargin, QStringLiteral("25.4mm"));
    {
        RegistryEditedElsewhere other(
            [](QByteArray &text) {
                // The text to replace must match what is stored, so this also depends on the load
                // having left 2.54cm unconverted in the registry.
                text.replace("\"LeftMargin\"=\"2.54cm\"\n",
                             "\"LeftMargin\"=\"30mm\"\n\"TopMargin\"=\"12mm\"\n"
                             "\"HeaderLeftText\"=\"theirs\"\n\"ShowTitle\"=\"0\"\n");
            },
            0);
    }
    // This copy's user changes the orientation and a footer, and saves.
    printer->setPageOrientation(QPageLayout::Landscape);
    options.FFooterLeftText = QStringLiteral("mine");
    options.SavePageSettingsToRegistry();
    // This copy still holds 25.4mm and did not change it, so the other's 30mm stays; writing all
    // fields would have put 25.4mm back.
    EXPECT_EQ(Stored("LeftMargin"), QStringLiteral("30mm"));
    EXPECT_EQ(Stored("TopMargin"), QStringLiteral("12mm"));
    EXPECT_EQ(Stored("HeaderLeftText"), QStringLiteral("theirs"));
    EXPECT_EQ(Stored("ShowTitle"), QStringLiteral("0"));
    EXPECT_EQ(Stored("FooterLeftText"), QStringLiteral("mine"));
    EXPECT_EQ(Stored("Orientation"), QStringLiteral("1"));
    // Where no copy stored a value, this copy's default is stored.
    EXPECT_EQ(Stored("RightMargin"), QStringLiteral("25.4mm"));
}

TEST_F(PageOptionsTest, NoBasePathReadsAndWritesNothing)
{
    Store({{"LeftMargin", "3\""}});
    // Without a base path the stored 3" is not looked for and the margin is the default.
    TKorvanePageOptions options(QString(), true, *printer);
    EXPECT_EQ(options.FLeftMargin, QStringLiteral("1\""));
    options.FRightMargin = QStringLiteral("2\"");
    options.SavePageSettingsToRegistry();
    EXPECT_EQ(Stored("RightMargin"), QStringLiteral("<missing>"));
}

} // namespace
