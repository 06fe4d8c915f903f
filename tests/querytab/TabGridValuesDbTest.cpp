// Dates, times and numbers of a PostgreSQL result in the tab's grid under the program's
// default formats (the locale's): what a cell shows, and what the user types into its editor
// reaching the server unchanged. Run under the caller's locale and again under de_DE.
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"
#include "support/TabServerTest.h"

#include "platform/db/DbQuery.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// Every test works on one row holding a column of each date, time and number type. SetUp creates
// it, Open selects it into the tab's grid, and the tests either read cell texts or drive the
// in-place editor through OpenEditor and Type. What was stored is then judged by ServerText, which
// asks the server and not the grid. The order of the select list in Open fixes the column numbers
// the tests use: ts is 2, tstz 3, t 4, n 5, f 6 and d 7.
class TabGridValues : public TTabServerTest
{
protected:
    TabGridValues() : TTabServerTest("tvm_vals") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so this one
        // has to check before it goes on.
        if (Stopped())
            return;
        if (B().kind != Kind::Pg)
            GTEST_SKIP() << "time zones and microseconds of every type: PostgreSQL";
        // The options left empty, as at a first start: the locale's formats.
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale());
        cm.SetDefaultFormats(QString(), QString());
        table = DbTest::UniqueName("tvm_vals");
        // Listed for dropping before it is created, so a failing insert below cannot leave the
        // table off the list.
        drops << DbTest::DropTable(B().kind, table);
        Conn().ExecuteDirect(
            QStringLiteral("create table %1 (id integer primary key, ts timestamp(6), "
                           "tstz timestamptz(6), t time(6), n numeric(10,4), f float8, "
                           "d date)")
                .arg(table));
        // The values expose losses: .999999 would carry into 2000 if rounded, 1234.5678 uses all
        // four decimals, and 1850 cannot be told from a two-digit year. The tstz minutes stay at
        // 30 only in time zones a whole number of hours from UTC, which the ":30:00" case below
        // relies on.
        Conn().ExecuteDirect(
            QStringLiteral("insert into %1 values (1, '1999-12-31 23:59:59.999999', "
                           "'2024-06-01 06:30:00+00', '13:02:03.123456', 1234.5678, 1234.5, "
                           "'1850-03-01')")
                .arg(table));
    }
    void TearDown() override
    {
        // The current formats are static state, so they are set again for whatever test runs next.
        // TearDown also runs when SetUp has skipped.
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale());
        TTabServerTest::TearDown();
    }

    // The server's own text of a column of row 1.
    QString ServerText(const QString &column)
    {
        TDbQuery q(&Conn());
        // The cast makes the server write the text, so no client-side format can hide a changed
        // value.
        q.SetSQL(QStringLiteral("select %1::text from %2 where id = 1").arg(column, table));
        q.Open();
        return q.Fields(0)->AsString();
    }
    void Open()
    {
        // Set before the script runs; the tests then expect the grid in gmEditInsert.
        tab->State.ScriptOptions = soEditMode;
        Run(QStringLiteral("select id, ts, tstz, t, n, f, d from %1 order by id;").arg(table));
    }
    // Opens a cell's editor as the user does; the text it opens with.
    QString OpenEditor(int Col)
    {
        TDataGrid &g = tab->ResultsGrid();
        g.SetCol(Col);
        g.SetRow(1);
        g.SetEditorMode(true);
        g.EnterEditorMode();
        // Without an editor the result is an empty string, which fails the callers' check for the
        // expected text.
        return g.InplaceEditor() ? g.InplaceEditor()->Text() : QString();
    }
    // Types into a cell's editor as the user does, then accepts the record.
    void Type(int Col, const QString &Text)
    {
        TDataGrid &g = tab->ResultsGrid();
        OpenEditor(Col);
        // A failed assertion leaves only Type; the calling test carries on with its own checks.
        ASSERT_NE(g.InplaceEditor(), nullptr);
        // With everything selected, the first key replaces the old text instead of adding to it.
        g.InplaceEditor()->selectAll();
        QTest::keyClicks(g.InplaceEditor(), Text);
        // The editor's text has to be in the grid before the record is accepted.
        g.StoreEditorText();
        tab->AcceptRecordClick();
    }

    QString table;
};

const QString kZone = QStringLiteral("[A-Za-z]{2,}$"); // "UTC", "CET" at the end

