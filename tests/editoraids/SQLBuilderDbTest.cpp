// The schema browser against each test server (TAVRIMOOR_TEST_PG, _MYSQL, _FB) and SQLite
// through ODBC, logged in through a saved login: the schema box, the object list with quoting,
// the system filter, column details, comment tips, procedures and a stored alias.
#include "SchemaBrowserFakeTabs.h"
#include "editoraids/schemabrowser/ConnManagerBrowserHost.h"
#include "editoraids/schemabrowser/SQLBuilder.h"

#include "../platform/DbTestBackends.h"
#include "../support/TestLogins.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "connections/metadata/DBTableInfo.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbField.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// Each backend runs every test below through this fixture. A test creates its objects with Ddl,
// registers the matching drops, then calls MakePanel and drives the panel. Loads finish
// asynchronously: the two settled signals bump lists and details, and the wait helpers watch those
// counters.
class SQLBuilderDb : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        // The registry branch is cleared before the options are set up, so that settings left by
        // an earlier test do not carry over.
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        key = DbTest::UniqueName("tvm_sb");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        // A backend that yields no login is skipped here. TearDown still runs after a skip in
        // SetUp, which is why it checks the connection first.
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        cm.LogoutDelayMs = 0;
        // release() gives up the test's ownership, and the login has to be in the list before
        // Login can find it by its key.
        cm.LoginListManager().Add(login.Item.release());
        cm.Login(key, login.Password);
        // A failed assertion here keeps the test body from running. The texts of the scripted
        // dialogs are shown because a login error may be reported through them.
        ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
        // The alias manager uses the login's key, the same one with which the alias is read back
        // later.
        GetAliasManager().Setup(QStringLiteral("\\Software\\Korvane\\Tavrimoor"), key);
    }
    void TearDown() override
    {
        // The panel goes first, while its host and connection still exist and before the objects
        // it lists are dropped.
        panel.reset();
        if (cm.Connected() && !drops.isEmpty())
            DbTest::RunDrops(*cm.ZConn(), drops,
                             [&](const QString &s) { cm.ZConn()->ExecuteDirect(s); });
    }
    const TBackend &B() const { return GetParam(); }
    void Ddl(const QString &sql) { DbTest::Ddl(*cm.ZConn(), sql); }

    void MakePanel()
    {
        // Called after the DDL: metadata cached before it would hide the new objects. The counters
        // are connected before the first load, so no settling is missed.
        cm.ClearMetaCache();
        panel = std::make_unique<TSQLBuilder>(host, tabs);
        panel->resize(400, 700);
        panel->show();
        QObject::connect(panel.get(), &TSQLBuilder::ObjectListSettled, [this] { ++lists; });
        QObject::connect(panel.get(), &TSQLBuilder::DetailsSettled, [this] { ++details; });
    }
    static void WaitFor(const int &counter, int before)
    {
        // The caller reads the counter before it starts the work. Events are pumped for up to 60
        // seconds, since results reach the panel through the event loop. A timeout ends this
        // helper with a failure but does not return from the caller.
        QElapsedTimer t;
        t.start();
        while (counter == before && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_NE(counter, before) << "the browser did not settle";
    }
    // Runs the step (which starts a list load) and waits for the list.
    template <typename F> void Load(F step)
    {
        // Read before the step, so that a load that settles within the step itself still counts.
        const int before = lists;
        step();
        WaitFor(lists, before);
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < panel->ObjectCount(); ++i)
            c << panel->ObjectCaption(i);
        return c;
    }
    // Gives -1 for a caption that is not listed; SelectWithDetails turns that into a failure that
    // prints the captions there are.
    int Row(const QString &caption) const { return int(Captions().indexOf(caption)); }
    void SelectWithDetails(int row)
    {
        ASSERT_GE(row, 0) << Captions().join(", ").toStdString();
        const int before = details;
        panel->SelectObject(row);
        WaitFor(details, before);
    }

    // Members are destroyed in reverse order, so the panel goes before the tabs, host and
    // connection it was built on, and the dialog scope before its provider.
    QTemporaryDir dir;
    QString key;
    QStringList drops;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    TConnManagerBrowserHost host{cm};
    FakeTabs tabs;
    std::unique_ptr<TSQLBuilder> panel;
    int lists = 0, details = 0;
};

