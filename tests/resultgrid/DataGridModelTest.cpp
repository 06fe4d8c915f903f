// The result grid's widget-free state: column lists, modes, cell texts, the text cache and
// the copy into a simple data set.
#include "resultgrid/grid/DataGridModel.h"
#include "resultgrid/grid/GridModeOptions.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"

#include <QSize>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A model over a fake result: cell (c, r) reads "c<c>r<r>"; column 2 of row 2 is null.
struct FakeModel
{
    TDataGridModel m;
    int requests = 0;
    FakeModel(int cols, int rows, TGridMode mode = gmBrowse)
    {
        // The columns must exist before their captions can be set; they are numbered from 1.
        m.Columns.Reset(cols);
        for (int c = 1; c <= cols; ++c)
            m.Columns.Data(c)->Caption = QStringLiteral("Col%1").arg(c);
        m.DataRowCount = rows;
        m.GridMode = mode;
        m.NullText = QStringLiteral("[null]");
        // The callback holds this object's address to count requests, so a FakeModel has to stay
        // where it was constructed.
        m.OnGetCellData = [this](int c, int r, bool, TCellValue &v) {
            ++requests;
            v = (c == 2 && r == 2) ? QVariant() : QVariant(QStringLiteral("c%1r%2").arg(c).arg(r));
        };
    }
};

} // namespace

// Compares whole masks, so an option added or dropped anywhere shows up. Between browse and the
// edit modes 0x200 gives way to 0x400. The second argument changes nothing in browse, but in the
// edit modes it adds 0x2000 and removes 0x10.
TEST(DataGridModel, ModeOptionMasks)
{
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmBrowse, false).toInt()), 0x4ABFu);
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmBrowse, true).toInt()), 0x4ABFu);
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmEdit, false).toInt()), 0x4CBFu);
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmEditInsert, false).toInt()), 0x4CBFu);
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmEdit, true).toInt()), 0x6CAFu);
    EXPECT_EQ(uint32_t(GridOptionsForMode(gmEditInsert, true).toInt()), 0x6CAFu);
}

TEST(DataGridModel, SortDirectionStepping)
{
    EXPECT_EQ(NextSortDir(sdNone), sdAsc);
    EXPECT_EQ(NextSortDir(sdAsc), sdDesc);
    // Stepping on from descending returns to ascending, never to unsorted.
    EXPECT_EQ(NextSortDir(sdDesc), sdAsc);
}

TEST(DataGridModel, ColumnListsShareColumnsAcrossMovesAndHides)
{
    TGridColumns cols;
    cols.Reset(3);
    // Positions run from 1 to the number of displayed columns; either side of that range gives
    // null.
    EXPECT_EQ(cols.Display(0), nullptr);
    EXPECT_EQ(cols.Display(4), nullptr);
    cols.Display(2)->Caption = QStringLiteral("B");
    EXPECT_EQ(cols.Data(2)->Caption, "B"); // one object in both lists

    // Hiding takes the column out of the display list only. The data list keeps all three, so
    // display position 2 now leads to data column 3.
    ASSERT_TRUE(cols.Hide(2));
    EXPECT_EQ(cols.DataCount(), 3);
    EXPECT_EQ(cols.DisplayCount(), 2);
    EXPECT_EQ(cols.Display(2)->DataCol(), 3);

    ASSERT_TRUE(cols.Move(2, 1));
    EXPECT_EQ(cols.Display(1)->DataCol(), 3);
    EXPECT_EQ(cols.Display(2)->DataCol(), 1);
    // Two columns are displayed, so there is no position 3 to move to; the call refuses.
    EXPECT_FALSE(cols.Move(1, 3));

    cols.Data(1)->Modified = true;
    cols.Data(1)->Caption = QStringLiteral("not copied");
    // The copy follows data order and includes the hidden column. It carries the edit state and
    // the data column number, but not the caption.
    const TColInfoList copy = cols.CopyDataColumns();
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_TRUE(copy[0]->Modified);
    EXPECT_EQ(copy[0]->DataCol(), 1);
    EXPECT_TRUE(copy[0]->Caption.isEmpty());
}

