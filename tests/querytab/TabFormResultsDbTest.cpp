// The result commands of a query tab on PostgreSQL and MariaDB: filter and sort together
// before edit-mode changes, clearing refused while a record is in edit, and clear, transpose,
// go to and the filter used while the worker fills the next result.
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/TabServerTest.h"
#include "support/SharedEditorObjectsScope.h"

#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "../support/WindowShot.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/DbTestBackends.h"
#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"
#include "querytab/runner/ScriptRunner.h"
#include "resultgrid/grid/DataGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// A keyed table of eight rows: id 1..8, grp "a" for odd ids and "b" for even ones, name "n<id>".
class TabFormResultsDb : public TTabServerTest
{
protected:
    TabFormResultsDb() : TTabServerTest("tvm_res") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        table = DbTest::UniqueName("tvm_rows");
        drops << DbTest::DropTable(B().kind, table);
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                           "grp varchar(5), name varchar(20))")
                                .arg(table));
        for (int i = 1; i <= 8; ++i)
            Conn().ExecuteDirect(QStringLiteral("insert into %1 values (%2, '%3', 'n%2')")
                                     .arg(table)
                                     .arg(i)
                                     .arg(QLatin1String(i % 2 ? "a" : "b")));
    }
    TDataGrid &Grid() { return tab->ResultsGrid(); }

    QString SelectAll() const
    {
        return QStringLiteral("select id, grp, name from %1 order by id;").arg(table);
    }
    // The rows as the server's own client reads them: "id=name" in id order.
    QString ServerRows()
    {
        const QString row = B().kind == Kind::Mysql ? QStringLiteral("concat(id, '=', name)")
                                                    : QStringLiteral("id || '=' || name");
        return TestSupport::ClientRows(
                   B().kind, QStringLiteral("select %1 from %2 order by id").arg(row, table),
                   dir.filePath(QStringLiteral("t.db")))
            .join(QLatin1Char(' '));
    }
    // The ids the grid shows, top to bottom (the insert row of edit mode left out).
    QString ShownIds()
    {
        QStringList ids;
        for (int r = 1; r <= Grid().DataRowCount(); ++r) {
            const QString id = Grid().GetCellText(1, r, false);
            if (!id.isEmpty())
                ids << id;
        }
        return ids.join(QLatin1Char(','));
    }

    QString table;
    SharedEditorObjectsScope shared; // the tab goes in TearDown, before this
};

// The same, on every test server and SQLite.
class TabFormResultsEditDb : public TabFormResultsDb
{
};

} // namespace

TEST_P(TabFormResultsEditDb, FilterAndSortThenEditModeChangesExactlyTheRowsShown)
{
    // Sorted and filtered while browsing a result run for editing, then edited.
    tab->State.ScriptOptions = soEditMode;
    Run(SelectAll());
    ASSERT_NE(Grid().GridMode(), gmBrowse);
    tab->FinishEditingClick();
    ASSERT_EQ(Grid().GridMode(), gmBrowse);

    bool clear = false, allow = true;
    tab->GridManager.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    Grid().MoveCurrentCell(2, 1, true, true); // id 8, grp "b"
    tab->FilterGrid(1);
    ASSERT_EQ(ShownIds(), "8,6,4,2");
    EXPECT_EQ(Grid().GridMode(), gmBrowse) << "the filter keeps the grid browsing";
    ASSERT_TRUE(tab->EnterEditMode());
    ASSERT_EQ(ShownIds(), "8,6,4,2") << "edit mode shows the same rows";

    // Update the second row shown (id 6).
    Grid().MoveCurrentCell(3, 2, true, true);
    ASSERT_TRUE(Grid().StartEdit(TEditContext::ecUser));
    Grid().GetColInfo(3, citData)->NewEditValue = QStringLiteral("six");
    Grid().GetColInfo(3, citData)->Modified = true;
    tab->AcceptRecordClick();
    ASSERT_FALSE(Grid().RowEditing()) << dialogs.MessageTexts().join("\n").toStdString();

    // Delete the third row shown (id 4).
    Grid().MoveCurrentCell(1, 3, true, true);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();

    EXPECT_EQ(ServerRows(), "1=n1 2=n2 3=n3 5=n5 6=six 7=n7 8=n8");
    EXPECT_EQ(ShownIds(), "8,6,2") << "filter and sort still apply";
    EXPECT_EQ(Grid().GetCellText(3, 2, false), "six");

    tab->FilterGrid(0);
    EXPECT_EQ(ShownIds(), "8,7,6,5,3,2,1") << "the sort stays without the filter";
    EXPECT_EQ(Grid().GetCellText(3, 3, false), "six") << "the row as read back after the update";
}