TEST_P(SQLBuilderDb, TablesDetailsTipsProceduresAndAliases)
{
    const Kind kind = B().kind;
    // One suffix, without the generated name's first character, marks all objects of this run, so
    // runs on a shared server do not collide.
    const QString suffix = DbTest::UniqueName("").mid(1);
    const bool pg = kind == Kind::Pg, fb = kind == Kind::Firebird, my = kind == Kind::Mysql;
    const QString mixed = "Mixed" + suffix, plain = "plain" + suffix, kw = "select";
    QString schema;
    if (pg) {
        schema = "tvm_sb_" + suffix;
        Ddl("create schema " + schema);
        // With cascade, this one statement removes everything created in the schema below, so
        // those objects register no drops of their own.
        drops << "drop schema " + schema + " cascade";
        // Two reasons to quote in one table: the mixed-case table name and the reserved column
        // name. The primary key and the default feed the detail checks.
        Ddl(QStringLiteral("create table %1.\"%2\" (id integer primary key, \"order\" varchar(20) "
                           "default 'x', note text)")
                .arg(schema, mixed));
        // All lower case, so folding leaves it alone; it needs quotes because it is a keyword.
        Ddl(QStringLiteral("create table %1.\"select\" (a integer)").arg(schema));
        Ddl(QStringLiteral("create table %1.%2 (b integer)").arg(schema, plain));
        Ddl(QStringLiteral("comment on table %1.%2 is 'plain table'").arg(schema, plain));
        // Created to prove that it does not appear in the object list.
        Ddl(QStringLiteral("create sequence %1.seq_%2").arg(schema, suffix));
        Ddl(QStringLiteral("create view %1.v_%2 as select 1 as one").arg(schema, suffix));
        Ddl(QStringLiteral("create function %1.fn_%2(a integer, b text) returns integer as "
                           "'select a' language sql")
                .arg(schema, suffix));
    } else {
        const QString q = my ? "`" : "\"";
        // %1 stands on both sides of %2, so the quote character encloses the name: `Mixed…` on
        // MySQL, "Mixed…" elsewhere.
        Ddl(QStringLiteral("create table %1%2%1 (id integer not null primary key, b varchar(20) "
                           "default 'x')")
                .arg(q, mixed));
        // Registered right after its create, so the table is dropped even if a later step ends the
        // test.
        drops << QStringLiteral("drop table %1%2%1").arg(q, mixed);
        Ddl(QStringLiteral("create table %1 (b integer)").arg(plain));
        drops << "drop table " + plain;
        // SQLite has no stored procedures, so it gets none and the last block of this test passes
        // it by.
        if (my || fb) {
            const DbTest::ProcedureSql sql =
                DbTest::Procedures(kind, "fn_" + suffix, "pr_" + suffix);
            for (const QString &c : sql.Create)
                Ddl(c);
            drops << sql.Drops;
        }
    }

    MakePanel();
    Load([&] { panel->RefreshSQLBuilder(); });
    if (pg || my) {
        // The schema box: an empty entry first, the current schema selected.
        ASSERT_GT(panel->SchemaBox()->count(), 1);
        EXPECT_EQ(panel->SchemaBox()->itemText(0), "");
        EXPECT_EQ(panel->SchemaBox()->currentText(), cm.Schema());
    }
    // The first refresh lists the session's own schema; choosing the new one starts a second load,
    // which is waited for separately.
    if (pg)
        Load([&] { panel->SchemaBox()->setCurrentText(schema); });

    // The PostgreSQL schema is not on the search path, so its names are qualified.
    const QString home = pg ? schema + "." : QString();
    // Firebird folds unquoted names to upper case, so plain… is listed as PLAIN… there.
    const QString plainCaption = home + (fb ? plain.toUpper() : plain);
    // PostgreSQL folds unquoted names to lower case, so a mixed-case name is quoted there.
    const QString mixedCaption = home + (pg || fb ? '"' + mixed + '"' : mixed);
    const QStringList captions = Captions();
    ASSERT_FALSE(captions.isEmpty())
        << panel->ObjectHeaders().join(", ").toStdString() << " schema "
        << cm.Schema().toStdString() << " catalog " << cm.Catalog().toStdString();
    EXPECT_TRUE(captions.contains(plainCaption)) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains(mixedCaption)) << captions.join(", ").toStdString();
    if (pg) {
        EXPECT_TRUE(captions.contains(home + "\"select\""));
        EXPECT_TRUE(captions.contains(home + "v_" + suffix));
        // Joined into one string, so that a single search covers each caption, with or without a
        // schema prefix.
        EXPECT_FALSE(captions.join(',').contains("seq_")) << "sequences are left out";
        EXPECT_EQ(panel->ObjectTip(Row(plainCaption)), "Comment: plain table");
        // "Identifier Case" changes the names that need no quotes.
        for (QAction *a : panel->OptionsMenu()->findChildren<QAction *>())
            if (a->text() == QLatin1String("UpperCase"))
                a->trigger();
        // No wait follows the trigger, so the captions have to change in place, without a new
        // load.
        EXPECT_TRUE(Captions().contains((home + plain).toUpper()))
            << Captions().join(", ").toStdString();
        // The schema part is upper-cased, but the quoted table name keeps its case, as changing it
        // would name another table.
        EXPECT_TRUE(Captions().contains(home.toUpper() + mixedCaption.mid(home.size())));
        for (QAction *a : panel->OptionsMenu()->findChildren<QAction *>())
            if (a->text() == QLatin1String("Unchanged"))
                a->trigger();
        EXPECT_EQ(GetOptionHandler()->GetOption("TableCasePastes"), "Unchanged");
        // "Use Schema" prefixes the schema.
        panel->SchemaCheckBox()->setChecked(true);
        // The name was qualified already, so the prefix must not appear twice.
        EXPECT_TRUE(Captions().contains(home + plain));
        panel->SchemaCheckBox()->setChecked(false);
    }

    // Column details with the primary key and the defaults.
    {
        SelectWithDetails(Row(mixedCaption));
        const QStringList headers = panel->DetailHeaders();
        EXPECT_EQ(headers.mid(0, 4), QStringList({"#", "Name", "Type", "Nullable"}))
            << headers.join(", ").toStdString();
        EXPECT_TRUE(headers.contains("PK")) << headers.join(", ").toStdString();
        EXPECT_TRUE(headers.contains("Default")) << headers.join(", ").toStdString();
        // MySQL may put backticks around the name and Firebird stores ID, so both are evened out
        // before the comparison.
        EXPECT_EQ(panel->GetColumnNames().first().remove('`').toLower(), "id");
        if (pg) {
            EXPECT_EQ(panel->GetColumnNames().value(1), "\"order\"");
        }

        // A picture of the panel for a look by eye, when asked for.
        if (const QString shots = qEnvironmentVariable("TAVRIMOOR_SHOTS"); !shots.isEmpty())
            panel->grab().save(shots + "/schema-browser-" + QString::fromLatin1(B().name) + ".png");

        // An accepted alias is kept for the saved login.
        panel->AliasBox()->setText("mx");
        // setText does not emit this signal, so Enter is simulated by emitting it.
        emit panel->AliasBox()->returnPressed();
        // A second manager on the same path and key has to get the alias from what was stored.
        TAliasMngr reread;
        reread.Setup(QStringLiteral("\\Software\\Korvane\\Tavrimoor"), key);
        // Cutting off home leaves the bare table name with its quotes: schema."Mixed…" becomes
        // "Mixed…". Where home is empty, nothing is cut.
        EXPECT_EQ(reread.GetAliasFromObject(pg ? schema : cm.Schema(),
                                            mixedCaption.mid(home.size())),
                  "mx");
    }

    // Procedures and functions with their parameters.
    if (pg || my || fb) {
        Load([&] { panel->TypeBox()->setCurrentText("Stored Procedures"); });
        const QString fn = fb ? ("fn_" + suffix).toUpper() : "fn_" + suffix;
        const int row = Row(home + fn);
        ASSERT_GE(row, 0) << Captions().join(", ").toStdString();
        SelectWithDetails(row);
        EXPECT_EQ(panel->DetailHeaders(), QStringList({"#", "Name", "DataType", "ParamType"}));
        // A lower bound, as a backend may list a function's result beside its parameters.
        EXPECT_GE(panel->GetColumnNames().size(), 2)
            << panel->GetColumnNames().join(',').toStdString();
    }
}

