// What the grid shows of dates with microseconds under a column format, and of exact decimals
// beside floats, through the per-cell path and the whole-grid copy. Runs under the caller's
// locale and again under de_DE.
#include "resultgrid/gridmgr/GridMgr.h"
#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TDbColumnDesc Column(const char *name, TFieldType type)
{
    TDbColumnDesc c;
    c.Name = QString::fromLatin1(name);
    c.DataType = type;
    return c;
}

class GridValueText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = TFormatSettings::Current();
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale());
        mgr.ConnectGrid();
    }
    void TearDown() override
    {
        mgr.SetEmptyMode();
        TFormatSettings::SetCurrent(m_saved);
    }

    TDbDataSet ds;
    TDataGrid grid;
    TGridMgr mgr{&grid};
    TFormatSettings m_saved;
};

} // namespace

TEST_F(GridValueText, DateFormatsCutToWhatTheyShowWithoutCarrying)
{
    ds.SetupColumns({Column("ts", ftDateTime), Column("t", ftTime)});
    ds.AppendRecord(
        {QStringLiteral("1999-12-31 23:59:59.999999"), QStringLiteral("23:59:59.999999")});
    mgr.SetDataSet(&ds, -1, false);
    const struct
    {
        int col;
        const char *format, *shown;
    } cases[] = {
        {1, "yyyy-mm-dd hh:nn:ss", "1999-12-31 23:59:59"},
        {1, "yyyy", "1999"},
        {1, "hh:nn:ss.zzz", "23:59:59.999"},
        {2, "hh:nn:ss", "23:59:59"},
        {2, "hh:nn", "23:59"},
    };
    for (const auto &c : cases) {
        grid.GetColInfo(c.col, citData)->DisplayFormatString = QString::fromUtf8(c.format);
        EXPECT_EQ(mgr.GetGridCellData(c.col, 1, true).toString(), QString::fromUtf8(c.shown))
            << c.format;
    }
    // The whole-grid copy holds the whole values, which a paste reads back: a format shows less.
    grid.GetColInfo(1, citData)->DisplayFormatString = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    grid.GetColInfo(2, citData)->DisplayFormatString = QStringLiteral("hh:nn:ss");
    grid.SelectAllCells();
    EXPECT_EQ(grid.CopyToString(TCopyOptions(coData)),
              QStringLiteral("1999-12-31 23:59:59.999999\t23:59:59.999999"));
}

TEST_F(GridValueText, ExactDecimalsShareTheFloatsDecimalSeparator)
{
    ds.SetupColumns({Column("n", ftFMTBcd), Column("f", ftFloat)});
    ds.AppendRecord({QStringLiteral("1234.5678"), 1234.5});
    ds.AppendRecord({QStringLiteral("NaN"), 0.25});
    mgr.SetDataSet(&ds, -1, false);
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(grid.GetCellText(1, 1, false), QStringLiteral("1234") + point + "5678");
    EXPECT_EQ(grid.GetCellText(2, 1, false), QStringLiteral("1234") + point + "5");
    EXPECT_EQ(grid.GetCellText(1, 2, false), QStringLiteral("NaN"));
    // Unformatted reads (scripts, workbooks) keep the exact text.
    EXPECT_EQ(mgr.GetGridCellData(1, 1, false), QVariant(QStringLiteral("1234.5678")));
    grid.SelectAllCells();
    EXPECT_EQ(grid.CopyToString(TCopyOptions(coData)),
              QStringLiteral("1234.5678\t1234.5\r\nNaN\t0.25\r\n").replace(u'.', point));
}
