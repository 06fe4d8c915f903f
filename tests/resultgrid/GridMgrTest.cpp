// The grid manager over an in-memory data set: modes and marker texts, row counts under a
// record limit, column set-up, the formatting of each field kind and client-side sorting.
#include "resultgrid/gridmgr/GridMgr.h"
#include "GridMgrTestColumns.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

namespace {

// A data set whose editability and closed state the test chooses.
class TFakeDataSet : public TDbDataSet
{
public:
    // TDbDataSet asks these three flags through the overrides below. A test may change them
    // between two SetDataSet calls on the same object, which is how the mode tests go through
    // their combinations.
    bool Modifiable = false;
    bool Known = true;
    bool Closed = false;
    QString ServerError; // the next write fails with it
    // Counts RefreshCurrentRow calls, so a test can tell that starting an edit rereads the record
    // once.
    int Refreshes = 0;
    bool CanModify() const override { return Modifiable; }
    bool ModifiableKnown() const override { return Known; }
    bool IsResultSetClosed() const override { return Closed; }
    void RefreshCurrentRow() override { ++Refreshes; }

protected:
    // The three write hooks all end here. With ServerError empty they do nothing and so succeed,
    // which leaves the change to the rows held in memory.
    void Fail()
    {
        // The exchange empties ServerError before the throw, so one assignment fails one write and
        // the next write succeeds again.
        if (!ServerError.isEmpty())
            throw EDbError(std::exchange(ServerError, QString()));
    }
    void WriteInsert(const QVector<QVariant> &, const QVector<bool> &) override { Fail(); }
    void WriteUpdate(int, const QVector<QVariant> &, const QVector<bool> &) override { Fail(); }
    void WriteDelete(int) override { Fail(); }
};

// Row r gets id r and name "r" followed by r, so a cell's text tells which row it came from: row 5
// reads "r5". The columns have to be set up before the first record is appended.
void FillRows(TDbDataSet &ds, int rows)
{
    ds.SetupColumns({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString}});
    for (int i = 1; i <= rows; ++i)
        ds.AppendRecord({i, QStringLiteral("r%1").arg(i)});
}

class GridMgrTest : public ::testing::Test
{
protected:
    // The current settings are saved before they are replaced, because they are shared static
    // state and would otherwise leak into later tests. The grid is connected last, so each test
    // starts with a connected but unbound manager.
    void SetUp() override
    {
        // Fixed separators so that the expectations hold under any LC_ALL.
        m_saved = TFormatSettings::Current();
        TFormatSettings fs =
            TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        fs.DecimalSeparator = QLatin1Char('.');
        fs.ThousandSeparator = QLatin1Char(',');
        TFormatSettings::SetCurrent(fs);
        mgr.ConnectGrid();
    }
    void TearDown() override { TFormatSettings::SetCurrent(m_saved); }

    // The grid is declared before the manager because the manager's initializer takes its address.
    // Members are destroyed in reverse order, so the grid also outlives the manager that points to
    // it.
    TDataGrid grid;
    TGridMgr mgr{&grid};
    TFormatSettings m_saved;
};

} // namespace

TEST_F(GridMgrTest, RunningAndEmptyModesShowTheirMarker)
{
    // A marker mode shrinks the grid to a single cell that holds the marker text, with the sort
    // buttons off. No data set has been bound here, so the text comes from the manager's mode
    // alone.
    mgr.SetRunningMode();
    EXPECT_EQ(grid.DataRowCount(), 1);
    EXPECT_EQ(grid.DataColCount(), 1);
    EXPECT_FALSE(grid.ShowSortButtons);
    EXPECT_EQ(grid.GetCellText(1, 1, false), QStringLiteral("Running..."));
    mgr.SetEmptyMode();
    EXPECT_EQ(grid.GetCellText(1, 1, false), QStringLiteral("No records"));
    EXPECT_FALSE(mgr.HasData());
}

TEST_F(GridMgrTest, RowCountIsTheSmallerOfLimitAndFetchedRows)
{
    TFakeDataSet ds;
    FillRows(ds, 5);
    struct Case
    {
        int limit;
        int rows;
    };
    // A positive limit caps the rows, so 3 of 5 are shown, while 1000 shows just the 5 that exist.
    // Zero and -1 both mean no limit. The same data set is bound each time, so a limit must not
    // carry over from the pass before.
    for (const Case c : {Case{1000, 5}, Case{3, 3}, Case{5, 5}, Case{0, 5}, Case{-1, 5}}) {
        mgr.SetDataSet(&ds, c.limit, false);
        EXPECT_EQ(grid.DataRowCount(), c.rows) << c.limit;
        EXPECT_EQ(grid.GridMode(), gmBrowse);
    }
    mgr.SetDataSet(&ds, 1000, false);
    // Cell coordinates are column first, then row, both counted from 1: column 2 is the name and
    // row 5 the last record.
    EXPECT_EQ(grid.GetCellText(2, 5, false), QStringLiteral("r5"));
}

