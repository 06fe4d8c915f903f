// The schema browser panel offscreen over a fake query worker that the test answers in any
// order: stale and stopped loads, failures, the object menu and the statements it writes into
// new tabs.
#include "editoraids/schemabrowser/SQLBuilder.h"
#include "SchemaBrowserFakeTabs.h"
#include "editoraids/schemabrowser/SchemaBrowserHost.h"

#include "connections/metadata/DBSProcInfo.h"
#include "connections/metadata/DBTableInfo.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbDataSet.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabInfoInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A metadata request as the panel queued it, kept until the test chooses to answer it. Done
// delivers the answer; Cancel is the token through which the panel marks the load as no longer
// wanted.
struct TRequest
{
    TKvMetaType Kind;
    QString Catalog, Schema, Name;
    TMetaDataDoneMethod Done;
    TCancelEvent Cancel;
};

// Answers the panel's questions from plain fields that a test may change before a refresh.
// Metadata requests are just recorded, so nothing loads until the test delivers a result, which
// makes the order of answers its own choice.
class FakeHost : public ISchemaBrowserHost
{
public:
    bool Connected() const override { return connected; }
    QString Catalog() const override { return QStringLiteral("db"); }
    QString Schema() const override { return schema; }
    QString Protocol() const override { return protocol; }
    QStringList SchemaList() override { return schemas; }
    TIdentCaseRules CaseRules() const override
    {
        TIdentCaseRules r;
        // Lower case is the stored form, so beta can stand bare while Alpha needs quotes.
        r.StoresLower = true;
        return r;
    }
    TCaseChange CaseChange() const override { return ccUnchanged; }
    void RefreshCurrentSchema() override {}
    void QueueMetaData(TKvMetaType Kind, const QString &Catalog, const QString &Schema,
                       const QString &Name, TMetaDataDoneMethod Done, TCancelEvent Cancel) override
    {
        // Requests are appended and stay in place after they are answered, so an index in a test
        // is the order of asking and an old request can be answered late.
        requests.push_back({Kind, Catalog, Schema, Name, std::move(Done), std::move(Cancel)});
    }
    QString AliasFromObject(const QString &, const QString &Name) const override
    {
        // The schema is ignored, and a name without an alias gives an empty string.
        return aliases.value(Name);
    }
    void AddAlias(const QString &Alias, const QString &Object) override
    {
        // Keeps the part after the last dot, so public.emp and emp both end up under emp, the key
        // AliasFromObject looks up.
        aliases[Object.section('.', -1)] = Alias;
    }

    bool connected = true;
    QString schema = QStringLiteral("public");
    QString protocol = QStringLiteral("POSTGRESQL");
    // Out of order and in mixed case on purpose, so that the sorting of the schema box shows.
    QStringList schemas = {"public", "Audit", "app"};
    QMap<QString, QString> aliases;
    std::vector<TRequest> requests;
};

// Builds a result set in memory. Values are matched to columns by position, so each row must
// follow the order of the column names. The columns have to be set up before records are appended.
std::shared_ptr<TDbDataSet> Rows(const QStringList &columns, const QList<QVariantList> &rows)
{
    auto ds = std::make_shared<TDbDataSet>();
    QVector<TDbColumnDesc> cols;
    for (const QString &n : columns) {
        TDbColumnDesc d;
        d.Name = n;
        // The procedure type is the one numeric column in these results; the others are text.
        d.DataType = n == QLatin1String("PROCEDURE_TYPE") ? ftInteger : ftString;
        cols << d;
    }
    ds->SetupColumns(cols);
    for (const QVariantList &r : rows)
        ds->AppendRecord(QVector<QVariant>(r.begin(), r.end()));
    return ds;
}

// The schema should be the one the request asked for, since the panel decides from it whether a
// caption is qualified.
TTaskResultMetaData Tables(const QStringList &names, const QString &schema = "public")
{
    QList<QVariantList> rows;
    for (const QString &n : names)
        rows << QVariantList{"db", schema, n, "TABLE", QString()};
    TTaskResultMetaData r;
    r.MetaType = zolTables;
    r.ResultSet = Rows({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}, rows);
    return r;
}

TTaskResultMetaData TableInfo(const QString &name, const QStringList &columns)
{
    auto t = std::make_shared<TDBTableInfo>("db", "public", name);
    int id = 0;
    for (const QString &c : columns) {
        auto col = std::make_unique<TDBColumnInfo>();
        col->Name = c;
        // Numbers start at 1 and follow the order given. Sorting by "#" goes back to this order,
        // as the sorting test relies on.
        col->ColumnID = ++id;
        t->Columns.Add(c, std::move(col));
    }
    TTaskResultMetaData r;
    r.MetaType = zolTableInfo;
    r.ObjectInfo = t;
    return r;
}