TEST(DataGridModel, GridSizes)
{
    struct Case
    {
        const char *what;
        int cols, rows;
        TGridMode mode;
        bool transposed;
        int colCount, rowCount, fixedCols;
    };
    // One fixed row and, untransposed, one fixed column come on top of the data, and an empty
    // result still gets one line for data. With the insert row, 3 records give 1 + 3 + 1 = 5 rows.
    // Transposed, two columns are fixed and each record is a column: 2 + 2 = 4.
    const Case cases[] = {
        {"browse, no rows", 3, 0, gmBrowse, false, 4, 2, 1},
        {"browse", 3, 10, gmBrowse, false, 4, 11, 1},
        {"insert row", 3, 3, gmEditInsert, false, 4, 5, 1},
        {"no columns", 0, 0, gmBrowse, false, 2, 2, 1},
        {"transposed", 3, 2, gmBrowse, true, 4, 4, 2},
        {"transposed, no rows", 3, 0, gmBrowse, true, 3, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeModel f(c.cols, c.rows, c.mode);
        f.m.Transposed = c.transposed;
        const auto s = f.m.GridSize();
        EXPECT_EQ(s.ColCount, c.colCount);
        EXPECT_EQ(s.RowCount, c.rowCount);
        EXPECT_EQ(s.FixedCols, c.fixedCols);
    }
}

TEST(DataGridModel, CellTexts)
{
    FakeModel f(3, 4);
    TDataGridModel &m = f.m;
    struct Case
    {
        int col, row;
        bool nullText;
        QString text;
    };
    // Row 0 holds the captions and column 0 the row numbers. Column 4 and row 5 lie just outside
    // the 3 by 4 data and read as empty.
    const Case normal[] = {
        {0, 0, true, ""},       {2, 0, true, "Col2"}, {0, 3, true, "3"}, {1, 1, true, "c1r1"},
        {2, 2, true, "[null]"}, {2, 2, false, ""},    {4, 1, true, ""},  {1, 5, true, ""},
    };
    for (const Case &c : normal)
        EXPECT_EQ(m.GetCellText(c.col, c.row, c.nullText), c.text) << c.col << "," << c.row;
    EXPECT_TRUE(m.GetCellData(2, 2, true).isNull());
    // Only the text of the row bar goes away; the number behind it can still be read through
    // GetCellData.
    m.ShowRowNumbers = false;
    EXPECT_EQ(m.GetCellText(0, 3, true), "");
    EXPECT_EQ(m.GetCellData(0, 3, true).toString(), "3");

    m.Transposed = true;
    // Captions now stand in column 1 and record numbers in row 0, so the record is the grid column
    // less 1: cell (3, 1) is data column 1 of record 2. Column 6 would be record 5 of 4 and is
    // empty.
    const Case transposed[] = {
        {0, 1, true, ""},     {1, 0, true, ""},     {2, 0, true, "1"}, {1, 2, true, "Col2"},
        {3, 1, true, "c1r2"}, {2, 2, true, "c2r1"}, {6, 1, true, ""},
    };
    for (const Case &c : transposed)
        EXPECT_EQ(m.GetCellText(c.col, c.row, c.nullText), c.text) << c.col << "," << c.row;
}

TEST(DataGridModel, NoRecordsMarkerOnlyInBrowse)
{
    FakeModel browse(2, 0);
    EXPECT_EQ(browse.m.GetCellText(1, 1, true), "** No Records **");
    EXPECT_EQ(browse.m.GetCellText(0, 1, true), "1");
    EXPECT_EQ(browse.m.GetCellText(2, 1, true), "");
    browse.m.Transposed = true;
    // Transposed, the first data cell is column 2 of row 1, and the marker moves there.
    EXPECT_EQ(browse.m.GetCellText(2, 1, true), "** No Records **");
    EXPECT_EQ(browse.m.GetCellText(2, 2, true), "");

    FakeModel edit(2, 0, gmEdit);
    EXPECT_EQ(edit.m.GetCellText(1, 1, true), "");
}

TEST(DataGridModel, RowsBelowAnInsertInsideTheDataReadTheRowAbove)
{
    FakeModel f(2, 4, gmEditInsert);
    TDataGridModel &m = f.m;
    m.EditType = etInsert;
    m.EditRecord = 2;
    // The count includes the new record: four fetched plus the one being typed. Grid row 2 is the
    // insert, so row 3 reads record 2 and row 5 reads record 4, while the row bar keeps counting
    // grid rows.
    m.DataRowCount = 5;
    m.Columns.Display(1)->NewEditValue = QStringLiteral("typed");
    m.Columns.Display(2)->NewEditFilename = QStringLiteral("/tmp/x.png");
    EXPECT_EQ(m.GetCellText(1, 1, true), "c1r1");
    EXPECT_EQ(m.GetCellText(1, 2, true), "typed");
    EXPECT_EQ(m.GetCellText(2, 2, true), "Pending: /tmp/x.png");
    EXPECT_EQ(m.GetCellText(1, 3, true), "c1r2");
    EXPECT_EQ(m.GetCellText(1, 5, true), "c1r4");
    EXPECT_EQ(m.GetCellText(0, 5, true), "5");
}

TEST(DataGridModel, ErrorLatchAndDataUpdatesHoldRequestsBack)
{
    FakeModel f(2, 3);
    TDataGridModel &m = f.m;
    // While the count is above 0 the model answers with empty text and never calls back.
    m.DataUpdateCount = 1;
    EXPECT_EQ(m.GetCellText(1, 1, true), "");
    EXPECT_EQ(f.requests, 0);
    m.DataUpdateCount = 0;

    m.OnGetCellData = [&](int, int r, bool, TCellValue &v) {
        ++f.requests;
        if (r == 2)
            throw std::runtime_error("gone");
        v = QStringLiteral("ok");
    };
    EXPECT_EQ(m.GetCellText(1, 1, true), "ok");
    EXPECT_EQ(m.GetCellText(1, 2, true), "Error");
    EXPECT_TRUE(m.ErrorInGetData);
    const int before = f.requests;
    // After the failure the latch holds back even a row that read well before; no request goes out
    // until ErrorInGetData is reset.
    EXPECT_EQ(m.GetCellText(1, 1, true), "");
    EXPECT_EQ(f.requests, before);

    m.ErrorInGetData = false;
    // A QSize has no text form, so the value arrives without an exception but cannot be shown.
    m.OnGetCellData = [](int, int, bool, TCellValue &v) { v = QVariant::fromValue(QSize(1, 1)); };
    EXPECT_EQ(m.GetCellText(1, 1, true), "*DataError*");
}

TEST(DataGridModel, CacheKeepsEveryDataColumnApartAfterAHide)
{
    // Hiding column 2 of 3 used to make the cache stride 2 while entries were placed by data
    // column, so row 1's third column landed on row 2's first.
    FakeModel f(3, 3);
    TDataGridModel &m = f.m;
    m.Columns.Hide(2);
    m.CacheData(-1, 0, nullptr);
    ASSERT_TRUE(m.UsingDataCache());
    // With the callback gone, every text below can come only from the cache.
    m.OnGetCellData = nullptr;
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(m.GetCellText(1, r, true), QStringLiteral("c1r%1").arg(r));
        // Display column 2 is data column 3 after the hide.
        EXPECT_EQ(m.GetCellText(2, r, true), QStringLiteral("c3r%1").arg(r));
    }
    m.Columns.Reset(3); // what SetupGrid does; the widget drops the cache there too
}

