// Record edits keyed by values a client library does not hand over as the server holds them:
// psqlODBC's dates and time stamps, Firebird's NONE bytes. Typed into the grid as a user does;
// the server's own client tells which row changed.
#include "querytab/tabform/TabStatusBar.h"
#include "support/TabServerTest.h"

#include "../support/ServerClient.h"

#include "foundation/strings/TextFiles.h"
#include "output/export/ExportOptions.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

const TestSupport::TTestBackend kKeyBackends[] = {
    {"PgOdbc", Kind::OdbcPg, "TAVRIMOOR_TEST_PG", "ODBC"},
    {"Firebird", Kind::Firebird, "TAVRIMOOR_TEST_FB", "Firebird"},
    {"MariaDb", Kind::Mysql, "TAVRIMOOR_TEST_MYSQL", "MySQL"},
    {"SqliteOdbc", Kind::OdbcSqlite, "", "ODBC"},
};

class RecordEditKeyDb : public TTabServerTest
{
protected:
    RecordEditKeyDb() : TTabServerTest("tvm_rek") {}

    TDataGrid &G() { return tab->ResultsGrid(); }
    // The status pane and the messages shown since `seen` were.
    QString Said(qsizetype seen = 0)
    {
        return TTabStatusBar::PaneCaption(tab->StatusBar->ScriptMessagePanel) + u'\n' +
               dialogs.MessageTexts().mid(seen).join(u'\n');
    }
    void Key(int key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &G();
        QTest::keyClick(target, Qt::Key(key));
        QApplication::processEvents();
    }
    // Types Text over the cell's value with F2, and leaves the record downwards (posting it).
    // False when no editor opened (a result that cannot be modified).
    bool TypeAndPost(int col, int row, const QString &text)
    {
        G().MoveCurrentCell(col, row, true, true);
        G().setFocus();
        QApplication::processEvents();
        Key(Qt::Key_F2);
        if (!G().InplaceEditor() || !G().InplaceEditor()->Visible())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        // Each character as the text of a key event: no key of the test's keyboard carries é.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        Key(Qt::Key_Down);
        return true;
    }
    QString NewTable(const char *prefix, const QString &columns)
    {
        const QString t = DbTest::UniqueName(prefix);
        drops << DbTest::DropTable(B().kind, t);
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (%2)").arg(t, columns));
        return t;
    }
    QStringList Client(const QString &sql)
    {
        return TestSupport::ClientRows(B().kind == Kind::OdbcPg ? Kind::Pg : B().kind, sql,
                                       TestSupport::SqliteTestFile(QDir(dir.path())));
    }
};

// Each key beside a twin that differs only in what psqlODBC drops or stands in for. The twin
// never changes: the edit reaches its own row, or is refused with a message.
TEST_P(RecordEditKeyDb, PsqlOdbcKeysReachTheirOwnRowOrAreRefused)
{
    if (B().kind != Kind::OdbcPg)
        GTEST_SKIP() << "psqlODBC's rewritten values";
    const struct
    {
        const char *type, *edited, *twin;
        const char *refusal; // empty: the edit reaches its row
    } keys[] = {
        {"time", "12:00:00.5", "12:00:00", ""},
        {"timestamp", "2024-01-02 03:04:05.123456", "2024-01-02 03:04:05", ""},
        {"timestamp", "0044-03-15 10:00:00.25 BC", "0044-03-15 10:00:00.25", ""},
        {"date", "0044-03-15 BC", "0044-03-15", "exact values of its key column \"k\""},
        {"date", "infinity", "2024-01-01", "exact values of its key column \"k\""},
        {"timestamp", "infinity", "9999-12-31 23:59:59",
         "its key \"9999-12-31 23:59:59\" is what the driver shows"},
        {"timestamp", "-infinity", "2024-01-01 00:00:00",
         "its key \"9999-01-01 00:00:00 BC\" is what the driver shows"},
        // One wall-clock time of the fall-back hour in Berlin, two instants.
        {"timestamptz", "2024-10-27 00:30:00+00", "2024-10-27 01:30:00+00",
         "exact values of its key column \"k\""},
    };
    Conn().ExecuteDirect(QStringLiteral("set time zone 'Europe/Berlin'"));
    for (const auto &k : keys) {
        SCOPED_TRACE(std::string(k.type) + " " + k.edited);
        const qsizetype seen = dialogs.MessageTexts().size();
        const QString t = NewTable("tvm_rek_pg", QStringLiteral("k %1 primary key, note "
                                                                "varchar(10)")
                                                     .arg(QLatin1String(k.type)));
        Conn().ExecuteDirect(QStringLiteral("insert into %1 values ('%2', 'a'), ('%3', 'b')")
                                 .arg(t, QLatin1String(k.edited), QLatin1String(k.twin)));
        tab->State.ScriptOptions = soEditMode;
        Run(QStringLiteral("select k, note from %1 where note = 'a';").arg(t));
        const bool typed = TypeAndPost(2, 1, QStringLiteral("new"));
        const bool refused = *k.refusal != '\0';
        if (refused) {
            EXPECT_TRUE(Said(seen).contains(QLatin1String(k.refusal))) << Said(seen).toStdString();
            if (typed)
                Key(Qt::Key_Escape);
        } else {
            EXPECT_TRUE(typed);
            EXPECT_FALSE(G().RowEditing()) << Said(seen).toStdString();
        }
        EXPECT_EQ(Client(QStringLiteral("select case when k = '%2' then 'edited ' else 'twin ' "
                                        "end || note from %1 order by 1")
                             .arg(t, QLatin1String(k.edited))),
                  (QStringList{refused ? "edited a" : "edited new", "twin b"}));
    }
}

