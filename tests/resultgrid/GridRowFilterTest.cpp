/*
 * Checks the row filter built from a chosen cell: the condition text it writes, the rows that stay
 * visible, and how it combines with sorting. The fixture loads five records into a data set, hands
 * that to the grid through the manager, and gives two columns formats that hide differences
 * between values. Tests apply and remove the filter on the manager and then read the ids back from
 * the grid, so both the choice and the order of rows are checked. Format settings are static
 * state, saved before each test and restored after it.
 */
#include "resultgrid/gridmgr/GridRowFilter.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace {

TEST(GridRowFilterTest, FilterTextQuotesTheLiteral)
{
    struct Case
    {
        bool isNull;
        QString cell, expected;
    };
    // The null flag wins over the cell text, and an empty string stays distinct from null. Quotes
    // and backslashes are doubled, so a cell ending in a quote ends in three: two for the
    // character and one that closes the literal.
    const Case cases[] = {
        {true, "ignored", "\"n\" is null"},
        {false, "plain", "\"n\" = 'plain'"},
        {false, "O'Brien", "\"n\" = 'O''Brien'"},
        {false, "C:\\tmp\\'x'", "\"n\" = 'C:\\\\tmp\\\\''x'''"},
        {false, "", "\"n\" = ''"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGridRowFilter::FilterText("\"n\"", c.isNull, c.cell), c.expected)
            << c.cell.toStdString();
}

class GridRowFilterGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = TFormatSettings::Current();
        TFormatSettings fs =
            TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        // Both separators are set by hand so that the formatted texts do not depend on the locale
        // data installed.
        fs.DecimalSeparator = QLatin1Char(',');
        fs.ThousandSeparator = QLatin1Char('.');
        TFormatSettings::SetCurrent(fs);
        mgr.ConnectGrid();
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("amount"), ftFloat},
                         {QStringLiteral("day"), ftDate},
                         {QStringLiteral("note"), ftString}});
        // Formats that show other values alike: 1.235 for both amounts near it, 0 for
        // -0.000001 and 0.1, 15.03.67 for 1967 and 2067.
        const QDate d1(1967, 3, 15), d2(2067, 3, 15);
        ds.AppendRecord({1, 1234.5678, d1, QStringLiteral("a")});
        ds.AppendRecord({2, 1234.5678, d2, QVariant()});
        ds.AppendRecord({3, -0.000001, d1, QStringLiteral("b")});
        ds.AppendRecord({4, 1234.5001, d2, QVariant()});
        ds.AppendRecord({5, 0.1, d1, QStringLiteral("a")});
        mgr.SetDataSet(&ds, -1, false);
        // Column numbers start at 1, so these are amount and day. The id column keeps no format,
        // which lets ShownIds parse its text.
        grid.GetColInfo(2, citData)->DisplayFormatString = QStringLiteral("#,##0");
        grid.GetColInfo(3, citData)->DisplayFormatString = QStringLiteral("dd.mm.yy");
    }
    void TearDown() override { TFormatSettings::SetCurrent(m_saved); }

    // Returns the ids in display order, so a comparison checks sorting as well as filtering.
    QList<int> ShownIds()
    {
        QList<int> ids;
        for (int r = 1; r <= grid.DataRowCount(); ++r)
            ids << grid.GetCellText(1, r, false).toInt();
        return ids;
    }

    TDataGrid grid;
    // The manager is built from the grid's address, so the grid must be declared before it.
    TGridMgr mgr{&grid};
    TDbDataSet ds;
    TFormatSettings m_saved;
};

// A row is kept for the chosen cell's value, not for a formatted text that other values show
// too.
TEST_F(GridRowFilterGridTest, KeepsRowsOfTheSameValueWhateverTheFormatShows)
{
    // Here rec is a row as currently shown. It equals the id because the records were added in id
    // order and no sort is active.
    struct Case
    {
        const char *what;
        int col, rec;
        QList<int> shown;
    };
    const Case cases[] = {
        {"formatted number", 2, 1, {1, 2}},
        {"a small number shown as 0", 2, 3, {3}},
        {"formatted date", 3, 2, {2, 4}},
        {"null cell", 4, 2, {2, 4}},
        {"text", 4, 1, {1, 5}},
    };
    const QList<int> all = {1, 2, 3, 4, 5};
    // Ids 1 and 4 must look alike in amount, and ids 1 and 2 in day. Otherwise a filter that
    // compared the shown texts would pass too.
    ASSERT_EQ(grid.GetCellText(2, 1, false), grid.GetCellText(2, 4, false));
    ASSERT_EQ(grid.GetCellText(3, 1, false), grid.GetCellText(3, 2, false));
    for (const Case &c : cases) {
        TGridRowFilter::Apply(mgr, c.col, c.rec);
        EXPECT_EQ(ShownIds(), c.shown) << c.what;
        // Removing the filter brings back all five rows, so rec in the next case points at the
        // intended record.
        TGridRowFilter::Remove(mgr);
        EXPECT_EQ(ShownIds(), all) << c.what;
    }
}

TEST_F(GridRowFilterGridTest, SortAndFilterSurviveEachOther)
{
    bool clear = false, allow = true;
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    TGridRowFilter::Apply(mgr, 3, 1); // id 5 first: its day 1967-03-15 is on ids 5, 3 and 1
    EXPECT_EQ(ShownIds(), QList<int>({5, 3, 1}));
    // Sorting again while the filter is active must reorder the three kept rows without bringing
    // back the others.
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdAsc, clear, allow);
    EXPECT_EQ(ShownIds(), QList<int>({1, 3, 5}));
    TGridRowFilter::Remove(mgr);
    EXPECT_EQ(ShownIds(), QList<int>({1, 2, 3, 4, 5}));
}

} // namespace