// A result run for editing (Ctrl+E) is sized without sort buttons; "Done editing" brings them
// back, and every caption still fits beside its button ("id", not "i").
TEST_P(TabFormResultsDb, LeavingEditModeKeepsEveryCaptionWhole)
{
    tab->State.ScriptOptions = soEditMode;
    Run(SelectAll());
    ASSERT_NE(Grid().GridMode(), gmBrowse);
    tab->DoneEditingSpTBXItem->trigger();
    ASSERT_EQ(Grid().GridMode(), gmBrowse);
    ASSERT_TRUE(Grid().ShowSortButtons);
    const QFontMetrics fm(Grid().font());
    for (int c = 1; c <= Grid().GetDataColCount(); ++c) {
        const QString caption = Grid().GetColCaption(c, citDisplay);
        EXPECT_GE(Grid().ColWidths(c) - 2 * Grid().CellMarginHorz - Grid().SortButtonWidth(),
                  fm.horizontalAdvance(caption))
            << caption.toStdString() << " is clipped";
    }
    SaveWindowShot(*tab, "edit-mode-done.png");
}

TEST_P(TabFormResultsDb, ClearIsRefusedWhileARecordIsInEdit)
{
    tab->State.ScriptOptions = soEditMode;
    Run(SelectAll());
    ASSERT_NE(Grid().GridMode(), gmBrowse);
    Grid().MoveCurrentCell(3, 2, true, true);
    ASSERT_TRUE(Grid().StartEdit(TEditContext::ecUser));
    Grid().GetColInfo(3, citData)->NewEditValue = QStringLiteral("pending");
    Grid().GetColInfo(3, citData)->Modified = true;

    EXPECT_THROW(tab->ClearSpreadsheet(), Exception);
    EXPECT_TRUE(Grid().RowEditing()) << "the edit goes on";
    EXPECT_EQ(Grid().GetColInfo(3, citData)->NewEditValue, "pending");
    EXPECT_TRUE(tab->GridManager.HasData());

    tab->AcceptRecordClick();
    EXPECT_EQ(ServerRows(), "1=n1 2=pending 3=n3 4=n4 5=n5 6=n6 7=n7 8=n8");
    tab->ClearSpreadsheet();
    EXPECT_FALSE(tab->GridManager.HasData());
    EXPECT_EQ(Grid().GetCellText(1, 1, false), "No records");
}

// Clear, transpose, go to and the filter act on the bound rows only: used while the worker
// fills the next result, they leave that result whole.
TEST_P(TabFormResultsDb, CommandsDuringARunLeaveTheNextResultWhole)
{
    const QString sleep =
        B().kind == Kind::Pg ? QStringLiteral("pg_sleep(1.5)") : QStringLiteral("sleep(1.5)");
    const QString slow =
        QStringLiteral("select t.id, t.grp, t.name from %1 t cross join (select %2 as z) s "
                       "order by t.id;")
            .arg(table, sleep);
    struct Case
    {
        const char *name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"clear", [&] { tab->ClearSpreadsheet(); }},
        {"transpose", [&] { tab->TransposeColumnsRecords(); }},
        {"goto",
         [&] {
             dialogs.AnswerInput(QStringLiteral("3"));
             tab->GotoRecordNumber();
         }},
        {"filter", [&] { tab->FilterGrid(1); }},
        {"filter off", [&] { tab->FilterGrid(0); }},
    };
    for (const Case &c : cases) {
        Run(SelectAll()); // a result to act on before the run
        Grid().MoveCurrentCell(2, 1, true, true);
        Start(slow);
        QElapsedTimer t;
        t.start();
        while (!tab->isBusy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(tab->isBusy()) << c.name;
        c.command();
        WaitForEnd();

        TDbDataSet *result = tab->GridManager.GetDataSet();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result, tab->ScriptRunner->ShownDataSet()) << c.name;
        EXPECT_FALSE(result->RowFiltered()) << c.name;
        EXPECT_EQ(result->RecordCount(), 8) << c.name;
        if (Grid().Transposed())
            tab->TransposeColumnsRecords();
        EXPECT_EQ(ShownIds(), "1,2,3,4,5,6,7,8") << c.name;
        EXPECT_EQ(Grid().GetCellText(3, 8, false), "n8") << c.name;
    }
}