TEST_F(GridMgrTest, EditModeOnlyForAMarkedModifiableQuery)
{
    TFakeDataSet ds;
    // The second name differs from the first only in case and the third is empty. Neither can
    // identify a field to write to, which the read-only checks near the end of the test rely on.
    // The four records stand against a limit of 2.
    ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                     {QStringLiteral("ID"), ftInteger},
                     {QString(), ftString}});
    for (int i = 0; i < 4; ++i)
        ds.AppendRecord({i, i, QStringLiteral("x")});
    QStringList status;
    mgr.OnStatusMessage = [&](void *, const QString &m) { status << m; };

    // Unmarked: browse mode, nothing said, even when it could be edited.
    ds.Modifiable = true;
    mgr.SetDataSet(&ds, 2, false);
    EXPECT_EQ(grid.GridMode(), gmBrowse);
    EXPECT_TRUE(status.isEmpty());
    ds.Modifiable = false;

    // Marks the query as one the user asked to edit. From here a refusal must give its reason in a
    // status message, whereas the unmarked query above stayed silent.
    ds.SetEditRequested(true);
    mgr.SetDataSet(&ds, 2, false);
    EXPECT_EQ(grid.GridMode(), gmBrowse) << "cannot modify";
    EXPECT_EQ(status, QStringList{QStringLiteral("EditMode: Cannot modify a read-only data set.")});
    status.clear();

    // A key nobody looked up is never looked up here (that would wait on the server).
    ds.Modifiable = true;
    // Known now contradicts Modifiable on purpose: CanModify would say yes, but ModifiableKnown
    // says the answer is not settled, and that has to win.
    ds.Known = false;
    mgr.SetDataSet(&ds, 2, false);
    EXPECT_EQ(grid.GridMode(), gmBrowse) << "key not settled";
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.at(0).contains(QStringLiteral("not looked up")));
    status.clear();
    ds.Known = true;

    // The third argument forces browse mode. Every condition for editing is met here, so this
    // argument alone decides, and since browsing was asked for there is no message.
    mgr.SetDataSet(&ds, 2, true);
    EXPECT_EQ(grid.GridMode(), gmBrowse) << "forced browse";
    EXPECT_TRUE(status.isEmpty());
    mgr.SetDataSet(&ds, 2, false);
    EXPECT_EQ(grid.GridMode(), gmEditInsert);
    EXPECT_FALSE(grid.ShowSortButtons);
    // The limit of 2 is passed but does not apply in edit mode: all 4 fetched rows are shown, and
    // the status message names that number.
    EXPECT_EQ(grid.DataRowCount(), 4) << "every fetched row is editable";
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.at(0).contains(QStringLiteral("4 fetched records")));
    EXPECT_FALSE(grid.GetColInfo(1, citData)->IsReadOnly());
    EXPECT_TRUE(grid.GetColInfo(2, citData)->IsReadOnly()) << "second column of that name";
    EXPECT_TRUE(grid.GetColInfo(3, citData)->IsReadOnly()) << "no name";

    // Binding again in browse mode has to undo what edit mode switched off, here the sort buttons.
    mgr.SetDataSet(&ds, -1, true);
    EXPECT_EQ(grid.GridMode(), gmBrowse);
    EXPECT_TRUE(grid.ShowSortButtons);
}

