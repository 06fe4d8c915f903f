// The grid's whole-result copy (GetSimpleDS) reads columns straight from the bound data set's
// row store: its texts must equal the per-cell path's for every field kind, null, exact server
// text, column settings, blob choice and locale.
#include "resultgrid/gridmgr/GridMgr.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"
#include "support/EveryFieldKind.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Cells that differ between the two copies, as "(col,row) fast | per-cell".
QStringList Differences(const TKVSimpleDataSet &fast, const TKVSimpleDataSet &slow)
{
    QStringList out;
    if (fast.RecordCount() != slow.RecordCount() || fast.FieldCount != slow.FieldCount)
        return {QStringLiteral("sizes differ")};
    auto show = [](const TOptString &v) { return v ? "\"" + *v + "\"" : QStringLiteral("null"); };
    for (int r = 0; r < slow.RecordCount(); ++r)
        for (int c = 0; c < slow.FieldCount; ++c)
            if (fast.GetData(c, r) != slow.GetData(c, r))
                out << QStringLiteral("(%1,%2) %3 | %4")
                           .arg(slow.GetFieldName(c))
                           .arg(r + 1)
                           .arg(show(fast.GetData(c, r)), show(slow.GetData(c, r)));
    return out;
}

// A data set whose records can be put in edit (nothing is written anywhere).
class TEditableDataSet : public TDbDataSet
{
public:
    bool CanModify() const override { return true; }
};

struct TLocaleScope
{
    explicit TLocaleScope(const QLocale &l) : saved(QLocale()) { QLocale::setDefault(l); }
    ~TLocaleScope() { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST(GridColumnReaderTest, WholeColumnCopyEqualsThePerCellPath)
{
    struct Case
    {
        const char *what;
        QLocale locale;
        TDbFormatSettings formats;
        bool fetchBlobs;
        bool columnSettings;
    };
    TDbFormatSettings german;
    german.DisplayDateFormat = QStringLiteral("dd.MM.yyyy");
    german.DisplayTimeFormat = QStringLiteral("HH:mm:ss");
    german.DisplayDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    TDbFormatSettings untrimmed;
    untrimmed.TrimFractionZeros = false;
    const Case cases[] = {
        {"C locale, default formats", QLocale::c(), TDbFormatSettings(), false, false},
        {"German locale and date formats", QLocale(QLocale::German, QLocale::Germany), german,
         false, false},
        {"blobs fetched, fractions untrimmed", QLocale::c(), untrimmed, true, false},
        {"column formats and null texts, German", QLocale(QLocale::German, QLocale::Germany),
         german, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLocaleScope locale(c.locale);
        const TFormatSettings savedFormats = TFormatSettings::Current();
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale(c.locale));
        TDbDataSet ds;
        FillEveryFieldKind(ds);
        ds.SetFormatSettings(c.formats);
        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        mgr.FetchBlobs = c.fetchBlobs;
        if (c.columnSettings)
            mgr.ColumnSettings = [](const QString &name) -> std::optional<TGridColumnSettings> {
                if (name == "f" || name == "big")
                    return TGridColumnSettings{std::nullopt, QChar(), "#,##0.00", "-"};
                if (name == "d" || name == "ts")
                    return TGridColumnSettings{std::nullopt, QChar(), "dd mmm yyyy", "(none)"};
                if (name == "s")
                    return TGridColumnSettings{std::nullopt, QChar(), QString(), "(null)"};
                return std::nullopt;
            };
        mgr.SetDataSet(&ds, -1, true);
        ASSERT_EQ(grid.DataRowCount(), 5);

        // The columns that matter for speed take the direct readers; fetched blobs go cell by
        // cell (their hex texts are rare and long).
        for (int col : {1, 2, 3, 4, 5, 6, 7, 8, 13})
            EXPECT_NE(mgr.ColumnTextReader(col), nullptr) << "column " << col;
        EXPECT_EQ(mgr.ColumnTextReader(11) == nullptr, c.fetchBlobs);

        const auto fast = grid.GetSimpleDS(0);
        grid.OnGetColumnReader = nullptr;
        const auto slow = grid.GetSimpleDS(0);
        EXPECT_EQ(Differences(*fast, *slow), QStringList());
        TFormatSettings::SetCurrent(savedFormats);
    }
}

TEST(GridColumnReaderTest, CopyFollowsTheSortAndRecordLimitAndLeavesOtherStatesToThePerCellPath)
{
    TEditableDataSet ds;
    FillEveryFieldKind(ds);
    TDataGrid grid;
    TGridMgr mgr(&grid);
    mgr.ConnectGrid();
    ds.SetIndexFieldNames(QStringLiteral("n DESC"));
    mgr.SetDataSet(&ds, 3, true);
    const auto fast = grid.GetSimpleDS(0);
    ASSERT_EQ(fast->RecordCount(), 3);
    EXPECT_EQ(fast->GetData(13, 0), TOptString(QStringLiteral("5")));
    EXPECT_EQ(fast->GetData(0, 0), TOptString(QStringLiteral("1")));
    grid.OnGetColumnReader = nullptr;
    EXPECT_EQ(Differences(*fast, *grid.GetSimpleDS(0)), QStringList());

    // A data set being edited reads its edit buffer: no direct readers.
    ds.SetRecNo(1);
    ds.Edit();
    EXPECT_EQ(mgr.ColumnTextReader(1), nullptr);
    ds.Cancel();
    EXPECT_NE(mgr.ColumnTextReader(1), nullptr);
    // A grid showing its own cache reads it, whatever the readers say.
    mgr.ConnectGrid();
    grid.CacheData(-1);
    ds.Close();
    const auto cached = grid.GetSimpleDS(0);
    EXPECT_EQ(cached->GetData(13, 0), TOptString(QStringLiteral("5")));
}

} // namespace