// Logout with results kept (the main window's logout asks each tab for cached mode): the
// tab's query keeps its fetched rows past the connection, so the grid goes on showing what it
// showed (sorted, formatted) from those rows themselves, without a copy, and frees them when
// the spreadsheet is cleared.
TEST_P(TabFormResultsDb, LogoutKeepsTheFetchedRowsThemselvesUntilCleared)
{
    Run(QStringLiteral("select id, grp, name, case when id = 3 then null else id * 1.5 end as x "
                       "from %1 order by id;")
            .arg(table));
    bool clear = false, allow = true;
    tab->GridManager.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, allow);
    auto shown = [&] {
        QStringList rows;
        for (int r = 1; r <= Grid().DataRowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c)
                cells << Grid().GetCellText(c, r, false);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList expected = shown();
    ASSERT_EQ(expected.value(0).section(QLatin1Char('|'), 0, 0), "8");
    const std::weak_ptr<TDbDataSet> fetched = tab->ScriptRunner->ShownDataSetOwner();
    ASSERT_FALSE(fetched.expired());

    tab->PutDataGridInCachedMode();
    ASSERT_TRUE(cm.Logout());
    ASSERT_TRUE(cm.QueryManager().WaitForIdle(10000));
    QCoreApplication::processEvents();

    EXPECT_FALSE(Grid().UsingDataCache()) << "no copy of the cells";
    EXPECT_EQ(shown(), expected);
    EXPECT_FALSE(fetched.expired()) << "the grid shows the fetched rows";
    tab->ClearSpreadsheet();
    // (freed off the main thread)
    QElapsedTimer freeing;
    freeing.start();
    while (!fetched.expired() && freeing.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fetched.expired()) << "clearing frees them";
    cm.Login(key, password); // for the table's drop
}

INSTANTIATE_TEST_SUITE_P(Servers, TabFormResultsEditDb,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, TabFormResultsDb,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1]),
                         [](const auto &info) { return std::string(info.param.name); });
// A boolean column is as wide as its longest text, whichever values the rows measured hold:
// a "False" further down is not cut to "Fa...".
TEST_P(TabFormResultsDb, ABooleanColumnFitsBothTruthValues)
{
    if (Stopped())
        return;
    if (B().kind == Kind::Mysql)
        GTEST_SKIP() << "MariaDB's BOOLEAN is a number";
    const QString flags = DbTest::UniqueName("tvm_bool");
    drops << DbTest::DropTable(B().kind, flags);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer not null primary key, "
                                       "b boolean)")
                            .arg(flags));
    for (int i = 1; i <= 200; ++i)
        Conn().ExecuteDirect(QStringLiteral("insert into %1 values (%2, %3)")
                                 .arg(flags)
                                 .arg(i)
                                 .arg(QLatin1String(i < 200 ? "true" : "false")));
    Run(QStringLiteral("select id, b from %1 order by id;").arg(flags));
    ASSERT_EQ(Grid().GetCellText(2, 200, false), "False");
    EXPECT_EQ(Grid().GetCellText(2, 1, false), "True");
    EXPECT_GE(Grid().ColWidths(2), Grid().GetTextWidth(QStringLiteral("False")));
}