TEST_F(GridMgrTest, ColumnSettingsAndAlignment)
{
    TFakeDataSet ds;
    ds.SetupColumns({{QStringLiteral("amount"), ftFloat},
                     {QStringLiteral("note"), ftString},
                     {QStringLiteral("n"), ftInteger},
                     {QStringLiteral("y"), ftFloat},
                     {QStringLiteral("d"), ftDate},
                     {QStringLiteral("plain"), ftInteger},
                     {QStringLiteral("w"), ftFloat},
                     {QStringLiteral("dn"), ftDate},
                     {QStringLiteral("plaindate"), ftDate}});
    ds.AppendRecord({1234.5, QVariant(), 7, 2.5, QDate(2024, 2, 29), 8, 12345.678,
                     QDate(2024, 2, 29), QDate(2024, 2, 29)});
    // The callback is asked by field name and returns caption, alignment letter, display format
    // and null text, in that order. An empty optional, a null QChar or an empty string leaves that
    // part at the column's default.
    mgr.ColumnSettings = [](const QString &name) -> std::optional<TGridColumnSettings> {
        if (name == QLatin1String("amount"))
            return TGridColumnSettings{QStringLiteral("Amount €"), QLatin1Char('C'),
                                       QStringLiteral("#,##0.00"), QString()};
        // A mask without a digit placeholder leaves numbers as they are; a date takes it.
        if (name == QLatin1String("n"))
            return TGridColumnSettings{std::nullopt, QChar(), QStringLiteral("a12"), QString()};
        if (name == QLatin1String("y") || name == QLatin1String("d"))
            return TGridColumnSettings{std::nullopt, QChar(), QStringLiteral("yyyy"), QString()};
        // A text width is no number mask though it holds a 0; a number mask fits no date.
        if (name == QLatin1String("w"))
            return TGridColumnSettings{std::nullopt, QChar(), QStringLiteral("a10"), QString()};
        if (name == QLatin1String("dn"))
            return TGridColumnSettings{std::nullopt, QChar(), QStringLiteral("###.##"), QString()};
        if (name == QLatin1String("note"))
            return TGridColumnSettings{std::nullopt, QLatin1Char('R'), QString(),
                                       QStringLiteral("(none)")};
        return std::nullopt;
    };
    mgr.SetDataSet(&ds, -1, false);
    EXPECT_EQ(grid.GetColCaption(1, citData), QStringLiteral("Amount €"));
    EXPECT_EQ(grid.GetColAlignments(1, citData), taCenter);
    // This setting has no caption, so the field name stays as the heading, while its letter R
    // still moves the heading to the right.
    EXPECT_EQ(grid.GetColCaption(2, citData), QStringLiteral("note"));
    EXPECT_EQ(grid.GetColCaptionAlignments(2, citData), taRightJustify);
    EXPECT_EQ(grid.GetColAlignments(3, citData), taRightJustify) << "a number's own alignment";
    // The mask groups thousands and pads to two decimals: 1234.5 becomes 1,234.50 with the
    // separators fixed in SetUp.
    EXPECT_EQ(mgr.GetGridCellData(1, 1, true), QVariant(QStringLiteral("1,234.50")));
    EXPECT_EQ(mgr.GetGridCellData(2, 1, true), QVariant(QStringLiteral("(none)")));
    // The null text is for display only. An unformatted read still returns a real null, so a
    // caller can tell it from a stored "(none)".
    EXPECT_TRUE(mgr.GetGridCellData(2, 1, false).isNull());
    EXPECT_EQ(mgr.GetGridCellData(3, 1, true).toString(), QStringLiteral("7"));
    // Columns 4 and 5 share the mask yyyy. It holds no digit placeholder, so the number 2.5 is
    // left alone, while the date 2024-02-29 becomes 2024.
    EXPECT_EQ(mgr.GetGridCellData(4, 1, true).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(mgr.GetGridCellData(5, 1, true).toString(), QStringLiteral("2024"));
    EXPECT_EQ(mgr.GetGridCellData(7, 1, true).toString(), QStringLiteral("12345.678"));
    // Both columns hold the same date, and column 9 has no setting. Equal results show that the
    // number mask on column 8 was ignored without fixing the default date text here.
    EXPECT_EQ(mgr.GetGridCellData(8, 1, true), mgr.GetGridCellData(9, 1, true));

    // AutoAlign takes effect while the columns are set up, so the data set has to be bound again.
    // Column 6 is an integer without a setting and falls back to the left.
    mgr.AutoAlign = false;
    mgr.SetDataSet(&ds, -1, false);
    EXPECT_EQ(grid.GetColAlignments(6, citData), taLeftJustify);

    // The null text of a setting applies in browse mode only.
    ds.SetEditRequested(true);
    ds.Modifiable = true;
    mgr.SetDataSet(&ds, -1, false);
    EXPECT_TRUE(grid.GetColInfo(2, citData)->NullString.isEmpty());
}

TEST_F(GridMgrTest, FieldKindTable)
{
    TFakeDataSet ds;
    ds.SetupColumns({{QStringLiteral("i"), ftInteger},
                     {QStringLiteral("f"), ftFloat},
                     {QStringLiteral("dec"), ftFMTBcd},
                     {QStringLiteral("d"), ftDate},
                     {QStringLiteral("ts"), ftDateTime},
                     {QStringLiteral("s"), ftString},
                     {QStringLiteral("m"), ftMemo},
                     {QStringLiteral("b"), ftBlob},
                     {QStringLiteral("vb"), ftVarBytes}});
    const QDate d(2023, 12, 31);
    const QDateTime ts(d, QTime(10, 5, 0));
    ds.AppendRecord({42, 2.5, QStringLiteral("12345678901234567890.125"), d, ts,
                     QStringLiteral("text"), QStringLiteral("memo"), QByteArray("\x01\xab", 2),
                     QByteArray("\xff", 1)});
    // Nine default QVariants make row 2 null in each column, for the null cases of the table.
    ds.AppendRecord(QVector<QVariant>(9));
    mgr.SetDataSet(&ds, -1, false);
    // Formats and null texts are put on the grid's column descriptions after binding, and later
    // cell reads pick them up without another SetDataSet.
    auto setFormat = [&](int col, const char *fmt) {
        grid.GetColInfo(col, citData)->DisplayFormatString = QString::fromUtf8(fmt);
    };
    auto setNull = [&](int col, const char *text) {
        grid.GetColInfo(col, citData)->NullString = QString::fromUtf8(text);
    };

    struct Case
    {
        const char *what;
        int col, row;
        bool formatted;
        QVariant expected;
    };
    // The decimal in column 3 has 20 digits before the point, more than a double can hold, so
    // formatting has to work on its digits. The mask keeps two decimals and .125 rounds up to .13.
    setFormat(2, "0.000");
    setFormat(3, "#,##0.00");
    setFormat(4, "dd/mm/yyyy");
    setNull(1, "-");
    // Each case names a column, a row and whether formatted text is asked for. A typed expectation
    // such as 42 or a QDate means that the raw value must come through, not its text.
    const Case cases[] = {
        {"integer unformatted is typed", 1, 1, false, 42},
        {"float with a format is text even unformatted", 2, 1, false, QStringLiteral("2.500")},
        {"decimal keeps its digits", 3, 1, true, QStringLiteral("12,345,678,901,234,567,890.13")},
        {"date unformatted is typed", 4, 1, false, QVariant(d)},
        {"date formatted with its format", 4, 1, true, QStringLiteral("31/12/2023")},
        {"string formatted", 6, 1, true, QStringLiteral("text")},
        {"memo", 7, 1, false, QStringLiteral("memo")},
        {"blob with fetching off", 8, 1, true, QStringLiteral("[Blob]")},
        {"fixed binary as hex", 9, 1, true, QStringLiteral("FF")},
        {"null unformatted", 1, 2, false, QVariant()},
        {"null formatted takes the column's null text", 1, 2, true, QStringLiteral("-")},
        {"null without a null text stays null", 2, 2, true, QVariant()},
    };
    for (const Case &c : cases) {
        const QVariant got = mgr.GetGridCellData(c.col, c.row, c.formatted);
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.what;
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.toString().toStdString();
    }
    // A date-time without a format: the field's own display text when formatted.
    EXPECT_EQ(mgr.GetGridCellData(5, 1, true), QVariant(QStringLiteral("2023-12-31 10:05:00")));
    EXPECT_EQ(mgr.GetGridCellData(5, 1, false), QVariant(ts));

    // With fetching on, the blob's content replaces the [Blob] placeholder. Its bytes 01 and AB
    // read as hex although BlobsAsHex was just cleared, and the read turns that flag on again, as
    // the next check shows.
    mgr.FetchBlobs = true;
    mgr.BlobsAsHex = false;
    EXPECT_EQ(mgr.GetGridCellData(8, 1, true), QVariant(QStringLiteral("01AB")));
    EXPECT_TRUE(mgr.BlobsAsHex);
    EXPECT_TRUE(mgr.DataSetError.isEmpty());
}

TEST_F(GridMgrTest, DisconnectedOnlyWhereNoRowsAreHeld)
{
    TFakeDataSet ds;
    FillRows(ds, 2);
    mgr.SetDataSet(&ds, -1, false);
    EXPECT_EQ(mgr.GetGridCellData(2, 2, true), QVariant(QStringLiteral("r2")));
    // The closed state is looked at when a cell is read, not when the data set is bound: the same
    // cell gave r2 a moment ago and needs no rebinding to show the marker.
    ds.Closed = true;
    EXPECT_EQ(mgr.GetGridCellData(2, 2, true), QVariant(QStringLiteral("*Disc*")));
    // Binding null drops the data but leaves the display mode at dmDataSet, so the mode alone does
    // not say that there is data.
    mgr.SetDataSet(nullptr, -1, false);
    EXPECT_FALSE(mgr.HasData());
    EXPECT_EQ(mgr.DisplayMode(), dmDataSet);
}

TEST_F(GridMgrTest, TypeQuestionsByDisplayColumn)
{
    TFakeDataSet ds;
    ds.SetupColumns({{QStringLiteral("d"), ftDate},
                     {QStringLiteral("n"), ftFMTBcd},
                     {QStringLiteral("s"), ftString}});
    // No record is appended, since these questions are answered from the column types alone.
    mgr.SetDataSet(&ds, -1, false);
    EXPECT_TRUE(mgr.IsFieldaDate(1));
    EXPECT_FALSE(mgr.IsFieldaNumber(1));
    EXPECT_TRUE(mgr.IsFieldaNumber(2));
    EXPECT_FALSE(mgr.IsFieldaDate(3));
    EXPECT_FALSE(mgr.IsFieldaNumber(3));
    EXPECT_FALSE(mgr.IsFieldaDate(4)) << "outside the grid";
    // A column outside the grid gives a null field instead of an exception, so callers have to
    // check the pointer.
    EXPECT_EQ(mgr.GetCellField(9, 1), nullptr);
}

TEST_F(GridMgrTest, SortButtonSortsToggleAndRefuses)
{
    TFakeDataSet ds;
    ds.SetupColumns({{QStringLiteral("n"), ftInteger}, {QStringLiteral("b"), ftBlob}});
    for (int v : {3, 1, 2})
        ds.AppendRecord({v, QByteArray("x")});
    mgr.SetDataSet(&ds, -1, false);
    // SortButtonClicked takes both flags by reference and may change them, so allow has to be set
    // to true again before a click whose result must not depend on an earlier refusal.
    bool clear = true, allow = true;
    auto column = [&] {
        QStringList out;
        for (int r = 1; r <= 3; ++r)
            out << mgr.GetGridCellData(1, r, true).toString();
        return out.join(QLatin1Char(','));
    };
    // Without a modifier the click sorts in the direction passed. With Ctrl it sorts the opposite
    // way: the next two clicks pass sdAsc and get 3,2,1, then pass sdDesc and get 1,2,3.
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdAsc, clear, allow);
    EXPECT_EQ(column(), QStringLiteral("1,2,3"));
    mgr.SortButtonClicked(Qt::ControlModifier, 1, sdAsc, clear, allow);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("\"n\" DESC"));
    EXPECT_EQ(column(), QStringLiteral("3,2,1"));
    mgr.SortButtonClicked(Qt::ControlModifier, 1, sdDesc, clear, allow);
    EXPECT_EQ(column(), QStringLiteral("1,2,3"));

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    // The answer has to be queued before the click, because the refusal shows its message box
    // inside SortButtonClicked.
    dialogs.AnswerMessage(1);
    mgr.SortButtonClicked(Qt::NoModifier, 2, sdAsc, clear, allow);
    EXPECT_FALSE(allow);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).text,
              QStringLiteral("Can't sort by this type of column (binary or object type.)"));
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("\"n\" ASC")) << "order unchanged";

    // A grid in an edit mode is never sorted.
    ds.SetEditRequested(true);
    ds.Modifiable = true;
    mgr.SetDataSet(&ds, -1, false);
    allow = true;
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    // The order is empty, not "n" ASC: the click set nothing, and the sort left from browse mode
    // is gone as well.
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
}