// NONE keys beside the key whose bytes are their UTF-8 reading (EF BF BD is U+FFFD): typed
// values, a delete and the INSERT script of every NONE column, replayed by isql, keep and
// reach each row's own bytes.
TEST_P(RecordEditKeyDb, FirebirdNoneBytesReachTheirRowAndReplayAsHeld)
{
    if (B().kind != Kind::Firebird)
        GTEST_SKIP() << "Firebird's NONE character set";
    const QString columns = QStringLiteral(
        "k varchar(10) character set none not null primary key, c char(4) character set none, "
        "b blob sub_type text character set none, v integer");
    const QString t = NewTable("tvm_rek_fb", columns);
    const QString copy = NewTable("tvm_rek_fbc", columns);
    // "?" (3F) is what a lost byte would turn into.
    const char *keys[] = {"EFBFBD", "80", "E9", "E9FF", "8C7576726520802FFF", "3F"};
    for (int i = 0; i < int(std::size(keys)); ++i)
        Conn().ExecuteDirect(QStringLiteral("insert into %1 values (x'%2', x'%3', x'%2', %4)")
                                 .arg(t, QLatin1String(keys[i]), QLatin1String(keys[i]).left(8))
                                 .arg(i + 1));
    // The bytes isql shows for each row, in hexadecimal.
    auto rows = [&](const QString &table) {
        QStringList out =
            Client(QStringLiteral("select cast(k as varchar(10) character set octets), "
                                  "cast(c as char(4) character set octets), "
                                  "cast(b as varchar(20) character set octets), v "
                                  "from %1 order by v")
                       .arg(table));
        for (QString &row : out)
            row = row.simplified();
        return out;
    };
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, c, b, v from %1 order by v;").arg(t));
    // Typed text goes to a NONE column as its UTF-8, as isql -ch UTF8 stores the literal.
    ASSERT_TRUE(TypeAndPost(2, 1, QStringLiteral("\u00E9"))) << Said().toStdString();
    for (int row = 2; row <= 4; ++row)
        ASSERT_TRUE(TypeAndPost(4, row, QString::number(100 + row))) << Said().toStdString();
    EXPECT_FALSE(G().RowEditing()) << Said().toStdString();
    G().MoveCurrentCell(4, 2, true, true);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    const QStringList held = rows(t);
    EXPECT_EQ(held, (QStringList{"EFBFBD C3A92020 EFBFBD 1",
                                 "8C7576726520802FFF 8C757672 8C7576726520802FFF 5",
                                 "3F 3F202020 3F 6", "E9 E9202020 E9 103",
                                 "E9FF E9FF2020 E9FF 104"}))
        << Said().toStdString();

    Run(QStringLiteral("select k, c, b, v from %1 order by v;").arg(t));
    TExportOptions o;
    o.CurrentExportFormat = efInsertStmts;
    o.Filename = dir.filePath(QStringLiteral("none.sql"));
    o.InsertTableName = copy;
    o.RequestedEncoding = TEncoding::UTF8WithoutBOM();
    tab->ExportAdvanced(o);
    QFile script(o.Filename);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << Said().toStdString();
    const TestSupport::TClientOutput replay = TestSupport::ClientRunBytes(
        Kind::Firebird, TestSupport::serverText("TAVRIMOOR_TEST_FB"), script.readAll());
    ASSERT_TRUE(replay.Ok) << replay.Text.toStdString();
    EXPECT_EQ(rows(copy), held);
}