TEST_P(SQLBuilderDb, SystemObjectsHiddenWithoutSys)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "system tables of all schemas are listed by PostgreSQL";
    // One user table, so that the system objects are not all there is.
    const QString schema = DbTest::UniqueName("tvm_sbsys");
    Ddl("create schema " + schema);
    drops << "drop schema " + schema + " cascade";
    Ddl("create table " + schema + ".t (a integer)");
    MakePanel();
    Load([&] { panel->RefreshSQLBuilder(); });
    Load([&] { panel->SchemaBox()->setCurrentIndex(0); }); // every schema
    // Counts names such as pg_class, and also pg_catalog.pg_class if qualified, since both start
    // with pg_. Each comparison adds 0 or 1.
    const auto catalogObjects = [&] {
        int n = 0;
        for (const QString &c : Captions())
            n += c.startsWith("pg_");
        return n;
    };
    const int hidden = catalogObjects();
    EXPECT_EQ(hidden, 0);
    // No load is awaited here: the check box filters the list already fetched.
    panel->SysCheckBox()->setChecked(true);
    const int shown = catalogObjects();
    QSet<QString> types;
    for (int r = 0; r < panel->ObjectCount(); ++r)
        types << panel->ObjectList()->model()->index(r, 1).data().toString();
    EXPECT_GT(shown, hidden) << QStringList(types.values()).join(",").toStdString() << " "
                             << panel->ObjectCount();
    // Being above zero would be met by one stray object; this asks for a real part of the catalog.
    EXPECT_GT(shown, 10);
}