TTaskResultMetaData ProcInfo(const QString &name, const QStringList &params)
{
    auto p = std::make_shared<TDBSProcInfo>("db", "public", name);
    int id = 0;
    for (const QString &n : params) {
        auto par = std::make_unique<TDBSProcParamInfo>();
        par->Name = n;
        // Parameters are numbered from 0 and stored under that number as text: the first gets
        // ParamID 0 and key "0", as id is raised after its use in the key.
        par->ParamID = id;
        p->Params.Add(QString::number(id++), std::move(par));
    }
    TTaskResultMetaData r;
    r.MetaType = zolSProcInfo;
    r.ObjectInfo = p;
    return r;
}

// Holds a panel over the fake host and fake tabs. A test triggers a load, finds the request at the
// end of host.requests, answers it and looks at the panel. DeliverList is for answers that must
// settle the list; plain Deliver suits stale ones, which settle nothing.
class SQLBuilderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        panel = std::make_unique<TSQLBuilder>(host, tabs);
        // The panel asks this hook for the held keys, so a test can pretend that Ctrl is down
        // without a real keyboard.
        panel->KeyState = [this] { return modifiers; };
        panel->resize(400, 700);
        panel->show();
        QObject::connect(panel.get(), &TSQLBuilder::ObjectListSettled, [this] { ++listSettled; });
        QObject::connect(panel.get(), &TSQLBuilder::DetailsSettled, [this] { ++detailsSettled; });
    }

    // Completes a request as the worker would, then waits for the panel to settle.
    void Deliver(size_t i, TTaskResultMetaData r)
    {
        ASSERT_LT(i, host.requests.size());
        TRequest &req = host.requests[i];
        // A cancelled request is still answered, as a worker may finish despite the signal, so the
        // panel itself has to discard or replace the result.
        if (req.Cancel && req.Cancel->IsSignalled() && r.ErrorMessage.isEmpty())
            r.ElapsedTime = 0;
        // The callback must still be runnable even for a stale request. It is then called directly
        // on the test's thread.
        ASSERT_TRUE(req.Done.CanRun());
        req.Done.Method(r);
    }
    // Waits (with a generous bound) until the counter moves past what it was.
    static void WaitFor(const int &counter, int before)
    {
        // As the count is compared with an earlier value, a signal sent before this call ends the
        // wait at once.
        QElapsedTimer t;
        t.start();
        while (counter == before && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_NE(counter, before) << "the panel did not settle";
    }
    void DeliverList(size_t i, TTaskResultMetaData r)
    {
        // Read before delivery, because the panel may settle inside the callback. A stale answer
        // passed here would run into the timeout.
        const int before = listSettled;
        Deliver(i, std::move(r));
        WaitFor(listSettled, before);
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < panel->ObjectCount(); ++i)
            c << panel->ObjectCaption(i);
        return c;
    }
    QStringList DetailNames() const { return panel->GetColumnNames(); }
    // Refreshes and answers the list request with the tables.
    void LoadTables(const QStringList &names)
    {
        panel->RefreshSQLBuilder();
        ASSERT_FALSE(host.requests.empty());
        // Answers the newest request, so this also works after earlier loads in the same test.
        DeliverList(host.requests.size() - 1, Tables(names));
    }
    void SelectWithDetails(int row, const QStringList &columns)
    {
        panel->SelectObject(row);
        // Needs a loaded table list and a row not yet selected, so that the last request is for
        // this row's details. The answer bears the requested name and there is no wait, as good
        // details are in place when the callback returns.
        ASSERT_EQ(host.requests.back().Kind, zolTableInfo);
        Deliver(host.requests.size() - 1, TableInfo(host.requests.back().Name, columns));
    }

    // Host and tabs are declared before the panel and so outlive it, even with requests still
    // unanswered.
    FakeHost host;
    FakeTabs tabs;
    std::unique_ptr<TSQLBuilder> panel;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int listSettled = 0, detailsSettled = 0;
};