TEST_F(GridMgrTest, SortButtonPutsNaNAfterEveryNumber)
{
    // A NaN compares false with every number, so a plain less-than gives a sort no consistent
    // order. The manager has to rank NaN explicitly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Enough rows that the sort leaves its small-range path.
    QList<QVariant> many;
    QList<int> manyAsc, manyNaN;
    // Every third row is NaN, 13 of the 40. The others take values 0 to 10 that repeat every 11
    // rows: rows 1, 23 and 34 all hold 7, so equal values occur too.
    for (int i = 1; i <= 40; ++i)
        many << (i % 3 == 0 ? QVariant(nan) : QVariant(double((i * 7) % 11)));
    // The expected order is built without a sort: for each value from low to high, the rows that
    // hold it in order of arrival. Rows with equal values must therefore keep that order.
    for (int v = 0; v < 11; ++v)
        for (int i = 1; i <= 40; ++i)
            if (i % 3 != 0 && (i * 7) % 11 == v)
                manyAsc << i;
    for (int i = 3; i <= 40; i += 3)
        manyNaN << i;
    // Descending puts the NaN rows first and the values from 10 down to 0, but i still runs
    // upwards. Ties keep their order of arrival here too and are not reversed.
    QList<int> manyDesc = manyNaN;
    for (int v = 10; v >= 0; --v)
        for (int i = 1; i <= 40; ++i)
            if (i % 3 != 0 && (i * 7) % 11 == v)
                manyDesc << i;
    manyAsc += manyNaN;

    struct Case
    {
        const char *name;
        QList<QVariant> values;
        QList<int> asc, desc; // ids (row numbers of the arrival order)
    };
    // In the second case null ranks lowest, then -inf, -1.5, the zeros, inf and last the NaNs. 0.0
    // and -0.0 are equal, so rows 3 and 6 keep that order in both directions.
    const Case cases[] = {
        {"one NaN among numbers", {3.0, nan, 1.0, 2.0}, {3, 4, 1, 2}, {2, 1, 4, 3}},
        {"NaNs, nulls, infinities and both zeros",
         {nan, QVariant(), 0.0, -inf, nan, -0.0, inf, -1.5},
         {2, 4, 8, 3, 6, 7, 1, 5},
         {1, 5, 7, 3, 6, 8, 4, 2}},
        {"a third of forty rows NaN", many, manyAsc, manyDesc},
    };
    for (const Case &c : cases) {
        TFakeDataSet ds;
        ds.SetupColumns({{QStringLiteral("id"), ftInteger}, {QStringLiteral("x"), ftFloat}});
        for (int i = 0; i < c.values.size(); ++i)
            ds.AppendRecord({i + 1, c.values[i]});
        mgr.SetDataSet(&ds, -1, false);
        // Reads the id column unformatted after a sort by x, so the list shows where each original
        // row went.
        auto ids = [&] {
            QList<int> out;
            for (int r = 1; r <= c.values.size(); ++r)
                out << mgr.GetGridCellData(1, r, false).toInt();
            return out;
        };
        bool clear = true, allow = true;
        mgr.SortButtonClicked(Qt::NoModifier, 2, sdAsc, clear, allow);
        EXPECT_EQ(ids(), c.asc) << c.name;
        mgr.SortButtonClicked(Qt::NoModifier, 2, sdDesc, clear, allow);
        EXPECT_EQ(ids(), c.desc) << c.name;
        // Unbinds the data set before it goes out of scope at the end of the pass, as the manager
        // lives on into the next one.
        mgr.SetDataSet(nullptr, -1, false);
    }
}