// Without "Use Schema", a table of another schema (database on MySQL) than the session's own
// is named so that the generated statements reach it, not a table of the same name at home.
TEST_P(SQLBuilderDb, TablesOutsideTheCurrentSchemaAreQualified)
{
    const Kind kind = B().kind;
    if (kind != Kind::Pg && kind != Kind::Mysql)
        GTEST_SKIP() << "one schema a session";
    const bool pg = kind == Kind::Pg;
    const QString q = pg ? "\"" : "`";
    const QString suffix = DbTest::UniqueName("").mid(1);
    // A blank, upper case and the server's own quote character in the other schema's name.
    const QString other = "Odd " + q + "Sch" + suffix;
    // An embedded quote is doubled inside the quotes: Odd "Sch1 becomes "Odd ""Sch1" on
    // PostgreSQL. The copy is needed because replace changes the string in place.
    const QString otherQuoted = q + QString(other).replace(q, q + q) + q;
    const QString table = "t" + suffix;
    Ddl((pg ? "create schema " : "create database ") + otherQuoted);
    drops << (pg ? "drop schema " + otherQuoted + " cascade" : "drop database " + otherQuoted);
    Ddl(QStringLiteral("create table %1 (a integer)").arg(table));
    drops.prepend("drop table " + table);
    // The two tables share a name and differ in their row, 1 at home and 2 in the other schema, so
    // the value read back tells which one a statement reached.
    Ddl(QStringLiteral("insert into %1 values (1)").arg(table));
    Ddl(QStringLiteral("create table %1.%2 (a integer)").arg(otherQuoted, table));
    Ddl(QStringLiteral("insert into %1.%2 values (2)").arg(otherQuoted, table));

    MakePanel();
    Load([&] { panel->RefreshSQLBuilder(); });
    ASSERT_FALSE(cm.Schema().isEmpty());
    const auto readA = [&](const QString &sql) {
        TDbQuery query(cm.ZConn());
        // Parameter checking is off so that the text goes to the server as generated, and the
        // closing semicolon is taken off before it is run.
        query.SetParamCheck(false);
        query.SetSQL(QString(sql).remove(QLatin1Char(';')));
        query.Open();
        return query.IsEmpty() ? QString("no row") : query.Fields(0)->AsString();
    };
    // At home the name stays as it is; in the other schema it is qualified.
    EXPECT_TRUE(Captions().contains(table)) << Captions().join(", ").toStdString();
    Load([&] { panel->SchemaBox()->setCurrentText(other); });
    const QString qualified = otherQuoted + "." + table;
    // Compared as a whole list: the other schema holds this one table, so the table at home must
    // not show up beside it.
    EXPECT_EQ(Captions(), QStringList{qualified});
    // The column statements below are built from loaded details, so these have to arrive first.
    SelectWithDetails(0);
    panel->PopupQueryClick(3); // select * from
    panel->PopupQueryClick(4); // the full select
    panel->PopupQueryClick(5);
    panel->PopupQueryClick(6);
    ASSERT_EQ(tabs.editors.size(), 4u);
    EXPECT_EQ(readA(tabs.editors[0]->Text()), "2") << tabs.editors[0]->Text().toStdString();
    EXPECT_EQ(readA(tabs.editors[1]->Text()), "2") << tabs.editors[1]->Text().toStdString();
    // Insert and update are compared as text instead of being run, since they carry placeholders
    // and an unfinished where clause.
    EXPECT_TRUE(tabs.editors[2]->Text().startsWith("insert into " + qualified + "\r\n"));
    EXPECT_TRUE(tabs.editors[3]->Text().startsWith("update " + qualified + " set"));
    // "Use Schema" names the schema once, as before.
    panel->SchemaCheckBox()->setChecked(true);
    EXPECT_EQ(Captions(), QStringList{qualified});
}

// The backend's name becomes part of the test name, so it has to be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, SQLBuilderDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
