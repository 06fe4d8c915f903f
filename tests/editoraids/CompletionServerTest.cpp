// The completion lists on each test server (TAVRIMOOR_TEST_PG, _MYSQL, _FB) and SQLite through
// ODBC, read through the query worker: names reach the catalogue exactly and the accepted text
// runs as SQL.
#include "editoraids/completion/ConnCompletionSource.h"
#include "editoraids/completion/TypingPopupEngine.h"

#include "../support/TestLogins.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

class CompletionServer : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        const QString key = DbTest::UniqueName("tvm_cmp");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        cm.LogoutDelayMs = 0;
        cm.LoginListManager().Add(login.Item.release());
        cm.Login(key, login.Password);
        ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
        source = std::make_unique<TConnCompletionSource>(cm, GetAliasManager());
        engine = std::make_unique<TTypingPopupEngine>(*source);
        engine->OnListArrived = [this] { ++arrivals; };
    }
    void TearDown() override
    {
        engine.reset();
        source.reset();
        if (cm.Connected() && !drops.isEmpty())
            DbTest::RunDrops(*cm.ZConn(), drops,
                             [&](const QString &s) { DbTest::Ddl(*cm.ZConn(), s); });
    }
    const TBackend &B() const { return GetParam(); }
    QString Quoted(const QString &name) const
    {
        return B().kind == Kind::Mysql ? u'`' + name + u'`' : u'"' + name + u'"';
    }
    // Sets up "select <word>." until no list is missing, each missing list waited for on the
    // event loop.
    TPopupFill SetupAfterDot(const QString &word)
    {
        const QString line = QStringLiteral("select ") + word + u'.';
        engine->EditorLineText = line;
        engine->EditorCharIndex = engine->EditorStartIndex = engine->EditorStopIndex =
            int(line.size()) + 1;
        TPopupFill fill = TPopupFill::Pending;
        for (int i = 0; i < 6 && fill == TPopupFill::Pending; ++i) {
            engine->ContextTriggerChar = u'.';
            fill = engine->Setup(QString(), false);
            if (fill != TPopupFill::Pending)
                break;
            const int before = arrivals;
            QElapsedTimer t;
            t.start();
            while (arrivals == before && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (arrivals == before)
                return TPopupFill::Pending;
        }
        return fill;
    }
    // Sets up Ctrl+Space on "select * from <typed>", the typed word selected, until no list
    // is missing, each missing list waited for on the event loop.
    TPopupFill SetupForcedOn(const QString &typed)
    {
        engine->EditorLineText = QStringLiteral("select * from ") + typed;
        engine->EditorCharIndex = engine->EditorStopIndex =
            int(engine->EditorLineText.size()) + 1;
        engine->EditorStartIndex = engine->EditorCharIndex - int(typed.size());
        TPopupFill fill = TPopupFill::Pending;
        for (int i = 0; i < 6 && fill == TPopupFill::Pending; ++i) {
            const int before = arrivals;
            engine->ContextTriggerChar = QChar();
            fill = engine->Setup(typed, true);
            QElapsedTimer t;
            t.start();
            while (fill == TPopupFill::Pending && arrivals == before && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return fill;
    }
    int Columns(const QString &sql)
    {
        TDbQuery q(cm.ZConn());
        q.SetSQL(sql);
        q.Open();
        return q.FieldCount();
    }

    QTemporaryDir dir;
    QStringList drops;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TConnCompletionSource> source;
    std::unique_ptr<TTypingPopupEngine> engine;
    int arrivals = 0;
};

} // namespace

TEST_P(CompletionServer, ExactNamesAndQuotedColumns)
{
    const Kind kind = B().kind;
    // "a_b" as a pattern would also match "axb".
    const QString base = DbTest::UniqueName("tvm_cmp");
    const QString ab = base + "_a_b", axb = base + "_axb";
    drops << DbTest::DropTable(kind, ab) << DbTest::DropTable(kind, axb);
    DbTest::Ddl(
        *cm.ZConn(),
        QStringLiteral("CREATE TABLE %1 (ab_col integer, %2 integer)").arg(ab, Quoted("MixedCol")));
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (axb_col integer)").arg(axb));

    ASSERT_EQ(SetupAfterDot(ab), TPopupFill::Show);
    EXPECT_EQ(engine->CurrentListType, pltColumns);
    EXPECT_EQ(engine->CurrentObject, DbTest::StoredName(kind, ab));
    const QStringList items = engine->SourceItems();
    ASSERT_EQ(items.size(), 2) << items.join(", ").toStdString();
    EXPECT_EQ(items.at(0).compare("ab_col", Qt::CaseInsensitive), 0);
    EXPECT_FALSE(items.join(" ").contains("axb", Qt::CaseInsensitive));
    if (kind == Kind::Pg)
        EXPECT_EQ(items.at(1), "\"MixedCol\"");
    // The accepted text is SQL the server takes: both columns, quoted where they must be.
    const QString text = engine->AcceptText(items);
    EXPECT_EQ(Columns(QStringLiteral("select %1 from %2").arg(text, ab)), 2) << text.toStdString();

    // A word that names nothing: the tables are offered, and opening one makes the word its
    // temporary alias.
    const QString word = DbTest::UniqueName("zz");
    ASSERT_EQ(SetupAfterDot(word), TPopupFill::Show);
    EXPECT_EQ(engine->CurrentListType, pltTables);
    EXPECT_TRUE(engine->SourceItems().join(" ").contains(ab, Qt::CaseInsensitive));
    const int before = arrivals;
    if (engine->LevelDown(engine->SourceItems().filter(axb, Qt::CaseInsensitive).value(0)) ==
        TPopupFill::Pending) {
        QElapsedTimer t;
        t.start();
        while (arrivals == before && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(engine->SwitchList(engine->CurrentListType), TPopupFill::Show);
    }
    EXPECT_EQ(engine->CurrentListType, pltColumns);
    ASSERT_EQ(SetupAfterDot(word), TPopupFill::Show);
    EXPECT_EQ(engine->CurrentObject.compare(axb, Qt::CaseInsensitive), 0);
    EXPECT_EQ(engine->SourceItems().size(), 1);
    GetAliasManager().AddTempAlias(word, QString());
}

// A name before "." is read as the server reads it: quoted exactly (backticks on MariaDB),
// unquoted folded as the server stores names; two tables whose names differ only in case each
// give their own columns.
TEST_P(CompletionServer, NamesBeforeTheDotAreReadAsTheServerReadsThem)
{
    const Kind kind = B().kind;
    const QString base = DbTest::UniqueName("tvm_cmq");
    const QString odd = base + " odd name";
    drops << DbTest::DropTable(kind, Quoted(odd));
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (odd_col integer)").arg(Quoted(odd)));
    struct Case
    {
        QString word, object, column;
    };
    std::vector<Case> cases = {{Quoted(odd), odd, DbTest::StoredName(kind, "odd_col")}};
    // SQLite keeps one table per name whatever its case.
    if (kind != Kind::OdbcSqlite) {
        const QString mixed = QString(base).replace(0, 1, u'T');
        drops << DbTest::DropTable(kind, Quoted(mixed)) << DbTest::DropTable(kind, base);
        DbTest::Ddl(*cm.ZConn(),
                    QStringLiteral("CREATE TABLE %1 (%2 integer)").arg(Quoted(mixed), Quoted("BigCol")));
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (small_col integer)").arg(base));
        const QString stored = DbTest::StoredName(kind, base);
        cases.push_back({base, stored, DbTest::StoredName(kind, "small_col")});
        cases.push_back({Quoted(mixed), mixed, "BigCol"});
        // Unquoted in another case: the server's folding decides (MariaDB keeps the case).
        if (kind != Kind::Mysql)
            cases.push_back({base.toUpper(), stored, DbTest::StoredName(kind, "small_col")});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        ASSERT_EQ(SetupAfterDot(c.word), TPopupFill::Show);
        EXPECT_EQ(engine->CurrentListType, pltColumns);
        EXPECT_EQ(engine->CurrentObject, c.object);
        QStringList names;
        for (QString item : engine->SourceItems())
            names << item.remove(u'"').remove(u'`');
        EXPECT_EQ(names, QStringList{c.column});
    }
}

// Completion inside an opened quote (a backtick on MariaDB) chooses the table whose name was
// begun and the accepted text replaces the quote with it; after "schema.table." the table's
// columns are listed, and the text accepted after it runs.
TEST_P(CompletionServer, InsideAQuoteAndAfterSchemaTableDot)
{
    const Kind kind = B().kind;
    const QString table = DbTest::UniqueName("tvm_cmw");
    drops << DbTest::DropTable(kind, table);
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (w_col integer)").arg(table));

    const QString typed = Quoted(table).left(int(table.size()) - 1);
    ASSERT_EQ(SetupForcedOn(typed), TPopupFill::Show);
    ASSERT_GE(engine->InitialRow(), 0);
    const QString entry = engine->MatchingItems().at(engine->InitialRow());
    EXPECT_EQ(QString(entry).remove(u'"').remove(u'`').compare(table, Qt::CaseInsensitive), 0)
        << entry.toStdString();
    EXPECT_EQ(Columns(QStringLiteral("select * from ") + engine->AcceptText({entry})), 1);

    const QString schema = source->CurrentSchema();
    if (schema.isEmpty())
        return; // no schemas on this server
    const QString qualified = schema + u'.' + table;
    ASSERT_EQ(SetupAfterDot(qualified), TPopupFill::Show);
    EXPECT_EQ(engine->CurrentListType, pltColumns);
    const QStringList items = engine->SourceItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).compare("w_col", Qt::CaseInsensitive), 0);
    EXPECT_EQ(
        Columns(QStringLiteral("select %1.%2 from %1").arg(qualified, engine->AcceptText(items))),
        1);
}

// A word typed without a quote finds the table the server's list shows quoted (a name with a
// blank), not the list's first row; its accepted text is a name the server takes.
TEST_P(CompletionServer, AnUnquotedWordFindsANameShownQuoted)
{
    const Kind kind = B().kind;
    const QString word = DbTest::UniqueName("Ord");
    const QString table = word + QStringLiteral(" Items");
    drops << DbTest::DropTable(kind, Quoted(table));
    DbTest::Ddl(*cm.ZConn(), QStringLiteral("CREATE TABLE %1 (w_col integer)").arg(Quoted(table)));

    ASSERT_EQ(SetupForcedOn(word), TPopupFill::Show);
    ASSERT_GE(engine->InitialRow(), 0);
    const QString entry = engine->MatchingItems().at(engine->InitialRow());
    EXPECT_EQ(entry.mid(1, table.size()).compare(table, Qt::CaseInsensitive), 0)
        << entry.toStdString();
    EXPECT_EQ(Columns(QStringLiteral("select * from ") + engine->AcceptText({entry})), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, CompletionServer, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