// Cached mode at logout over the fetched rows themselves: the grid shows what it showed (in
// the sorted order, formatted, cut to the limit with its notice) while the manager has let the
// data set go, and frees the rows when it leaves cached mode.
TEST_F(GridMgrTest, KeptDataShowsTheFetchedRowsUntilTheGridIsSetUpAgain)
{
    // Held by a shared_ptr because KeepDataInGrid takes over ownership later. The ordinary binding
    // below uses just the raw pointer.
    auto ds = std::make_shared<TFakeDataSet>();
    ds->SetupColumns({{QStringLiteral("id"), ftInteger},
                      {QStringLiteral("x"), ftFloat},
                      {QStringLiteral("name"), ftString}});
    for (int i = 1; i <= 6; ++i)
        ds->AppendRecord({i, i == 2 ? QVariant() : QVariant(i * 1.25),
                          QStringLiteral("n%1").arg(i)});
    mgr.SetDataSet(ds.get(), -1, false);
    grid.GetColInfo(2, citData)->DisplayFormatString = QStringLiteral("0.000");
    bool clear = true, allow = true;
    mgr.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    // Reads through the grid and not the manager, so the same lambda works before and after the
    // manager has let the data set go.
    auto shown = [&] {
        QStringList rows;
        for (int r = 1; r <= grid.DataRowCount(); ++r)
            rows << grid.GetCellText(1, r, false) + QLatin1Char('|') +
                        grid.GetCellText(2, r, false) + QLatin1Char('|') +
                        grid.GetCellText(3, r, false);
        return rows;
    };
    // Taken before the data is handed over. The descending sort puts ids 6, 5, 4 and 3 in the
    // first four rows; the limit of 4 then adds one notice row whose other cells are empty.
    QStringList expected = shown().mid(0, 4);
    expected << QStringLiteral("Dataset Truncated||");
    ASSERT_EQ(expected.at(0), QStringLiteral("6|7.500|n6"));

    // The weak pointer must be taken before the move, which empties ds. It does not keep the rows
    // alive, so it shows whether the grid still holds them.
    const std::weak_ptr<TFakeDataSet> fetched = ds;
    mgr.KeepDataInGrid(std::move(ds), 4);
    EXPECT_FALSE(mgr.HasData());
    EXPECT_TRUE(grid.UsingDataCache());
    EXPECT_EQ(shown(), expected);
    EXPECT_FALSE(fetched.expired()) << "the grid holds the fetched rows, not a copy";
    // Any new set-up ends cached mode, and with it the last reference to the rows.
    grid.SetupGrid(0, 0, gmBrowse, true, false);
    EXPECT_TRUE(fetched.expired()) << "leaving cached mode frees them";
}

