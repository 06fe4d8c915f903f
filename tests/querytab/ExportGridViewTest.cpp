// The grid as an export reads it on another thread: every cell, caption and column kind must
// equal what the grid manager gives for the same display cell, whatever the locale, column
// settings, blob choice, sort and filter, and reading must never move the data set's current
// record, which the main thread keeps using meanwhile.
#include "querytab/tabform/ExportGridView.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "support/LocaleScope.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fills the data set with rows worked out from the row number alone, so each run compares the same
// data. The values aim at what formatting can get wrong: negative numbers, umlauts, line breaks,
// bytes that are not UTF-8, and empty values.
void Fill(TDbDataSet &ds, int Rows)
{
    // The order counts: the filter below reads flag as Fields(5), counted from 0, while the grid's
    // columns count from 1.
    ds.SetupColumns({{"i", ftInteger},
                     {"f", ftFloat},
                     {"dec", ftFMTBcd},
                     {"s", ftWideString},
                     {"memo", ftWideMemo},
                     {"flag", ftBoolean},
                     {"d", ftDate},
                     {"ts", ftDateTime},
                     {"blob", ftBlob},
                     {"bytes", ftVarBytes}});
    for (int r = 0; r < Rows; ++r) {
        if (r % 7 == 3) { // a row of nulls now and then
            // Rows 3, 10, 17 and so on. The 10 must match the number of columns above.
            ds.AppendRecord(QVector<QVariant>(10));
            continue;
        }
        const QDate day = QDate(2026, 3, 15).addDays(r % 40);
        // Row 0 has i = -100, and i turns positive at row 34. Every fifth row has an empty s, and
        // bytes has a length of 0, 1 or 2.
        ds.AppendRecord({r * 3 - 100, r / 8.0, QStringLiteral("%1.25").arg(r),
                         r % 5 ? "Grüße " + QString::number(r) : QString(),
                         "line 1\r\nline " + QString::number(r), r % 2 == 0, day,
                         QDateTime(day, QTime(r % 24, 30, 15)),
                         QByteArray::number(r).append('\xff'), QByteArray(r % 3, 'b')});
    }
}

// Cells of the view that differ from the grid manager's, as "(col,row,formatted) view | grid".
QStringList Differences(TExportGridView &view, TGridMgr &mgr)
{
    QStringList out;
    // With different sizes the loops below would ask the view for cells it does not have, so the
    // comparison ends here.
    if (view.GetRowCount() != mgr.GetRowCount() || view.GetColCount() != mgr.GetColCount())
        return {QStringLiteral("sizes differ")};
    for (int c = 1; c <= mgr.GetColCount(); ++c) {
        if (view.GetHeading(c) != mgr.GetHeading(c) ||
            view.GetColDataType(c) != mgr.GetColDataType(c) ||
            view.GetColAlignment(c) != mgr.GetColAlignment(c) ||
            view.GetColWidths(c) != mgr.GetColWidths(c))
            out << QStringLiteral("column %1").arg(c);
        // Starts at 0, one before the first data row, so that row is compared too.
        for (int r = 0; r <= mgr.GetRowCount(); ++r) {
            for (const bool formatted : {true, false}) {
                const QVariant v = view.GetCellData(c, r, formatted);
                const QVariant g = mgr.GetCellData(c, r, formatted);
                // An empty string and a null one compare as equal, so being null is compared on
                // its own.
                if (v != g || v.isNull() != g.isNull())
                    out << QStringLiteral("(%1,%2,%3) %4 | %5")
                               .arg(c)
                               .arg(r)
                               .arg(formatted)
                               .arg(v.toString(), g.toString());
            }
            // Each call also reports through its last argument whether the text needs quotes. Both
            // calls have run by the time the flags are compared, as || works from left to right.
            bool viewQuotes = false, gridQuotes = false;
            if (view.GetInsertStmtText(c, r, viewQuotes) !=
                    mgr.GetInsertStmtText(c, r, gridQuotes) ||
                viewQuotes != gridQuotes)
                out << QStringLiteral("insert text (%1,%2)").arg(c).arg(r);
        }
    }
    return out;
}

