// The spool writers read a browsed result's columns straight from its row store: the lines
// they lay out must equal the per-cell path's for every field kind, null, value only the
// server's exact text holds, multi-byte and stray-byte text, column settings and locale.
#include "querytab/runner/GridSpoolSource.h"
#include "querytab/spool/TabSpool.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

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

void Fill(TDbDataSet &ds)
{
    ds.SetupColumns({{"i", ftInteger},
                     {"big", ftLargeint},
                     {"f", ftFloat},
                     {"dec", ftFMTBcd},
                     {"s", ftWideString},
                     {"memo", ftWideMemo},
                     {"flag", ftBoolean},
                     {"d", ftDate},
                     {"ts", ftDateTime},
                     {"blob", ftBlob}});
    const QDate day(2026, 3, 15);
    // A byte the session passed through unconverted is kept as it came.
    const QString stray = QStringLiteral("stray ") + QChar(0xDC80) + QChar(0xDCFF);
    ds.AppendRecord({-7, qlonglong(9007199254740993LL), 1234.5, "12345678901234567890.123456",
                     "Grüße", "line 1\r\nline 2", true, day, QDateTime(day, QTime(0, 0, 1)),
                     QByteArray("\x01\xff", 2)});
    ds.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant(), QVariant(), QVariant()});
    ds.AppendRecord({0, qlonglong(-1), -0.0, "-0.5", "", "", false, day,
                     "2024-01-02 03:04:05.123456", QByteArray()});
    ds.AppendRecord({2147483647, qlonglong(0), 1e-4, "0", "😀 wide", "x", true, "0044-03-15 BC",
                     "infinity", QByteArray("z")});
    ds.AppendRecord({1, qlonglong(2), -2.5e-7, "1", stray, "-", false, day.addDays(400),
                     QDateTime(QDate(1899, 12, 30), QTime(12, 0)), QByteArray("blob")});
}

struct TLocaleScope
{
    explicit TLocaleScope(const QLocale &l) : saved(QLocale()), formats(TFormatSettings::Current())
    {
        QLocale::setDefault(l);
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale(l));
    }
    ~TLocaleScope()
    {
        QLocale::setDefault(saved);
        TFormatSettings::SetCurrent(formats);
    }
    QLocale saved;
    TFormatSettings formats;
};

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
        ASSERT_EQ(slow.size(), 8); // heading, dashes, five rows, the closing blank line
        EXPECT_EQ(spool.DataSetLines(source, true).join(u'\n').toStdString(),
                  slow.join(u'\n').toStdString());
    }
}

} // namespace