TEST_F(GridMgrTest, InterfaceTypeAndQuotingMap)
{
    struct Case
    {
        TFieldType type;
        TKVInterfaceDataType expected;
        bool quoted;
    };
    // The data type and the quoting are separate answers: currency and the BCD types count as
    // numbers yet are quoted, while ftADT and ftArray count as strings and are not.
    const Case cases[] = {
        {ftSmallint, idtNumber, false}, {ftInteger, idtNumber, false},  {ftFloat, idtNumber, false},
        {ftLargeint, idtNumber, false}, {ftCurrency, idtNumber, true},  {ftBCD, idtNumber, true},
        {ftFMTBcd, idtNumber, true},    {ftDate, idtDate, true},        {ftDateTime, idtDate, true},
        {ftTime, idtString, true},      {ftTimeStamp, idtString, true}, {ftString, idtString, true},
        {ftADT, idtString, false},      {ftArray, idtString, false},
    };
    QVector<TDbColumnDesc> cols;
    // Columns are added in the order of the cases, so case i is column i + 1, named c1, c2 and so
    // on.
    for (const Case &c : cases)
        cols.append({QStringLiteral("c%1").arg(cols.size() + 1), c.type});
    TFakeDataSet ds;
    ds.SetupColumns(cols);
    mgr.SetDataSet(&ds, -1, false);
    IKVGridInterface &gi = mgr;
    EXPECT_EQ(gi.GetColCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(gi.GetColDataType(i + 1), cases[i].expected) << i;
        // Starts as the opposite of what is expected, so the check fails if GetInsertStmtText
        // leaves the flag untouched. The data set has no rows, so the flag has to follow from the
        // column type.
        bool quote = !cases[i].quoted;
        gi.GetInsertStmtText(i + 1, 1, quote);
        EXPECT_EQ(quote, cases[i].quoted) << i;
    }
    bool quote = false;
    // A column outside the grid is treated as text: the flag is set to quote and the type is
    // idtString.
    gi.GetInsertStmtText(99, 1, quote);
    EXPECT_TRUE(quote) << "outside the grid";
    EXPECT_EQ(gi.GetColDataType(99), idtString);
    EXPECT_EQ(gi.GetHeading(2), QStringLiteral("c2"));
    EXPECT_EQ(gi.GetFieldName(2), QStringLiteral("c2"));
}