// Each case builds its own data set, grid and manager, then captures a view and compares it cell
// by cell. The sort, the filter and the column settings must be in place before SetDataSet and
// Capture, as the view is to show the grid as set up.
TEST(ExportGridViewTest, EveryCellEqualsTheGridsWithoutMovingTheCurrentRecord)
{
    struct Case
    {
        const char *what;
        QLocale locale;
        bool fetchBlobs;
        bool columnSettings;
        const char *sort;
        bool filtered;
    };
    const Case cases[] = {
        {"C locale", QLocale::c(), false, false, "", false},
        {"German locale, blobs fetched", QLocale(QLocale::German, QLocale::Germany), true, false,
         "", false},
        {"column formats and null texts", QLocale(QLocale::German, QLocale::Germany), false, true,
         "", false},
        {"sorted and filtered", QLocale::c(), false, true, "f DESC", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Holds for this case only and must come before the grid is filled and read, since both
        // sides format by the current locale.
        TLocaleScope locale(c.locale);
        TDbDataSet ds;
        Fill(ds, 60);
        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        mgr.FetchBlobs = c.fetchBlobs;
        if (c.columnSettings)
            mgr.ColumnSettings = [](const QString &name) -> std::optional<TGridColumnSettings> {
                if (name == "f" || name == "i")
                    return TGridColumnSettings{QStringLiteral("Amount"), 'C', "#,##0.00", "-"};
                if (name == "d" || name == "ts")
                    return TGridColumnSettings{std::nullopt, QChar(), "dd mmm yyyy", "(none)"};
                if (name == "s")
                    return TGridColumnSettings{std::nullopt, QChar(), QString(), "(null)"};
                // Columns without settings keep their own caption and format, so each case with
                // settings also covers plain columns.
                return std::nullopt;
            };
        if (*c.sort)
            ds.SetIndexFieldNames(QString::fromLatin1(c.sort));
        if (c.filtered)
            ds.SetRowFilter([&ds](int rec) {
                ds.SetRecNo(rec);
                // Keeps 35 of the 60 rows: the 30 even ones, where flag is true or null, and the
                // null rows 3, 17, 31, 45 and 59.
                return ds.Fields(5)->IsNull() || ds.Fields(5)->AsBoolean();
            });
        mgr.SetDataSet(&ds, -1, true);
        // A known place to check against after the view has been read.
        ds.SetRecNo(2);

        const auto view = TExportGridView::Capture(mgr, nullptr);
        ASSERT_NE(view, nullptr);
        // Reading every cell of the view leaves the current record where it was.
        for (int col = 1; col <= view->GetColCount(); ++col)
            for (int row = 1; row <= view->GetRowCount(); ++row)
                view->GetCellData(col, row, true);
        EXPECT_EQ(ds.RecNo(), 2);
        // Must come after the check of RecNo, because reading through the grid manager moves the
        // current record.
        EXPECT_EQ(Differences(*view, mgr), QStringList());
        // An error met while reading a cell is kept by the view, so equal cells alone would not
        // prove that none occurred.
        EXPECT_TRUE(view->FirstError().isEmpty());
    }
}

// 3000 rows of 10 columns give the two threads 30,000 cells to overlap on. The expected values are
// collected before the reader starts, in the same order, row by row.
TEST(ExportGridViewTest, AnotherThreadReadsTheSameWhileTheMainThreadMovesTheRecord)
{
    TDbDataSet ds;
    Fill(ds, 3000);
    TDataGrid grid;
    TGridMgr mgr(&grid);
    mgr.ConnectGrid();
    mgr.SetDataSet(&ds, -1, true);
    const auto view = TExportGridView::Capture(mgr, nullptr);
    ASSERT_NE(view, nullptr);
    const int cols = view->GetColCount(), rows = view->GetRowCount();
    // What the grid shows, read on the main thread first.
    QVector<QVariant> expected;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            expected << mgr.GetCellData(c, r, true);

    // Only the reader thread touches this list until join; the main thread looks at it afterwards.
    // The atomic flag is all they share for signalling.
    QVector<QVariant> read;
    read.reserve(expected.size());
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                read << view->GetCellData(c, r, true);
        done = true;
    });
    // Meanwhile the main thread paints: it reads cells, which moves the current record.
    for (int r = rows; !done; r = r > 1 ? r - 1 : rows)
        mgr.GetCellData(1 + r % cols, r, true);
    // Needed before read is compared, and also because destroying a thread that was not joined
    // ends the program.
    reader.join();
    // A plain true or false keeps a failure from printing two lists of 30,000 values.
    EXPECT_TRUE(read == expected);
}

// Capture answers null when the view cannot stand in for the grid, and the caller must then read
// through the grid itself.
TEST(ExportGridViewTest, GridsShowingOtherThanBrowsedLiveRowsAreLeftToTheGrid)
{
    struct Case
    {
        const char *what;
        std::function<void(TDataGrid &, TDbDataSet &)> make;
    };
    const Case cases[] = {
        {"turned", [](TDataGrid &g, TDbDataSet &) { g.SetTransposed(true); }},
        {"its own copy of the rows", [](TDataGrid &g, TDbDataSet &) { g.CacheData(-1); }},
        {"closed", [](TDataGrid &, TDbDataSet &ds) { ds.Close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDbDataSet ds;
        Fill(ds, 5);
        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        mgr.SetDataSet(&ds, -1, true);
        // Proves that the same grid could be captured a moment ago, so the null below is due to
        // the change alone.
        ASSERT_NE(TExportGridView::Capture(mgr, nullptr), nullptr);
        c.make(grid, ds);
        EXPECT_EQ(TExportGridView::Capture(mgr, nullptr), nullptr);
    }
}

TEST(ExportGridViewTest, AStopMakesEveryFurtherReadThrow)
{
    TDbDataSet ds;
    Fill(ds, 3000);
    TDataGrid grid;
    TGridMgr mgr(&grid);
    mgr.ConnectGrid();
    mgr.SetDataSet(&ds, -1, true);
    // Shared between test and view: setting it here is seen by the view's next reads.
    const TCancelEvent stop = std::make_shared<TManualResetEvent>();
    const auto view = TExportGridView::Capture(mgr, stop);
    ASSERT_NE(view, nullptr);
    for (int r = 1; r <= view->GetRowCount(); ++r)
        view->GetCellData(1, r, true); // nothing stops it yet
    stop->SetEvent();
    // Goes up only after a read has returned. If no read threw, it would reach the row count and
    // the check below would fail.
    int readsBeforeStop = 0;
    try {
        for (int r = 1; r <= view->GetRowCount(); ++r, ++readsBeforeStop)
            view->GetCellData(2, r, true);
    } catch (const EExportStopped &) {
    }
    // Allows a few reads to pass after the event; the stop just has to come before the last row.
    EXPECT_LT(readsBeforeStop, view->GetRowCount());
    // A reader that falls back to another read after a failure is stopped as well.
    EXPECT_THROW(view->GetCellData(1, 1, true), EExportStopped);
    // The raw read has to stop as well, not only the formatted one.
    EXPECT_THROW(view->RawValue(1, 1), EExportStopped);
}

} // namespace
