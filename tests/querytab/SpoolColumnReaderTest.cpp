// The spool writers read a browsed result's columns straight from its row store: the lines
// they lay out must equal the per-cell path's for every field kind, null, value only the
// server's exact text holds, multi-byte and stray-byte text, column settings and locale.
#include "querytab/runner/GridSpoolSource.h"
#include "querytab/spool/TabSpool.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "support/EveryFieldKind.h"
#include "support/LocaleScope.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The same result read cell by cell only, as the writers read every result before.
struct TPerCellSource : ISpoolDataSource
{
    explicit TPerCellSource(ISpoolDataSource &s) : source(s) {}
    bool IsOpen() const override { return source.IsOpen(); }
    int FieldCount() const override { return source.FieldCount(); }
    QString FieldName(int f) const override { return source.FieldName(f); }
    bool IsNumericField(int f) const override { return source.IsNumericField(f); }
    int RecordCount() const override { return source.RecordCount(); }
    bool MoveTo(int r) override { return source.MoveTo(r); }
    QString FieldText(int f, bool withSettings) const override
    {
        return source.FieldText(f, withSettings);
    }
    ISpoolDataSource &source;
};

// Every field kind, and rows of what the spool writes in its own way: a float's shortest
// digits, the bytes a session passed through unconverted (kept as they came), wide characters.
void Fill(TDbDataSet &ds)
{
    FillEveryFieldKind(ds);
    const QString stray = QStringLiteral("stray ") + QChar(0xDC80) + QChar(0xDCFF);
    ds.AppendRecord({-1, qlonglong(-9), -0.0, "-0.000100", stray, "😀 wide", true, QDate(2026, 3, 15),
                     QTime(1, 2, 3), "2024-01-02 03:04:05", QByteArray("b"), QByteArray("c"),
                     QVariant(), 6});
    ds.AppendRecord({7, qlonglong(8), 1e-4, "2", "Zoë", "", false, QVariant(), QVariant(),
                     QVariant(), QVariant(), QVariant(), QVariant(), 7});
}

TEST(SpoolColumnReaderTest, LinesEqualThePerCellPath)
{
    struct Case
    {
        const char *what;
        QLocale locale;
        bool columnSettings;
        bool fetchBlobs;
        bool noSeparators;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {"C locale", QLocale::c(), false, false, false},
        {"German locale", german, false, false, false},
        {"column formats and null texts, German", german, true, false, false},
        {"column formats, blobs fetched, no separators", QLocale::c(), true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLocaleScope locale(c.locale);
        TDbDataSet ds;
        Fill(ds);
        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        mgr.FetchBlobs = c.fetchBlobs;
        if (c.columnSettings)
            mgr.ColumnSettings = [](const QString &name) -> std::optional<TGridColumnSettings> {
                if (name == "f" || name == "big" || name == "i")
                    return TGridColumnSettings{std::nullopt, QChar(), "#,##0.00", "-"};
                if (name == "d" || name == "ts")
                    return TGridColumnSettings{std::nullopt, QChar(), "dd mmm yyyy", "(none)"};
                if (name == "s")
                    return TGridColumnSettings{std::nullopt, QChar(), QString(), "(null)"};
                return std::nullopt;
            };
        mgr.SetDataSet(&ds, -1, true);
        TGridSpoolSource source(mgr, ds);
        TTabSpool spool;
        spool.NoSeparators = c.noSeparators;

        // The columns that matter for speed are read straight from the store.
        for (int f : {0, 1, 2, 3, 4, 5})
            EXPECT_NE(source.ColumnReader(f, false), nullptr) << "field " << f;

        TPerCellSource perCell(source);
        const QStringList slow = spool.DataSetLines(perCell, true);
        ASSERT_EQ(slow.size(), 10); // heading, dashes, seven rows, the closing blank line
        EXPECT_EQ(spool.DataSetLines(source, true).join(u'\n').toStdString(),
                  slow.join(u'\n').toStdString());
    }
}

} // namespace