TEST_F(GridMgrTest, InterfaceReadsCellsAndLengths)
{
    TFakeDataSet ds;
    ds.SetupColumns({{QStringLiteral("n"), ftInteger}, {QStringLiteral("s"), ftString}});
    ds.AppendRecord({7, QStringLiteral("abc")});
    ds.AppendRecord({QVariant(), QStringLiteral("abcdef")});
    mgr.SetDataSet(&ds, -1, false);
    grid.SetColAlignments(2, citData, taCenter);
    IKVGridInterface &gi = mgr;
    EXPECT_EQ(gi.GetRowCount(), 2);
    EXPECT_EQ(gi.GetCellData(1, 1, false), QVariant(7));
    EXPECT_TRUE(gi.GetCellData(1, 2, false).isNull());
    // The second argument limits how many rows are measured: 100 covers both and finds the 6
    // characters of abcdef, 1 sees only abc, and 0 measures nothing and returns 0.
    EXPECT_EQ(gi.GetColMaxLength(2, 100), 6);
    EXPECT_EQ(gi.GetColMaxLength(2, 1), 3);
    EXPECT_EQ(gi.GetColMaxLength(2, 0), 0);
    // Alignments come from the grid's current columns, so the centring set above is seen. A column
    // outside the grid counts as left-aligned.
    EXPECT_EQ(gi.GetColAlignment(2), taCenter);
    EXPECT_EQ(gi.GetColAlignment(1), taRightJustify);
    EXPECT_EQ(gi.GetColAlignment(5), taLeftJustify);
}

namespace {

// An editable result of four columns bound in edit mode: id, name, born (date), photo (blob).
class GridMgrEditTest : public GridMgrTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since it connects the grid. Modifiable and the edit
        // request must both be set before SetDataSet, which picks the mode.
        GridMgrTest::SetUp();
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("name"), ftString},
                         {QStringLiteral("born"), ftDate},
                         {QStringLiteral("photo"), ftBlob}});
        ds.AppendRecord({1, QStringLiteral("ann"), QDate(2000, 1, 2), QVariant()});
        ds.AppendRecord({2, QStringLiteral("bob"), QVariant(), QVariant()});
        ds.Modifiable = true;
        ds.SetEditRequested(true);
        mgr.OnStatusMessage = [this](void *, const QString &m) { status << m; };
        mgr.SetDataSet(&ds, -1, false);
        // Drops the message that binding in edit mode sends, so the tests see only what their own
        // edits report.
        status.clear();
    }
    // One column description per field; `values` by field index (absent: not modified).
    TColInfoList Cols(std::initializer_list<std::pair<int, QString>> values)
    {
        return EditColumns(grid, ds.FieldCount(), values);
    }
    // Reads from the data set, not the grid, so it shows what was really stored. It moves the
    // current record to the row asked for; rows count from 1, fields from 0.
    QVariant Stored(int row, int field)
    {
        ds.SetRecNo(row);
        return ds.Fields(field)->Value();
    }

    TFakeDataSet ds;
    QStringList status;
    // The scope refers to the dialog provider and is declared after it, so it is destroyed first.
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
};

} // namespace

TEST_F(GridMgrEditTest, UpdateWritesTextDatesAndNulls)
{
    EXPECT_EQ(grid.GridMode(), gmEditInsert);
    bool allow = false;
    // Starts with allow false, so the check shows that StartRecordEdit itself grants the edit. It
    // refreshes the record once before the user changes it.
    mgr.StartRecordEdit(etUpdate, TEditContext::ecUser, 2, allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(ds.Refreshes, 1);
    // The values are keyed by field index, so 1 is name and 2 is born. Field 0 is absent and stays
    // as it was. The false argument means that the edit is not being cancelled.
    mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 2, Cols({{1, "bobby"}, {2, "2023-12-31"}}), false, allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(Stored(2, 1), QVariant(QStringLiteral("bobby")));
    EXPECT_EQ(Stored(2, 2), QVariant(QDate(2023, 12, 31)));
    EXPECT_EQ(status,
              (QStringList{QStringLiteral("EditMode: Update started.  Press <Esc> to cancel."),
                           QStringLiteral("EditMode: Record updated.")}));

    // The null marker in any case clears a text column; an empty date column becomes null.
    mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 1, Cols({{1, "[NULL]"}, {2, ""}}), false, allow);
    EXPECT_TRUE(Stored(1, 1).isNull());
    EXPECT_TRUE(Stored(1, 2).isNull());
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(GridMgrEditTest, FailedWriteKeepsTheRecordInEditWithTheServersMessage)
{
    bool allow = true;
    ds.ServerError = QStringLiteral("duplicate key value violates unique constraint");
    dialogs.AnswerMessage(1);
    mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 1, Cols({{1, "x"}}), false, allow);
    EXPECT_FALSE(allow);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).text,
              QStringLiteral("Couldn't update record:\r\nduplicate key value violates unique "
                             "constraint"));
    EXPECT_EQ(dialogs.Messages().at(0).type, mtWarning);
    EXPECT_EQ(Stored(1, 1), QVariant(QStringLiteral("ann"))) << "nothing written";
    // The refusal keeps the record open in the grid through allow, but the data set itself is back
    // in browse state, so a second attempt starts from the unchanged record.
    EXPECT_EQ(ds.State(), TDbDataSetState::Browse);
}