TEST_F(SQLBuilderTest, RefreshFillsSchemaBoxAndLoadsTablesOfTheCurrentSchema)
{
    LoadTables({"zeta", "Alpha", "beta"});
    QStringList schemas;
    for (int i = 0; i < panel->SchemaBox()->count(); ++i)
        schemas << panel->SchemaBox()->itemText(i);
    // The empty entry comes first and the rest are sorted without regard to case; by character
    // code, Audit would come before app.
    EXPECT_EQ(schemas, QStringList({"", "app", "Audit", "public"}));
    EXPECT_EQ(panel->SchemaBox()->currentText(), "public");
    EXPECT_EQ(panel->TypeBox()->currentText(), "Tables");
    const TRequest &req = host.requests.front();
    EXPECT_EQ(req.Kind, zolTables);
    EXPECT_EQ(req.Catalog, "db");
    EXPECT_EQ(req.Schema, "public");
    EXPECT_EQ(panel->ObjectHeaders(), QStringList({"Name", "Type", "Alias"}));
    EXPECT_EQ(Captions(), QStringList({"\"Alpha\"", "beta", "zeta"}));

    panel->SchemaCheckBox()->setChecked(true);
    // Schema and table are quoted separately, so public stays bare.
    EXPECT_EQ(Captions().first(), "public.\"Alpha\"");
    panel->SchemaCheckBox()->setChecked(false);

    // The search box finds the next caption holding the text, wrapping to the top once.
    panel->SearchBox()->setText("ET");
    // "ET" is found in beta and zeta whatever the case. After zeta at row 2, the search wraps past
    // "Alpha" to beta at row 1.
    emit panel->SearchBox()->returnPressed();
    EXPECT_EQ(panel->SelectedObjectRow(), 1); // beta
    emit panel->SearchBox()->returnPressed();
    EXPECT_EQ(panel->SelectedObjectRow(), 2); // zeta
    emit panel->SearchBox()->returnPressed();
    EXPECT_EQ(panel->SelectedObjectRow(), 1);
    panel->SearchBox()->setText("nothing");
    emit panel->SearchBox()->returnPressed();
    // A search without a match leaves the selection where it was.
    EXPECT_EQ(panel->SelectedObjectRow(), 1);
}

// MySQL has databases where others have schemas, so the chosen name goes into the catalog argument
// and the schema argument stays empty.
TEST_F(SQLBuilderTest, MySqlPassesTheSchemaAsCatalog)
{
    host.protocol = QStringLiteral("MYSQL");
    panel->RefreshSQLBuilder();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].Catalog, "public");
    EXPECT_EQ(host.requests[0].Schema, "");
}