TEST_P(TabGridValues, CellsShowWholeValuesInOneConvention)
{
    if (Stopped())
        return;
    Open();
    TDataGrid &g = tab->ResultsGrid();
    ASSERT_EQ(g.GridMode(), gmEditInsert);
    const QString ts = g.GetCellText(2, 1, false);
    const QString t = g.GetCellText(4, 1, false);
    const QString n = g.GetCellText(5, 1, false);
    const QString f = g.GetCellText(6, 1, false);
    const QString d = g.GetCellText(7, 1, false);
    // The stored fractions, four-digit years, no carry into 2000, no zone on zone-less types.
    EXPECT_TRUE(ts.contains(QStringLiteral("1999")) && ts.contains(QStringLiteral(".999999")))
        << ts.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(".123456"))) << t.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("1850"))) << d.toStdString();
    EXPECT_FALSE(ts.contains(QRegularExpression(kZone))) << ts.toStdString();
    EXPECT_FALSE(t.contains(QRegularExpression(kZone))) << t.toStdString();
    // Exact decimals and floats share the locale's decimal separator.
    const QString point = QLocale().decimalPoint();
    // No grouping either: under de_DE this is 1234,5678 and not 1.234,5678.
    EXPECT_EQ(n, QStringLiteral("1234") + point + QStringLiteral("5678"));
    EXPECT_EQ(f, QStringLiteral("1234") + point + QStringLiteral("5"));
    const QString shots = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    // The locale in the file name keeps the pictures of the two runs apart.
    if (!shots.isEmpty())
        tab->grab().save(shots + QStringLiteral("/grid-values-") + QLocale().name() + ".png");
    // Exact texts are compared only where the locale is known. Seconds keep a point before the
    // fraction, though decimals take a comma.
    if (QLocale().name() == QLatin1String("de_DE")) {
        EXPECT_EQ(ts, QStringLiteral("31.12.1999 23:59:59.999999"));
        EXPECT_EQ(t, QStringLiteral("13:02:03.123456"));
        EXPECT_EQ(d, QStringLiteral("01.03.1850"));
    }
}

TEST_P(TabGridValues, TypedValuesReachTheServerWhole)
{
    if (Stopped())
        return;
    Open();
    TDataGrid &g = tab->ResultsGrid();
    ASSERT_EQ(g.GridMode(), gmEditInsert);
    const QString point = QLocale().decimalPoint();
    // Dates and times are typed in ISO form whatever the locale, but the number takes the locale's
    // separator: 3,75 under de_DE is stored as 3.7500, filled up to the column's four decimals.
    const struct
    {
        const char *column;
        int col;
        QString typed, stored;
    } typedCases[] = {
        {"ts", 2, QStringLiteral("2024-02-29 13:45:06.123456"),
         QStringLiteral("2024-02-29 13:45:06.123456")},
        {"t", 4, QStringLiteral("13:02:03.654321"), QStringLiteral("13:02:03.654321")},
        {"n", 5, QStringLiteral("3") + point + QStringLiteral("75"), QStringLiteral("3.7500")},
    };
    for (const auto &c : typedCases) {
        SCOPED_TRACE(c.typed.toStdString());
        Type(c.col, c.typed);
        EXPECT_FALSE(g.RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(ServerText(QLatin1String(c.column)), c.stored);
    }
    // The text a cell's editor opens with, only the minutes changed, reads back, fraction
    // and all.
    const struct
    {
        // These cases build on the loop above, which left ts at 13:45:06 and t at 13:02:03; tstz
        // is still as inserted. The patterns leave out the hour, so they match in 12-hour and
        // 24-hour formats.
        const char *column;
        int col;
        const char *from, *to;
    } ownCases[] = {
        {"ts", 2, ":45:06", ":46:06"},
        {"tstz", 3, ":30:00", ":31:00"},
        {"t", 4, ":02:03", ":05:03"},
    };
    for (const auto &c : ownCases) {
        const QString shown = OpenEditor(c.col);
        SCOPED_TRACE(shown.toStdString());
        ASSERT_TRUE(shown.contains(QLatin1String(c.from)));
        // The same replacement on the server's earlier text gives the expected value, so a lost
        // fraction or shifted hour fails too: 13:45:06.123456 must become 13:46:06.123456.
        const QString before = ServerText(QLatin1String(c.column));
        Type(c.col, QString(shown).replace(QLatin1String(c.from), QLatin1String(c.to)));
        EXPECT_FALSE(g.RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(ServerText(QLatin1String(c.column)),
                  QString(before).replace(QLatin1String(c.from), QLatin1String(c.to)));
    }
}

TEST_P(TabGridValues, AnInvalidDateIsRefusedWithTheServersMessage)
{
    if (Stopped())
        return;
    Open();
    TDataGrid &g = tab->ResultsGrid();
    const QString before = ServerText(QStringLiteral("ts"));
    // The answer is prepared first because the message appears while Type is still running.
    dialogs.AnswerMessage(mrOk);
    Type(2, QStringLiteral("31/31/31 xx"));
    // A refused record stays in editing until it is cancelled below.
    EXPECT_TRUE(g.RowEditing());
    const QString message = dialogs.MessageTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't update record:\r\n")))
        << message.toStdString();
    // The server quotes the text it could not read, which shows that the typed characters arrived
    // unchanged.
    EXPECT_TRUE(message.contains(QStringLiteral("31/31/31 xx"))) << message.toStdString();
    tab->CancelRecordEditingClick();
    EXPECT_EQ(ServerText(QStringLiteral("ts")), before);
}

// The backend's name becomes part of the test name, so it must be unique and made of letters,
// digits and underscores. Backends other than PostgreSQL end as skipped.
INSTANTIATE_TEST_SUITE_P(Servers, TabGridValues, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TestSupport::TTestBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