// SQLite: a key column without a type holds integers, reals, texts and blobs side by side, and
// 4 equals no '4' there. Each key beside its text twin: the re-read on starting the edit, the
// update and the delete reach the key's own row, and sqlite3 sees exactly that cell (or row)
// change.
TEST_P(RecordEditKeyDb, SqliteUntypedKeysReachTheirOwnRowBesideTheirTextTwins)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "only SQLite has columns without a type";
    const QString t = NewTable("tvm_rek_sq", QStringLiteral("k primary key, v"));
    // The edited keys first (the text '4' among them, beside the integer 4), then the other
    // text twins and a key of its own.
    const QStringList keys{"4",
                           "2.5",
                           "x'41'",
                           "0.30000000000000004",
                           "-9223372036854775808",
                           "1e300",
                           "'4'",
                           "'2.5'",
                           "'A'",
                           "'X''41'''",
                           "7"};
    const int edited = 7;
    for (int i = 0; i < keys.size(); ++i)
        Conn().ExecuteDirect(
            QStringLiteral("insert into %1 values (%2, 'v%3')").arg(t, keys[i]).arg(i + 1));
    // Every row as sqlite3 holds it, in the order they were written.
    auto held = [&] {
        return Client(QStringLiteral("select typeof(k) || ' ' || quote(k) || ' ' || quote(v) "
                                     "from %1 order by rowid")
                          .arg(t));
    };
    QStringList expected = held();
    ASSERT_EQ(expected.size(), keys.size()) << expected.join('\n').toStdString();
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by rowid;").arg(t));
    for (int row = 1; row <= edited; ++row) {
        SCOPED_TRACE(keys[row - 1].toStdString());
        const qsizetype seen = dialogs.MessageTexts().size();
        // Starting the edit reads the row again: its own value, not its twin's.
        G().MoveCurrentCell(2, row, true, true);
        G().setFocus();
        Key(Qt::Key_F2);
        EXPECT_EQ(G().GetCellText(2, row, false), QStringLiteral("v%1").arg(row));
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        ASSERT_TRUE(TypeAndPost(2, row, QStringLiteral("X%1").arg(row)))
            << Said(seen).toStdString();
        EXPECT_FALSE(G().RowEditing()) << Said(seen).toStdString();
        EXPECT_EQ(G().GetCellText(2, row, false), QStringLiteral("X%1").arg(row));
        expected[row - 1].replace(QStringLiteral("'v%1'").arg(row),
                                  QStringLiteral("'X%1'").arg(row));
        EXPECT_EQ(held(), expected) << Said(seen).toStdString();
        if (G().RowEditing())
            Key(Qt::Key_Escape);
    }
    // Every other edited row deleted, from the last up, so the rows above keep their numbers.
    for (int row = edited; row >= 1; row -= 2) {
        SCOPED_TRACE(keys[row - 1].toStdString());
        const qsizetype seen = dialogs.MessageTexts().size();
        G().MoveCurrentCell(1, row, true, true);
        dialogs.AnswerMessage(mrYes);
        tab->DeleteRecordClick();
        expected.removeAt(row - 1);
        EXPECT_EQ(held(), expected) << Said(seen).toStdString();
        EXPECT_EQ(G().DataRowCount(), expected.size());
    }
    // A record added with the key 4 again goes in as the integer, beside the text '4', and is
    // then changed and deleted as its own row.
    const qsizetype seen = dialogs.MessageTexts().size();
    tab->InsertRecordClick();
    ASSERT_TRUE(G().StartEdit(TEditContext::ecUser));
    for (const auto &[col, value] : {std::pair{1, "4"}, std::pair{2, "new"}}) {
        G().GetColInfo(col, citData)->NewEditValue = QLatin1String(value);
        G().GetColInfo(col, citData)->Modified = true;
    }
    tab->AcceptRecordClick();
    EXPECT_FALSE(G().RowEditing()) << Said(seen).toStdString();
    expected << QStringLiteral("integer 4 'new'");
    EXPECT_EQ(held(), expected) << Said(seen).toStdString();
    const int added = G().DataRowCount();
    ASSERT_TRUE(TypeAndPost(2, added, QStringLiteral("X"))) << Said(seen).toStdString();
    expected.last() = QStringLiteral("integer 4 'X'");
    EXPECT_EQ(held(), expected) << Said(seen).toStdString();
    G().MoveCurrentCell(1, added, true, true);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    expected.removeLast();
    EXPECT_EQ(held(), expected) << Said(seen).toStdString();
}