TEST_F(GridMgrEditTest, InsertDeleteAndCancel)
{
    bool allow = true;
    // Row 3 is one past the two records, the place of an appended row. With no modified column the
    // insert is refused by a status message alone, without a dialog.
    mgr.FinishRecordEdit(etInsert, TEditContext::ecUser, 3, Cols({}), false, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(
        status.last(),
        QStringLiteral("EditMode: Can't insert empty record. Press Escape to cancel insert."));
    EXPECT_EQ(ds.RecordCount(), 2);

    allow = true;
    mgr.FinishRecordEdit(etInsert, TEditContext::ecPaste, 3, Cols({{0, "3"}, {1, "cy"}, {2, "2001-02-03"}}),
                         false, allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(ds.RecordCount(), 3);
    // The text "3" was converted to the column's type on the way in, so the stored value is the
    // integer 3.
    EXPECT_EQ(Stored(3, 0), QVariant(3));
    EXPECT_EQ(Stored(3, 2), QVariant(QDate(2001, 2, 3)));
    EXPECT_FALSE(status.last().contains(QStringLiteral("inserted"))) << "pasting is quiet";

    mgr.FinishRecordEdit(etInsert, TEditContext::ecUser, 1, Cols({{1, "first"}}), false, allow);
    EXPECT_EQ(status.last(), QStringLiteral("EditMode: Record inserted."));
    EXPECT_EQ(Stored(1, 1), QVariant(QStringLiteral("first"))) << "inserted before record 1";

    // Deletes the row just inserted: the count goes from 4 back to 3 and ann becomes record 1
    // again, which the last check depends on.
    mgr.FinishRecordEdit(etDelete, TEditContext::ecUser, 1, Cols({}), false, allow);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(status.last(), QStringLiteral("EditMode: Record deleted."));

    allow = true;
    // With the cancel argument true the modified value is thrown away. The false in allow here
    // means that nothing was written, not that a write failed.
    mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 1, Cols({{1, "zzz"}}), true, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(status.last(), QStringLiteral("EditMode: Changes to record canceled."));
    EXPECT_EQ(Stored(1, 1), QVariant(QStringLiteral("ann")));
}

TEST_F(GridMgrEditTest, LargeValueFromAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes(100000, '\x7f');
    file.write(bytes);
    // Closing flushes the buffer, so the manager finds all 100000 bytes when it opens the file by
    // name.
    file.close();
    // The column counts as modified with an empty text, but the file name set next takes
    // precedence and the file's bytes are stored. After the write the name is cleared, so it does
    // not stay attached to the column.
    TColInfoList cols = Cols({{3, QString()}});
    cols[3]->NewEditFilename = path;
    bool allow = true;
    mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 1, cols, false, allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(Stored(1, 3).toByteArray(), bytes);
    EXPECT_TRUE(cols[3]->NewEditFilename.isEmpty());
}

TEST_F(GridMgrEditTest, NoDataAndLeavingEditMode)
{
    TGridMgr empty;
    bool allow = false;
    // Without a data set, starting an edit throws instead of just refusing through allow.
    EXPECT_THROW(empty.StartRecordEdit(etUpdate, TEditContext::ecUser, 1, allow), Exception);
    // Leaving edit mode keeps the data on show: both rows are still there without another
    // SetDataSet.
    mgr.FinishEditMode();
    EXPECT_EQ(grid.GridMode(), gmBrowse);
    EXPECT_EQ(grid.DataRowCount(), 2);
}

TEST_F(GridMgrTest, CellFieldAndSelectedColumnAlignment)
{
    TFakeDataSet ds;
    FillRows(ds, 3);
    mgr.SetDataSet(&ds, -1, false);
    TDbField *f = mgr.GetCellField(2, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldName(), QStringLiteral("name"));
    EXPECT_EQ(f->AsString(), QStringLiteral("r3"));

    mgr.SetTransposed(true);
    ASSERT_TRUE(mgr.GetTransposed());
    // Transposed, records run across and fields run down. The first argument is still the grid
    // column, so record 2 sits two past the fixed columns, and row 1 is the id field.
    f = mgr.GetCellField(grid.GetFixedDataCols() + 2, 1); // record 2, first column
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldName(), QStringLiteral("id"));
    EXPECT_EQ(f->AsInteger(), 2);
    // Back to the normal layout first, so that selecting column 2 below means the name field
    // again.
    mgr.SetTransposed(false);

    grid.SelectCols(2, false, true, false);
    // The letter sets both the cells and the heading of each selected column. A letter it does not
    // know, like the x further down, gives left alignment and does not leave the column as it was.
    mgr.SetSelectedColAlignment(QLatin1Char('C'));
    EXPECT_EQ(grid.GetColAlignments(2, citDisplay), taCenter);
    EXPECT_EQ(grid.GetColCaptionAlignments(2, citDisplay), taCenter);
    EXPECT_EQ(grid.GetColAlignments(1, citDisplay), taRightJustify) << "not selected";
    mgr.SetSelectedColAlignment(QLatin1Char('x'));
    EXPECT_EQ(grid.GetColAlignments(2, citDisplay), taLeftJustify);
}
