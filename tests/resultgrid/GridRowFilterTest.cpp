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
        fs.DecimalSeparator = QLatin1Char(',');
        fs.ThousandSeparator = QLatin1Char('.');
        TFormatSettings::SetCurrent(fs);
        mgr.ConnectGrid();
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("amount"), ftFloat},
                         {QStringLiteral("day"), ftDate},
                         {QStringLiteral("note"), ftString}});
        const QDate d1(2024, 2, 29), d2(2024, 3, 1);
        ds.AppendRecord({1, 1234.5, d1, QStringLiteral("a")});
        ds.AppendRecord({2, 1234.5, d2, QVariant()});
        ds.AppendRecord({3, 99.0, d1, QStringLiteral("b")});
        ds.AppendRecord({4, 1234.499, d2, QVariant()});
        mgr.SetDataSet(&ds, -1, false);
        grid.GetColInfo(2, citData)->DisplayFormatString = QStringLiteral("#,##0.00");
        grid.GetColInfo(3, citData)->DisplayFormatString = QStringLiteral("dd.mm.yyyy");
    }
    void TearDown() override { TFormatSettings::SetCurrent(m_saved); }

    QList<int> ShownIds()
    {
        QList<int> ids;
        for (int r = 1; r <= grid.DataRowCount(); ++r)
            ids << grid.GetCellText(1, r, false).toInt();
        return ids;
    }

    TDataGrid grid;
    TGridMgr mgr{&grid};
    TDbDataSet ds;
    TFormatSettings m_saved;
};

// Formatted numbers and dates compare as the grid shows them: a value that rounds to the same
// text is kept, one that only looks alike in another format is not.
TEST_F(GridRowFilterGridTest, KeepsRowsThatShowTheSameText)
{
    struct Case
    {
        const char *what;
        int col, rec;
        QList<int> shown;
    };
    const Case cases[] = {
        {"formatted number", 2, 1, {1, 2, 4}}, // 1.234,50 (1234.499 shows the same)
        {"formatted date", 3, 2, {2, 4}},
        {"null cell", 4, 2, {2, 4}},
        {"text", 4, 3, {3}},
    };
    for (const Case &c : cases) {
        TGridRowFilter::Apply(mgr, c.col, c.rec);
        EXPECT_EQ(ShownIds(), c.shown) << c.what;
        TGridRowFilter::Remove(mgr);
        EXPECT_EQ(ShownIds(), QList<int>({1, 2, 3, 4})) << c.what;
    }
}

TEST_F(GridRowFilterGridTest, SortAndFilterSurviveEachOther)
{
    bool clear = false, allow = true;
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    TGridRowFilter::Apply(mgr, 3, 1); // id 4 first: its day 01.03.2024 is on ids 4 and 2
    EXPECT_EQ(ShownIds(), QList<int>({4, 2}));
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdAsc, clear, allow);
    EXPECT_EQ(ShownIds(), QList<int>({2, 4}));
    TGridRowFilter::Remove(mgr);
    EXPECT_EQ(ShownIds(), QList<int>({1, 2, 3, 4}));
}

} // namespace