// The Delete button after a click on a cell of an SQLite table whose key has no type: the row
// is asked about and deleted, as after a click on its row header.
TEST_P(RecordEditKeyDb, DeleteAfterACellClickDeletesTheRow)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "only SQLite has columns without a type";
    const QString t = NewTable("tvm_rek_del", QStringLiteral("k primary key, v"));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values ('a', 'x'), (2, 'y'), (3.5, 'z'), "
                                       "(x'41', 'w')")
                            .arg(t));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by rowid;").arg(t));
    ASSERT_NE(G().GridMode(), gmBrowse);
    QApplication::setActiveWindow(tab.get());
    auto held = [&] {
        return Client(QStringLiteral("select quote(k) || ' ' || v from %1 order by rowid").arg(t))
            .join(u',')
            .toStdString();
    };
    struct Case
    {
        int col, clicks;
        const char *left;
    };
    // The key column and the other, clicked once and twice (a second click opens the editor).
    const Case cases[] = {{2, 1, "'a' x,2 y,3.5 z"}, {1, 1, "'a' x,2 y"}, {2, 2, "'a' x"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        const int row = G().DataRowCount();
        const qsizetype seen = dialogs.MessageTexts().size();
        for (int i = 0; i < c.clicks; ++i) {
            QTest::mouseClick(G().viewport(), Qt::LeftButton, {},
                              G().CellRect(c.col, row).center());
            QApplication::processEvents();
        }
        dialogs.AnswerMessage(mrYes);
        tab->DeleteRecSpTBXItem->trigger();
        QApplication::processEvents();
        EXPECT_EQ(held(), c.left) << Said(seen).toStdString();
        EXPECT_TRUE(Said(seen).contains(QStringLiteral("Delete selected Record?")))
            << Said(seen).toStdString();
        EXPECT_EQ(G().DataRowCount(), row - 1);
    }
}

// MariaDB: a FLOAT key is held as a single, shown by its shortest digits; the edit reaches
// the row the digits name beside its neighbouring singles, and a delete likewise.
TEST_P(RecordEditKeyDb, MariaDbFloatKeysReachTheirOwnRow)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "MariaDB's FLOAT";
    const QString t = NewTable("tvm_rek_my", QStringLiteral("k float primary key, v int"));
    Conn().ExecuteDirect(QStringLiteral("insert into %1 values (0.10000001, 1), (1.0000001, 2), "
                                        "(0.1, 3), (1, 4), (3.4028234e38, 5)")
                             .arg(t));
    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select k, v from %1 order by v;").arg(t));
    for (int row : {1, 2, 5}) {
        const qsizetype seen = dialogs.MessageTexts().size();
        ASSERT_TRUE(TypeAndPost(2, row, QString::number(10 * row))) << Said(seen).toStdString();
        EXPECT_FALSE(G().RowEditing()) << row << ": " << Said(seen).toStdString();
        if (G().RowEditing())
            Key(Qt::Key_Escape);
    }
    G().MoveCurrentCell(1, 2, true, true);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    EXPECT_EQ(Client(QStringLiteral("select v from %1 order by v").arg(t)),
              (QStringList{"3", "4", "10", "50"}))
        << Said().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordEditKeyDb, testing::ValuesIn(kKeyBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