TEST(DataGridModel, CacheRecordLimits)
{
    struct Case
    {
        const char *what;
        int rows, limit;
        int rowsAfter, copied;
        bool truncated;
    };
    // A cut result gets one extra row for the notice: 100 of 250 records leave 101 rows, and limit
    // 0 leaves just that row. A limit equal to the count cuts nothing.
    const Case cases[] = {
        {"no limit", 250, -1, 250, 250, false},
        {"limit below the count", 250, 100, 101, 100, true},
        {"limit 0", 5, 0, 1, 0, true},
        {"limit equal to the count", 5, 5, 5, 5, false},
        {"limit above the count", 5, 9, 5, 5, false},
        {"no rows, limit 0", 0, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeModel f(2, c.rows);
        int resized = 0;
        // The return value counts copied records without the notice row. The callback runs once
        // when the row count changes through a cut, otherwise not at all.
        EXPECT_EQ(f.m.CacheData(c.limit, 0, [&] { ++resized; }), c.copied);
        EXPECT_EQ(f.m.DataRowCount, c.rowsAfter);
        EXPECT_EQ(resized, c.truncated ? 1 : 0);
        f.m.OnGetCellData = nullptr;
        if (c.truncated) {
            EXPECT_EQ(f.m.GetCellText(1, c.rowsAfter, true), "Dataset Truncated");
            EXPECT_EQ(f.m.GetCellText(2, c.rowsAfter, true), "");
        }
        if (c.copied > 0) {
            EXPECT_EQ(f.m.GetCellText(1, c.copied, true), QStringLiteral("c1r%1").arg(c.copied));
        }
    }
}

TEST(DataGridModel, CacheStopsAtItsTimeLimitLeavingTheRestEmpty)
{
    FakeModel f(1, 50);
    int calls = 0;
    f.m.OnGetCellData = [&](int, int r, bool, TCellValue &v) {
        // One column means one call per record, so the third record alone sleeps 30 ms and
        // overruns the limit of 10 ms.
        if (++calls == 3)
            QThread::msleep(30);
        v = QString::number(r);
    };
    const int copied = f.m.CacheData(-1, 10, nullptr);
    // The slow third row ends the copy at the latest; a busy machine may end it sooner.
    ASSERT_GE(copied, 1);
    EXPECT_LE(copied, 3);
    EXPECT_EQ(f.m.GetCellText(1, copied, true), QString::number(copied));
    EXPECT_EQ(f.m.GetCellText(1, copied + 1, true), "");
    // Unlike the record limit, running out of time keeps the row count; the rows not copied simply
    // read empty.
    EXPECT_EQ(f.m.DataRowCount, 50);
}

TEST(DataGridModel, SimpleDataSetCopyKeepsNullsAndTellsWhenCut)
{
    FakeModel f(3, 4);
    f.m.Columns.Hide(1); // hidden columns are copied too, in data order
    // Starts as true, so the check below proves that the call writes false for a complete copy.
    bool cut = true;
    auto ds = f.m.GetSimpleDS(0, &cut);
    EXPECT_FALSE(cut);
    ASSERT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldCount, 3);
    EXPECT_EQ(ds->GetFieldName(0), "Col1");
    EXPECT_EQ(*ds->GetData(0, 0), "c1r1");
    // The data set counts fields and records from 0, so this is column 2 of row 2, the null cell.
    // It must stay a missing value and not become the "[null]" text.
    EXPECT_FALSE(ds->GetData(1, 1).has_value());

    int calls = 0;
    f.m.OnGetCellData = [&](int, int, bool, TCellValue &v) {
        // Three columns per record make the fourth call the first cell of the second record, which
        // is why at most two records are copied.
        if (++calls == 4)
            QThread::msleep(30);
        v = QStringLiteral("x");
    };
    ds = f.m.GetSimpleDS(10, &cut);
    EXPECT_TRUE(cut);
    // The slow second row ends the copy after it at the latest; a busy machine may end it sooner.
    EXPECT_GE(ds->RecordCount(), 1);
    EXPECT_LE(ds->RecordCount(), 2);
}
