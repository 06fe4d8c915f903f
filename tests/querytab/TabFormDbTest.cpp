// A query tab running whole scripts against each test server (TAVRIMOOR_TEST_PG, _MYSQL, _FB)
// and SQLite through ODBC: logged in through a saved login, offscreen, with the dialogs
// answered by the test. The log and the spool file are compared line by line.
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"
#include "support/FakeTabInfo.h"
#include "support/TabServerTest.h"

#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"
#include "querytab/rundialogs/BindEditorExForm.h"
#include "querytab/variables/BindObj.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QToolBar>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "../platform/FreezableRelay.h"

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

using TBackend = TestSupport::TTestBackend;

// Log lines without their timings, which differ from run to run.
QStringList WithoutTimings(const QStringList &lines)
{
    static const QRegularExpression timing(
        QStringLiteral("  \\((\\d+ms|Run: \\d+ms Fetch: \\d+ms)\\)$|in [0-9.:]+s?\\.$"));
    QStringList out;
    for (QString line : lines)
        out << line.replace(timing, QStringLiteral("<t>"));
    return out;
}

class TabFormDb : public TTabServerTest
{
protected:
    TabFormDb() : TTabServerTest("tvm_tab") {}

    QStringList Log() const { return WithoutTimings(tab->LogLines().Lines()); }
    // Runs statement as a script, stops it the given time after the run began (as the Stop
    // button does) and waits up to a minute for the run to end.
    void RunAndStopAfter(const QString &statement, int ms)
    {
        tab->Editor().SetText(statement + ";\r\n");
        tab->State.ScriptRunType = rtScript;
        tab->RunQuery();
        QElapsedTimer t;
        t.start();
        while (!tab->isBusy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        tab->SQLBreak();
        QElapsedTimer stop;
        stop.start();
        while (tab->isBusy() && stop.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

} // namespace

TEST_P(TabFormDb, ScriptWithCommandsQueriesProceduresAndSpool)
{
    const Kind kind = B().kind;
    const bool procedures = kind != Kind::OdbcSqlite;
    const QString table = DbTest::UniqueName("tvm_e2e");
    drops << DbTest::DropTable(kind, table);
    const QString fn = DbTest::UniqueName("tvm_add"), proc = DbTest::UniqueName("tvm_proc");
    if (procedures) {
        const DbTest::ProcedureSql sql = DbTest::Procedures(kind, fn, proc);
        drops << sql.Drops;
        for (const QString &create : sql.Create)
            DbTest::Ddl(*cm.ZConn(), create);
    }
    const QString spool = dir.filePath("out.lst");

    QStringList script = {
        "DEFINE tbl = " + table + ";",
        "ACCEPT who PROMPT 'Name?' DEFAULT bob;",
        "COLUMN name HEADING Who;",
        "SET FEEDBACK ON;",
        "SET HEADING ON;",
        "SPOOL '" + spool + "';",
        "create table &tbl (id integer, name varchar(20));",
        "insert into &tbl values (1, '&who');",
        "select id, name from &tbl order by id;",
        "WHENEVER SQLERROR CONTINUE;",
        "select id from tvm_no_such_table;",
        "WHENEVER SQLERROR EXIT;",
    };
    if (procedures) {
        // Firebird returns its outputs after the inputs; the others have b in-out.
        script << "VARIABLE s NUMBER;"
               << "VARIABLE b NUMBER = 5;"
               << "VARIABLE c VARCHAR2(20);"
               << "EXEC :s := " + fn + "(2, 3);"
               << (kind == Kind::Firebird ? "EXEC " + proc + "(4, 5, :b, :c);"
                                          : "EXEC " + proc + "(4, :b, :c);")
               << "PRINT s;"
               << "PRINT b;"
               << "PRINT c;";
    }
    script << "SPOOL OFF;";
    const int statements = int(script.size());
    // Firebird refuses a metadata change that meets another test's at commit; the server's
    // own client would fail the same way, so the run is tried again from the start.
    int runs = 0;
    do {
        ++runs;
        if (runs > 1)
            tab->ClearLog();
        dialogs.AnswerInput(QStringLiteral("Zoë"));
        Run(script.join("\r\n") + "\r\n");
    } while (kind == Kind::Firebird && runs < 5 &&
             tab->LogLines().Lines().join("\n").contains("update conflicts with concurrent update"));

    EXPECT_EQ(dialogs.Inputs().size(), runs);
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(
        log.contains(QStringLiteral("Ran 9 of %1. Query returned 1 records<t>").arg(statements)))
        << log.join("\n").toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Ran 8 of %1. Statement affected 1 records<t>").arg(statements)))
        << log.join("\n").toStdString();
    // The failing statement reads as a failure, and the run goes on past it.
    const int error = log.indexOf(QRegularExpression("^Error: .+"));
    ASSERT_GE(error, 0) << log.join("\n").toStdString();
    EXPECT_EQ(log.at(error + 1),
              QStringLiteral("Ran 11 of %1. Statement failed<t>").arg(statements));
    EXPECT_EQ(
        log.at(log.size() - 2),
        QStringLiteral("Done, ran %1 of %2 statements <t>").arg(statements - 1).arg(statements));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();

    // The spool file: the commands' feedback, the rows under the field names, the error line
    // of the failed statement, then the procedure calls and the printed bind variables.
    const QStringList lines = LoadTextFile(spool).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    QStringList body = lines.mid(1);
    while (!body.isEmpty() && body.last().isEmpty())
        body.removeLast();
    QStringList expected = {
        "",         "Statement affected 0 records",
        "",         "Statement affected 1 records",
        "",         kind == Kind::Firebird ? "ID NAME " : "id name ",
        "-- ---- ", " 1 Zoë  ",
        "",         "Query returned 1 records",
        "",
    };
    const int errorLine = body.indexOf(QRegularExpression("^Error: .+"));
    ASSERT_GE(errorLine, 0) << body.join("\n").toStdString();
    expected << body.at(errorLine);
    if (procedures) {
        expected << ""
                 << "Sproc run"
                 << ""
                 << "Sproc run"
                 << "";
        expected << ""
                 << "s number = 5"
                 << ""
                 << "b number = 9"
                 << ""
                 << "c varchar2(20) = x4";
    }
    EXPECT_EQ(body.join("\n").toStdString(), expected.join("\n").toStdString());

    // The COLUMN setting outlives the run: the grid shows the column under its heading.
    Run("select id, name from " + table + ";");
    EXPECT_EQ(tab->GridManager.GetHeading(1).toLower(), QStringLiteral("id"));
    EXPECT_EQ(tab->GridManager.GetHeading(2), QStringLiteral("Who"));
}

TEST_P(TabFormDb, SpoolInEachEncodingAndHostCommands)
{
    struct Case
    {
        const char *set;     // SET ENCODING value, empty for none
        const char *decoder; // how the file reads back
        QByteArray bom;
    };
    const Case cases[] = {
        {"", "UTF-8", "\xEF\xBB\xBF"},        {"UTF-8", "UTF-8", ""},
        {"UTF-16LE", "UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "UTF-16BE", "\xFE\xFF"},
        {"ANSI", "windows-1252", ""},
    };
    const QString select = DbTest::Select(B().kind, "'Zoë' AS name");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        const QString file = dir.filePath(QStringLiteral("enc-%1.lst").arg(++n));
        const QString marker = dir.filePath(QStringLiteral("host-%1").arg(n));
        QString script = *c.set ? QStringLiteral("SET ENCODING %1;\r\n").arg(c.set) : QString();
        script += "SPOOL '" + file + "';\r\n" + select + ";\r\nSPOOL OFF;\r\n" +
                  "HOST echo spooled > '" + marker + "';\r\n";
        Run(script);
        EXPECT_TRUE(dialogs.Messages().isEmpty())
            << dialogs.MessageTexts().join("\n").toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(c.bom)) << bytes.left(4).toHex().toStdString();
        if (c.bom.isEmpty())
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        QStringDecoder decode(c.decoder);
        const QStringList lines = QString(decode(bytes.mid(c.bom.size()))).split("\r\n");
        EXPECT_FALSE(decode.hasError());
        EXPECT_TRUE(lines.contains(QStringLiteral("Zoë  "))) << lines.join("|").toStdString();
        // HOST starts the shell and does not wait for it.
        EXPECT_TRUE(DbTest::WaitUntil([&] { return QFile::exists(marker); }, 60000));
    }
}

TEST_P(TabFormDb, StopEndsALongStatementOnTheServer)
{
    // Give the statement time to reach the server, then stop it.
    RunAndStopAfter(DbTest::LongStatement(B().kind), 500);
    ASSERT_FALSE(tab->isBusy());
    const QStringList log = tab->LogLines().Lines();
    EXPECT_TRUE(log.contains(QStringLiteral("User Canceled script.")))
        << log.join("\n").toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    // The connection is usable at once.
    Run(DbTest::Select(B().kind, "1") + ";");
    const QString after = tab->LogLines().Lines().join("\n");
    EXPECT_TRUE(after.contains("Query returned 1 records")) << after.toStdString();
}

// The run reads each statement from the editor when it comes to it: options applied while it
// runs (the Options dialog's OK, a theme chosen) leave the editor read-only until the run ends,
// whatever the read-only files rule, so that a key typed meanwhile changes no statement.
TEST_P(TabFormDb, OptionsAppliedDuringARunKeepTheScriptAsItBegan)
{
    const QString sleep = B().kind == Kind::Pg      ? "select pg_sleep(1)"
                          : B().kind == Kind::Mysql ? "select sleep(1)"
                                                    : QString();
    if (sleep.isEmpty())
        GTEST_SKIP() << "no statement that waits on this server";
    const QString table = DbTest::UniqueName("tvm_tfro");
    drops << DbTest::DropTable(B().kind, table);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (v varchar(20))").arg(table));
    const QString script =
        QStringLiteral("%1;\ninsert into %2 values ('first');\n").arg(sleep, table);
    for (const char *rule : {"0", "1"}) {
        SCOPED_TRACE(rule);
        GetOptionHandler()->SetOption("ReadOnlyFileHandling", rule);
        Start(script);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(tab->isBusy());
        tab->PullOptions(false);
        tab->Editor().setFocus();
        tab->Editor().SetCaretXY({1, 2});
        QTest::keyClicks(&tab->Editor(), "xx");
        QApplication::clipboard()->setText(QStringLiteral("yy"));
        QTest::keyClick(&tab->Editor(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&tab->Editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&tab->Editor(), Qt::Key_Delete);
        WaitForEnd();
        EXPECT_EQ(tab->Editor().Text(), script);
        EXPECT_EQ(DbTest::FirstColumn(Conn(), QStringLiteral("select v from %1").arg(table)),
                  QStringList{"first"})
            << tab->LogLines().Lines().join("\n").toStdString();
        EXPECT_FALSE(tab->Editor().ReadOnly());
        Conn().ExecuteDirect(QStringLiteral("delete from %1").arg(table));
    }
}

// Stop while a large result is being walked: the run reports the rows walked so far, as a
// stopped walk, not a failed statement.
TEST_P(TabFormDb, StopDuringTheFetchKeepsTheRowsWalked)
{
    // Long enough for rows to arrive, far too short for the hundred million.
    RunAndStopAfter(DbTest::HugeResult(B().kind), 1500);
    ASSERT_FALSE(tab->isBusy());
    const QString log = tab->LogLines().Lines().join("\n");
    static const QRegularExpression walked(QStringLiteral("Query returned (\\d+) records"));
    const QRegularExpressionMatch m = walked.match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    EXPECT_GT(m.captured(1).toLongLong(), 0) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Statement failed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("cancelled."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("User Canceled script."))) << log.toStdString();
    // The connection is usable at once.
    Run(DbTest::Select(B().kind, "1") + ";");
    const QString after = tab->LogLines().Lines().join("\n");
    EXPECT_TRUE(after.contains("Query returned 1 records")) << after.toStdString();
}

// Stop of an INSERT ... SELECT inside a transaction, which MariaDB and Firebird take longer
// to undo than the stop's grace time: the server is still at work on the statement, so only the
// statement ends; the session, its transaction and the row inserted before stay (the server's
// own client sees the session and nothing committed), and nothing is reported lost.
TEST_P(TabFormDb, StopOfALongRollbackKeepsTheTransaction)
{
    const bool fb = B().kind == Kind::Firebird;
    if (B().kind != Kind::Mysql && !fb)
        GTEST_SKIP() << "PostgreSQL and SQLite end a stopped statement at once";
    const QString table = DbTest::UniqueName("tvm_stopt");
    drops << DbTest::DropTable(B().kind, table);
    Run(QStringLiteral("create table %1 (id bigint);\r\n%2start transaction;\r\n"
                       "insert into %1 values (7);\r\n")
            .arg(table, fb ? QStringLiteral("commit;\r\n") : QString()));
    ASSERT_TRUE(Conn().InTransaction());
    TDbQuery session(&Conn());
    session.SetSQL(fb ? QStringLiteral("select current_connection from rdb$database")
                      : QStringLiteral("select connection_id()"));
    session.Open();
    const QString sessionId = session.Fields(0)->AsString();
    session.Close();
    Conn().SetAbortGraceMs(300);
    QElapsedTimer t;
    t.start();
    RunAndStopAfter((fb ? QStringLiteral("insert into %1 select 1 from rdb$types a, rdb$types b, "
                                         "rdb$types c")
                        : QStringLiteral("insert into %1 select seq from seq_1_to_300000000"))
                        .arg(table),
                    2500);
    EXPECT_GT(t.elapsed(), 2500 + 2 * 300) << "the undo was too quick to show anything";
    ASSERT_FALSE(tab->isBusy());
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    ASSERT_TRUE(cm.Connected());
    EXPECT_TRUE(Conn().InTransaction());
    const QStringList seen = TestSupport::ClientRows(
        B().kind,
        (fb ? QStringLiteral("select count(*) from mon$attachments where mon$attachment_id = %1 "
                             "union all select count(*) from %2")
            : QStringLiteral("select count(*) from information_schema.processlist where id = %1 "
                             "union all select count(*) from %2"))
            .arg(sessionId, table),
        QString());
    EXPECT_EQ(seen, (QStringList{"1", "0"})) << "the session, and nothing committed";
    TDbQuery state(&Conn());
    state.SetSQL((fb ? QStringLiteral("select 1, count(*), sum(iif(id = 7, 1, 0)) from %1")
                     : QStringLiteral("select @@in_transaction, count(*), sum(id = 7) from %1"))
                     .arg(table));
    state.Open();
    EXPECT_EQ(state.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(state.Fields(1)->AsInteger(), 1); // the stopped statement undone, row 7 kept
    EXPECT_EQ(state.Fields(2)->AsInteger(), 1);
    state.Close();
    Run(QStringLiteral("rollback;"));
    // Rolled back with the transaction: row 7 was never committed.
    TDbQuery after(&Conn());
    after.SetSQL(QStringLiteral("select count(*) from %1").arg(table));
    after.Open();
    EXPECT_EQ(after.Fields(0)->AsInteger(), 0);
}

// SQLite rolls the whole transaction back when a statement in it is interrupted: the program
// follows, so that no Commit is offered for a transaction that is gone and the next
// statements are committed again as they run.
TEST_P(TabFormDb, StopThatSqliteAnswersWithARollbackEndsTheTransaction)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the other servers keep the transaction";
    const QString table = DbTest::UniqueName("tvm_stops");
    drops << DbTest::DropTable(B().kind, table);
    Run(QStringLiteral("create table %1 (id bigint);\r\nstart transaction;\r\n"
                       "insert into %1 values (7);\r\n")
            .arg(table));
    ASSERT_TRUE(Conn().InTransaction());
    RunAndStopAfter(QStringLiteral("insert into %1 with recursive c(x) as (select 1 union all "
                                   "select x + 1 from c where x < 300000000) select x from c")
                        .arg(table),
                    1500);
    ASSERT_FALSE(tab->isBusy());
    ASSERT_TRUE(cm.Connected());
    EXPECT_FALSE(Conn().InTransaction());
    EXPECT_FALSE(Conn().TransactionOpenOnServer());
    Run(QStringLiteral("insert into %1 values (8);\r\n").arg(table));
    EXPECT_FALSE(Conn().InTransaction());
    EXPECT_FALSE(Conn().TransactionOpenOnServer()) << "row 8 waits for a commit no one offers";
    TDbQuery rows(&Conn());
    rows.SetSQL(QStringLiteral("select count(*), sum(id = 8) from %1").arg(table));
    rows.Open();
    EXPECT_EQ(rows.Fields(0)->AsInteger(), 1); // row 7 went with SQLite's rollback
    EXPECT_EQ(rows.Fields(1)->AsInteger(), 1);
}

// A stop whose end never reaches the program: the server is frozen (answers nothing, not even
// a new connection), or the link stalled (what the server sends over the session's connection
// no longer arrives, new connections are served: the server obeys the stop, its answer is
// lost). Either way the link is cut within the grace time and one question to the server, and
// the user is told that the session and its transaction were lost.
TEST_P(TabFormDb, StopWhoseEndNeverArrivesTellsTheLostTransaction)
{
    const Kind kind = B().kind;
    if (kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite has no link to lose";
    const int graceMs = 300;
    const struct
    {
        const char *name;
        bool newConnectionsToo;
    } links[] = {{"frozen server", true}, {"stalled link", false}};
    const TDbConnectionProperties direct = Conn().Properties();
    for (const auto &link : links) {
        // A frozen Firebird is asked only after its question's own connect times out: the
        // other servers show that case.
        if (link.newConnectionsToo && kind == Kind::Firebird)
            continue;
        SCOPED_TRACE(link.name);
        TDbConnectionProperties viaRelay = Conn().Properties();
        TFreezableRelay relay(viaRelay.HostName, viaRelay.Port);
        ASSERT_NE(relay.Port(), 0);
        viaRelay.HostName = QStringLiteral("127.0.0.1");
        viaRelay.Port = relay.Port();
        Conn().SetProperties(viaRelay);
        Conn().Reconnect();
        Conn().SetAbortGraceMs(graceMs);
        const QString table = DbTest::UniqueName("tvm_frozen");
        drops << DbTest::DropTable(kind, table);
        Run(QStringLiteral("create table %1 (id bigint);\r\n").arg(table));
        Run(QStringLiteral("start transaction;\r\ninsert into %1 values (7);\r\n").arg(table));
        ASSERT_TRUE(Conn().InTransaction());
        const qint64 sentBefore = relay.BytesToServer();
        // (MariaDB's SLEEP ends quietly when stopped: its answer is an ordinary result.)
        Start((kind == Kind::Mysql      ? QStringLiteral("select sleep(20)")
               : kind == Kind::Firebird ? DbTest::LongStatement(kind)
                                        : QStringLiteral("select pg_sleep(20)")) +
              QStringLiteral(";\r\n"));
        QElapsedTimer t;
        t.start();
        while (relay.BytesToServer() == sentBefore && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(200); // the statement is at work on the server
        relay.Freeze(link.newConnectionsToo, link.newConnectionsToo);
        const qsizetype toldBefore = dialogs.MessageTexts().size();
        tab->SQLBreak();
        QElapsedTimer stopped;
        stopped.start();
        // The grace time, one question and a busy machine's slack; the server keeps an idle
        // session for hours.
        while (tab->isBusy() && stopped.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool ended = !tab->isBusy();
        relay.Thaw();
        WaitForEnd();
        EXPECT_TRUE(ended) << "Stop still waits after " << stopped.elapsed() << " ms";
        const QString told = dialogs.MessageTexts().mid(toldBefore).join("\n");
        EXPECT_TRUE(told.contains(QStringLiteral("did not answer the request to stop")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The open transaction was lost")))
            << told.toStdString();
        EXPECT_FALSE(cm.Connected());
        Conn().SetProperties(direct); // straight to the server again
        Conn().Reconnect();
        ASSERT_TRUE(cm.Connected());
    }
}

// Run and edit on a keyed table: update, insert, delete a selection and a file loaded into the
// blob column, each read back from the server; then results that cannot be edited.
TEST_P(TabFormDb, RunAndEditWritesEveryKindOfChangeBack)
{
    const Kind kind = B().kind;
    const QString table = DbTest::UniqueName("tvm_edit");
    drops << DbTest::DropTable(kind, table);
    TDbConnection &conn = *cm.ZConn();
    DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer not null primary key, "
                                     "name varchar(20), data %2)")
                          .arg(table, DbTest::Types(kind).Blob));
    for (int i = 1; i <= 5; ++i)
        conn.ExecuteDirect(
            QStringLiteral("insert into %1 (id, name) values (%2, 'n%2')").arg(table).arg(i));
    auto names = [&] {
        TDbQuery q(&conn);
        q.SetSQL(QStringLiteral("select id, name from %1 order by id").arg(table));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0)->AsString() + QLatin1Char('=') + q.Fields(1)->AsString();
        return out.join(QLatin1Char(' '));
    };
    auto pane = [&] { return TTabStatusBar::PaneCaption(tab->StatusBar->ScriptMessagePanel); };

    tab->State.ScriptOptions = soEditMode;
    Run(QStringLiteral("select id, name, data from %1 order by id;").arg(table));
    TDataGrid &g = tab->ResultsGrid();
    ASSERT_EQ(g.GridMode(), gmEditInsert) << pane().toStdString();
    EXPECT_FALSE(tab->EditModeSpTBXToolbar->isHidden());
    // The toolbar names the table the edits go to.
    const QString label = tab->EditToolbarLabelItem->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral(" Editing: ")) &&
                label.endsWith(table, Qt::CaseInsensitive))
        << label.toStdString();
    ASSERT_EQ(g.DataRowCount(), 5);
    EXPECT_TRUE(tab->GridManager.GetDataSet()->ModifiableKnown()) << "settled by the worker";

    // Update row 2.
    g.MoveCurrentCell(2, 2, true, true);
    ASSERT_TRUE(g.StartEdit(TEditContext::ecUser));
    g.GetColInfo(2, citData)->NewEditValue = QStringLiteral("two");
    g.GetColInfo(2, citData)->Modified = true;
    tab->AcceptRecordClick();
    EXPECT_FALSE(g.RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();

    // Add a record on the insert row.
    tab->InsertRecordClick();
    EXPECT_EQ(g.Row(), 6);
    ASSERT_TRUE(g.StartEdit(TEditContext::ecUser));
    g.GetColInfo(1, citData)->NewEditValue = QStringLiteral("9");
    g.GetColInfo(1, citData)->Modified = true;
    g.GetColInfo(2, citData)->NewEditValue = QStringLiteral("nine");
    g.GetColInfo(2, citData)->Modified = true;
    tab->AcceptRecordClick();
    EXPECT_FALSE(g.RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(g.DataRowCount(), 6);
    EXPECT_EQ(names(), QStringLiteral("1=n1 2=two 3=n3 4=n4 5=n5 9=nine"));

    // Delete rows 3 and 4 as one selection.
    g.SelectRows(3, true, true, false);
    g.SelectRows(4, true, true, false);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    EXPECT_EQ(pane(), QStringLiteral("EditMode: Deleted 2 records."));
    EXPECT_EQ(names(), QStringLiteral("1=n1 2=two 5=n5 9=nine"));
    EXPECT_EQ(g.DataRowCount(), 4);

    // A file into the blob of row 1, which is not in edit: the edit starts there.
    QByteArray bytes(50000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + i / 13) & 0xFF);
    const QString file = dir.filePath("blob.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    g.MoveCurrentCell(3, 1, true, true);
    tab->EditModeLoadBlobToField(file);
    ASSERT_TRUE(g.RowEditing());
    tab->AcceptRecordClick();
    EXPECT_FALSE(g.RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();
    {
        TDbQuery q(&conn);
        q.SetSQL(QStringLiteral("select data from %1 where id = 1").arg(table));
        q.Open();
        EXPECT_TRUE(q.Fields(0)->AsBytes() == bytes) << "byte for byte";
    }
    EXPECT_TRUE(dialogs.MessageTexts().filter("Couldn't").isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();

    // Done editing: browse mode, the toolbar goes.
    tab->DoneEditingSpTBXItem->trigger();
    EXPECT_EQ(g.GridMode(), gmBrowse);
    EXPECT_TRUE(tab->EditModeSpTBXToolbar->isHidden());

    // A result without a key, and one from two tables, stay in browse mode with the reason.
    const QString keyless = DbTest::UniqueName("tvm_nokey");
    drops << DbTest::DropTable(kind, keyless);
    DbTest::Ddl(conn,
                QStringLiteral("create table %1 (id integer, name varchar(20))").arg(keyless));
    conn.ExecuteDirect(QStringLiteral("insert into %1 (id, name) values (1, 'k')").arg(keyless));
    struct Case
    {
        QString sql, reason;
    };
    const Case refused[] = {
        {QStringLiteral("select id, name from %1;").arg(keyless), "no unique key"},
        {QStringLiteral("select t.id, k.name from %1 t join %2 k on k.id = t.id;")
             .arg(table, keyless),
         "more than one table"},
    };
    auto refusedRun = [&](const Case &c) {
        tab->State.ScriptOptions = soEditMode;
        Run(c.sql);
        EXPECT_EQ(g.GridMode(), gmBrowse) << c.sql.toStdString();
        EXPECT_TRUE(tab->EditModeSpTBXToolbar->isHidden());
        EXPECT_TRUE(pane().contains(c.reason)) << pane().toStdString();
    };
    for (const Case &c : refused)
        refusedRun(c);
    // The keyed table through a read-only login.
    conn.SetReadOnly(true);
    refusedRun({QStringLiteral("select id, name from %1;").arg(table), "read-only"});
    conn.SetReadOnly(false);
}

INSTANTIATE_TEST_SUITE_P(Servers, TabFormDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(TabFormDb, BindEditorDateAndANewVariableReachTheServer)
{
    const QString table = DbTest::UniqueName("tvm_bind");
    drops << DbTest::DropTable(B().kind, table);
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (id integer, d date)").arg(table));
    // Day first: read the other way round, 03/04 would be the 4th of March.
    cm.SetDefaultFormats(QStringLiteral("dd/mm/yyyy"), QStringLiteral("hh:nn:ss"));
    tab->State.ScriptPromptForBindVars = true;
    tab->VarManager.AddBindVar(QStringLiteral("id"), QStringLiteral("INTEGER"), ptInput);
    tab->VarManager.SetBindVarValue(QStringLiteral("id"), QStringLiteral("1"), ptInput);
    QList<QStringList> shown;
    const auto answer = [&](const QString &date, int result) {
        dialogs.AnswerModal([&, date, result](QDialog &d) {
            auto &form = static_cast<TBindEditorExForm &>(d);
            TGridStrings &rows = form.GridStrings();
            for (int r = 0; r < rows.RowCount(); ++r)
                shown << QStringList{rows.GetCell(0, r), rows.GetCell(1, r), rows.GetCell(2, r),
                                     rows.GetCell(3, r)};
            rows.SetCell(2, 1, QStringLiteral("Date"));
            rows.SetCell(3, 1, date);
            if (result == QDialog::Accepted)
                return result;
            // Esc in the grid cancels the window.
            form.show();
            QWidget *editor = form.BindGrid->InplaceEditor();
            QTest::keyClick(editor ? editor : static_cast<QWidget *>(form.BindGrid),
                            Qt::Key_Escape);
            return form.result();
        });
    };
    const QString insert =
        QStringLiteral("INSERT INTO %1 (id, d) VALUES (:id, :d);\nSELECT 1 FROM %1;").arg(table);
    answer(QStringLiteral("03/04/2026"), QDialog::Accepted);
    Run(insert);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringList({"id", "In", "INTEGER", "1"}));
    EXPECT_EQ(shown[1], QStringList({"d", "In", "String", ""}));
    // The new variable keeps its type and value for the next statement.
    const TBindObj *d = tab->VarManager.GetBindVarObjectByName(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FType, QStringLiteral("DATE"));
    EXPECT_EQ(d->FValue, QStringLiteral("03/04/2026"));

    // Esc ends the run before the statement: nothing is inserted, nothing after it runs.
    shown.clear();
    answer(QStringLiteral("05/06/2026"), QDialog::Rejected);
    const qsizetype logBefore = Log().size();
    Run(insert);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringList({"d", "In", "DATE", "03/04/2026"}));
    EXPECT_FALSE(Log().mid(logBefore).join("\n").contains("SELECT 1"));

    TDbQuery read(cm.ZConn());
    read.SetSQL(QStringLiteral("SELECT d FROM %1").arg(table));
    read.Open();
    ASSERT_EQ(read.RecordCount(), 1);
    EXPECT_EQ(read.Fields(0)->AsDateTime().date(), QDate(2026, 4, 3));
}