TEST_F(SQLBuilderTest, StaleListsAreDroppedInEitherOrder)
{
    panel->RefreshSQLBuilder();
    panel->SchemaBox()->setCurrentText("app"); // a second load
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[1].Schema, "app");
    // Starting the newer load signals the token of the one it replaces.
    EXPECT_TRUE(host.requests[0].Cancel->IsSignalled());

    // The newer answer first, then the stale one: the stale one changes nothing.
    DeliverList(1, Tables({"app1", "app2"}, "app"));
    // Delivered without waiting for a settled signal, since a dropped answer sends none. The
    // events are then run so that a late change to the list would show.
    Deliver(0, Tables({"old"}));
    QCoreApplication::processEvents();
    // Tables outside the current schema are qualified.
    EXPECT_EQ(Captions(), QStringList({"app.app1", "app.app2"}));

    // The stale one first: the list keeps loading until the current answer comes.
    panel->SchemaBox()->setCurrentText("public");
    // These two choices queue requests 2 and 3; the second makes request 2 stale before it is
    // answered.
    panel->SchemaBox()->setCurrentText("Audit");
    ASSERT_EQ(host.requests.size(), 4u);
    Deliver(2, Tables({"public1"}));
    QCoreApplication::processEvents();
    // The stale answer must not end the loading state either, or the list would look finished
    // while request 3 is open.
    EXPECT_EQ(panel->ObjectHeaders(), QStringList({"Loading..."}));
    DeliverList(3, Tables({"aud"}, "Audit"));
    // The schema's capital letter calls for quotes, the lower-case table name does not.
    EXPECT_EQ(Captions(), QStringList({"\"Audit\".aud"}));

    // A logout empties the lists; a load still under way then lands nowhere.
    panel->SchemaBox()->setCurrentText("app");
    // Request 4, made by the line above, is still open here. Its answer would fill the list again
    // if logging out did not make it stale.
    panel->Disconnect();
    Deliver(4, Tables({"late"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->ObjectCount(), 0);
}

TEST_F(SQLBuilderTest, StopLoadingThenANewLoad)
{
    panel->RefreshSQLBuilder();
    panel->StopLoading();
    // The answer carries a row and no error, yet the list must show the stop and stay empty.
    // Unlike a replaced load, a stopped one is still the current load and does settle.
    DeliverList(0, Tables({"a"}));
    EXPECT_EQ(panel->ObjectHeaders(), QStringList({"Error: Loading was stopped."}));
    EXPECT_EQ(panel->ObjectCount(), 0);

    // The next load has a token of its own.
    panel->RefreshSQLBuilder();
    ASSERT_EQ(host.requests.size(), 2u);
    // Reusing the signalled token would stop this load before it began.
    EXPECT_FALSE(host.requests[1].Cancel->IsSignalled());
    DeliverList(1, Tables({"a", "b"}));
    EXPECT_EQ(Captions(), QStringList({"a", "b"}));

    // Stop Loading while details load.
    panel->SelectObject(1);
    // Selecting row 1 queued request 2, for the details of b; stopping applies to that load as
    // well as to lists.
    panel->StopLoading();
    const int before = detailsSettled;
    Deliver(2, TableInfo("b", {"x"}));
    WaitFor(detailsSettled, before);
    EXPECT_EQ(panel->DetailHeaders(), QStringList({"Error: Loading was stopped."}));
}

TEST_F(SQLBuilderTest, FailedLoadsShowTheError)
{
    panel->RefreshSQLBuilder();
    TTaskResultMetaData failed;
    failed.MetaType = zolTables;
    failed.ErrorMessage = QStringLiteral("permission denied for schema public");
    // This result has an error text and no result set, so the panel must look at the error first.
    DeliverList(0, failed);
    EXPECT_EQ(panel->ObjectHeaders(), QStringList({"Error: permission denied for schema public"}));

    // A failure is not lasting: the next good answer replaces the error header.
    LoadTables({"s", "t"});
    SelectWithDetails(0, {"c"});
    EXPECT_EQ(panel->DetailHeaders(), QStringList({"#", "Name", "Type", "Nullable"}));
    panel->SelectObject(1);
    // The details of s were on show, and selecting t has to remove them at once, so they cannot be
    // taken for t's columns.
    EXPECT_EQ(panel->DetailHeaders(), QStringList({"Loading..."}));
    // It holds a column as well as an error, and the error wins.
    TTaskResultMetaData bad = TableInfo("t", {"c"});
    bad.ErrorMessage = QStringLiteral("lost");
    const int before = detailsSettled;
    Deliver(host.requests.size() - 1, bad);
    WaitFor(detailsSettled, before);
    EXPECT_EQ(panel->DetailHeaders(), QStringList({"Error: lost"}));
}

TEST_F(SQLBuilderTest, StaleDetailsOfTablesAndProceduresAreDropped)
{
    LoadTables({"a", "b"});
    panel->SelectObject(0);
    panel->SelectObject(1);
    // Counted back from the end, because loading the list has already queued a request.
    const size_t first = host.requests.size() - 2, second = host.requests.size() - 1;
    EXPECT_EQ(host.requests[first].Name, "a");
    EXPECT_EQ(host.requests[second].Name, "b");
    Deliver(second, TableInfo("b", {"b1", "b2"}));
    // The late answer for a arrives while b is selected and must leave both the columns and the
    // current object alone.
    Deliver(first, TableInfo("a", {"a1"}));
    EXPECT_EQ(DetailNames(), QStringList({"b1", "b2"}));
    EXPECT_EQ(panel->CurrentObject()->Name(), "b");

    // Procedures.
    panel->TypeBox()->setCurrentText("Stored Procedures");
    TTaskResultMetaData procs;
    procs.MetaType = zolSProcs;
    procs.ResultSet =
        Rows({"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "PROCEDURE_TYPE", "REMARKS"},
             {{"db", "public", "p1", 1, ""}, {"db", "public", "f2", 2, ""}});
    DeliverList(host.requests.size() - 1, procs);
    EXPECT_EQ(panel->ObjectHeaders(), QStringList({"Name", "Type", "Note"}));
    // Delivered as p1, f2 but listed by name, so row 0 is f2 and row 1 is p1.
    EXPECT_EQ(Captions(), QStringList({"f2", "p1"}));
    panel->SelectObject(0);
    panel->SelectObject(1);
    // The same race as for tables, with the other kind of request: p1 is answered first, then f2,
    // which is stale by then.
    const size_t pf = host.requests.size() - 2, pp = host.requests.size() - 1;
    EXPECT_EQ(host.requests[pp].Kind, zolSProcInfo);
    Deliver(pp, ProcInfo("p1", {"x", "y"}));
    Deliver(pf, ProcInfo("f2", {"result"}));
    EXPECT_EQ(DetailNames(), QStringList({"x", "y"}));
    EXPECT_EQ(panel->DetailHeaders(), QStringList({"#", "Name", "DataType", "ParamType"}));
}

TEST_F(SQLBuilderTest, ObjectMenuActsOnlyOnASelectedObject)
{
    LoadTables({"emp"});
    panel->SelectObject(0);
    QMenu *menu = panel->ObjectPopupMenu();
    QStringList texts;
    // Separators are skipped, so the indexes below count real items alone.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[1], "Paste | select * from emp");
    EXPECT_EQ(texts[6], "New Tab | Sample update statement for emp");

    // The selection goes; the old items are disabled and do nothing if triggered.
    panel->SelectObject(-1);
    // Fetched again, so that it reflects the lost selection.
    menu = panel->ObjectPopupMenu();
    for (QAction *a : menu->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // An item's data is the number PopupQueryClick takes. Qt ignores trigger on a disabled action,
    // so the direct call below checks that the handler itself also refuses to act without a
    // selection.
    for (QAction *a : menu->actions())
        if (a->data().toInt() == 3)
            a->trigger();
    panel->PopupQueryClick(3);
    EXPECT_TRUE(tabs.editors.empty());
}

TEST_F(SQLBuilderTest, SampleStatementsGoIntoNewTabs)
{
    LoadTables({"emp"});
    SelectWithDetails(0, {"id", "name"});
    // The calls are made in the order insert, update, full select, so these are editors 0, 1 and
    // 2.
    panel->PopupQueryClick(5);
    panel->PopupQueryClick(6);
    panel->PopupQueryClick(4);
    ASSERT_EQ(tabs.editors.size(), 3u);
    const auto text = [&](int i) { return tabs.editors[size_t(i)]->Text(); };
    EXPECT_EQ(text(0), "insert into emp\r\n  (id, name)\r\nvalues\r\n  (:id, :name);");
    EXPECT_EQ(text(1), "update emp set \r\n  id = :id,\r\n  name = :name\r\nwhere ...;");
    EXPECT_EQ(text(2), "select\r\n  id,\r\n  name\r\nfrom emp;");
    EXPECT_EQ(tabs.formatted.size(), 3);

    // With an alias typed and "Use Alias" on: the select uses it, insert and update do not.
    panel->AliasCheckBox()->setChecked(true); // reloads the details
    // The reload has emptied the details, so this request must be answered before there are
    // columns to prefix.
    Deliver(host.requests.size() - 1, TableInfo("emp", {"id", "name"}));
    panel->AliasBox()->setText("e");
    // Typing the alias changes the names at once, without another request.
    EXPECT_EQ(DetailNames(), QStringList({"e.id", "e.name"}));
    panel->PopupQueryClick(4);
    panel->PopupQueryClick(5);
    EXPECT_EQ(text(3), "select\r\n  e.id,\r\n  e.name\r\nfrom emp e;");
    // The column names on show are e.id and e.name, so the insert has to be built from the bare
    // names.
    EXPECT_EQ(text(4), "insert into emp\r\n  (id, name)\r\nvalues\r\n  (:id, :name);");

    // Sorting the details by name gives the sample's order; "#" sorts by number again.
    panel->AliasBox()->clear();
    // The selection is dropped first, so that choosing row 0 again counts as a change and queues a
    // new details request.
    panel->SelectObject(-1);
    SelectWithDetails(0, {"zed", "abc"});
    // Section 1 is the Name column. The signal is emitted directly in place of a mouse click on
    // the header.
    emit panel->DetailList()->header()->sectionClicked(1);
    EXPECT_EQ(DetailNames(), QStringList({"abc", "zed"}));
    panel->PopupQueryClick(4);
    // "Use Alias" is still on, but with an empty alias box nothing is prefixed.
    EXPECT_EQ(text(int(tabs.editors.size()) - 1), "select\r\n  abc,\r\n  zed\r\nfrom emp;");
    emit panel->DetailList()->header()->sectionClicked(0);
    EXPECT_EQ(DetailNames(), QStringList({"zed", "abc"}));

    // No details yet: the new tab stays empty.
    panel->SelectObject(-1);
    // The details request of this selection is left unanswered, so there are no columns to build
    // an insert from.
    panel->SelectObject(0);
    panel->PopupQueryClick(5);
    EXPECT_EQ(text(int(tabs.editors.size()) - 1), "");
}

TEST_F(SQLBuilderTest, PastesFromTheListsAndTheMenu)
{
    LoadTables({"emp"});
    SelectWithDetails(0, {"a", "b"});
    SqlEditor *ed = tabs.GetCurrentEditor(false);
    ed->SetText("select\r\n");
    // Caret positions are column then line, both counted from 1: this is the start of the second
    // line.
    ed->SetCaretXY({1, 2});
    QTreeWidget *details = panel->DetailList();
    for (int i = 0; i < 2; ++i) {
        details->setCurrentItem(details->topLevelItem(i));
        panel->PasteSelectedColumnName();
    }
    // With smart pasting on, the first name gets a comma too, even at the start of a line.
    EXPECT_EQ(ed->Text(), "select\r\n, a, b");

    GetOptionHandler()->SetOption(QStringLiteral("SmartFormatPastes"), QStringLiteral("0"));
    ed->SetText("select a");
    ed->SetCaretXY({9, 1});
    // The second detail row is still current from the loop above. With smart pasting off, a blank
    // is put before the name instead of a comma.
    panel->PasteSelectedColumnName();
    EXPECT_EQ(ed->Text(), "select a b");

    // The menu's comma list never takes a separator.
    GetOptionHandler()->SetOption(QStringLiteral("SmartFormatPastes"), QStringLiteral("1"));
    ed->SetText("x");
    ed->SetCaretXY({2, 1});
    panel->PasteColumnListToTab();
    // Smart pasting is on again, so the missing comma after x is the list paste's own behaviour.
    EXPECT_EQ(ed->Text(), "xa, b");
    panel->CopyColumnsToClip();
    EXPECT_EQ(QApplication::clipboard()->text(), "a, b");

    // Space, Enter and a Ctrl+click in the object list paste the object's name.
    ed->SetText("select * from ");
    // The text is 14 characters long, so column 15 is its end. After "from " the name follows
    // without a comma.
    ed->SetCaretXY({15, 1});
    QTest::keyClick(panel->ObjectList(), Qt::Key_Space);
    EXPECT_EQ(ed->Text(), "select * from emp");
    ed->SetText("x");
    ed->SetCaretXY({2, 1});
    // The panel reads held keys through KeyState, so this is set in addition to the modifier sent
    // with the click.
    modifiers = Qt::ControlModifier;
    // The click has to land on a cell, so its position is taken from the view's own layout, in
    // viewport coordinates.
    const QRect cell = panel->ObjectList()->visualRect(panel->ObjectList()->model()->index(0, 0));
    QTest::mouseClick(panel->ObjectList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cell.center());
    EXPECT_EQ(ed->Text(), "x, emp");
    modifiers = Qt::NoModifier;

    // The main window's copy with the object list focused, then with the details focused.
    QApplication::setActiveWindow(panel.get());
    panel->ObjectList()->setFocus();
    // What copySelection copies depends on the focused list, so the test stops here if the focus
    // did not arrive.
    ASSERT_EQ(QApplication::focusWidget(), panel->ObjectList());
    panel->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "emp");
    details->setFocus();
    // Row 1 holds b, so the clipboard shows that the details were copied and not the object name.
    details->setCurrentItem(details->topLevelItem(1));
    panel->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "b");
}

TEST_F(SQLBuilderTest, AliasesAreCheckedAndStored)
{
    LoadTables({"emp", "dept"});
    // The list is sorted, so dept is row 0 and row 1 is emp.
    SelectWithDetails(1, {"id"});
    QLineEdit *alias = panel->AliasBox();
    for (const char *bad : {"1e", "_e", "e-x", "e e"}) {
        alias->clear();
        // insert validates its result as typing does. The four samples fail on a leading digit, a
        // leading underscore, a hyphen and a blank.
        alias->insert(QString::fromLatin1(bad));
        EXPECT_NE(alias->text(), QString::fromLatin1(bad)) << bad;
    }
    alias->clear();
    alias->insert("e_1$");
    // Digits, underscore and dollar are accepted once a letter leads.
    EXPECT_EQ(alias->text(), "e_1$");
    emit alias->returnPressed();
    EXPECT_EQ(host.aliases.value("emp"), "e_1$");
    // Column 2 is Alias, so the list shows the new alias without a reload.
    EXPECT_EQ(panel->ObjectList()->model()->index(1, 2).data().toString(), "e_1$");
}

} // namespace
