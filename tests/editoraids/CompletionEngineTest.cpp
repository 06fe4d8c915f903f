#include "editoraids/completion/CompletionWordScan.h"
#include "editoraids/completion/TypingPopupEngine.h"

#include "../support/FakeCompletionSource.h"
#include "connections/connmanager/KeywordLists.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Engine
{
    Engine()
    {
        source.FillServer();
        engine.OnListArrived = [this] { ++arrivals; };
    }
    // Sets up the request for a line typed up to Caret (1-based; the trigger right before it).
    TPopupFill Setup(const QString &line, QChar trigger, bool forced = false,
                     const QString &selected = QString())
    {
        engine.EditorLineText = line;
        engine.EditorCharIndex = engine.EditorStartIndex = engine.EditorStopIndex =
            int(line.size()) + 1;
        engine.ContextTriggerChar = trigger;
        return engine.Setup(selected, forced);
    }
    // Setup until nothing is missing any more (each missing list is read once).
    TPopupFill SetupAll(const QString &line, QChar trigger, bool forced = false)
    {
        TPopupFill fill = TPopupFill::Pending;
        for (int i = 0; i < 5 && fill == TPopupFill::Pending; ++i)
            fill = Setup(line, trigger, forced);
        return fill;
    }
    QStringList Items() const { return engine.MatchingItems(); }

    FakeCompletionSource source;
    TTypingPopupEngine engine{source};
    int arrivals = 0;
};

const QChar dot(u'.');

} // namespace

TEST(CompletionWordScan, FindsTheWordAroundTheCaret)
{
    struct Case
    {
        const char *line;
        int caret;
        int start, end;
        bool afterDot;
    } cases[] = {
        {"select emp", 11, 8, 11, false},       // caret after the last word
        {"select employees", 10, 8, 17, false}, // inside: the whole word
        {"select hr.emp", 14, 11, 14, true},    // a qualified name: only the part after "."
        {"select hr.", 11, 11, 11, true},       // right after the dot: an empty word
        {"a, \"Odd\"$x", 11, 4, 11, false},     // quotes and $ are word characters
        {"from `wi", 9, 6, 9, false},           // a backtick too
        {"select ", 8, 8, 8, false},            // after a blank: nothing
        {"emp", 1, 1, 4, false},                // at the line start the word runs right
        {"ab", 9, 1, 3, false},                 // a caret past the line's end
        {"from \"t.", 9, 6, 9, false},           // a quoted name's dot is part of the name
        {"from `a.b` x", 9, 6, 11, false},      // also in the middle of it
        {"from \"s\".\"t", 12, 10, 12, true},    // a dot between quoted names qualifies
        {"'a\"b'.c", 8, 7, 8, true},             // a quote inside a literal opens no name
    };
    for (const Case &c : cases) {
        const TCompletionWord w = ScanCompletionWord(QString::fromUtf8(c.line), c.caret);
        EXPECT_EQ(w.Start, c.start) << c.line;
        EXPECT_EQ(w.End, c.end) << c.line;
        EXPECT_EQ(w.AfterDot, c.afterDot) << c.line;
    }
}

TEST(CompletionEngine, SetupDecisions)
{
    struct Case
    {
        const char *line;
        bool forced;
        TPopupFill fill;
        TPopupListType list;
        const char *schema;
        const char *object;
        QStringList items;
    } cases[] = {
        {"select 1", false, TPopupFill::NoPopup, pltTables, "", "", {}},
        {"select a.b", false, TPopupFill::NoPopup, pltTables, "", "", {}},
        // Forced after a qualified name: the tables of the current schema.
        {"select a.b",
         true,
         TPopupFill::Show,
         pltTables,
         "hr",
         "",
         {"\"Mixed\"", "a_b", "axb", "employees"}},
        {"select e",
         false,
         TPopupFill::Show,
         pltColumns,
         "hr",
         "employees",
         {"id", "first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        {"select sales", false, TPopupFill::Show, pltTables, "sales", "", {"orders"}},
        {"select SALES", false, TPopupFill::Show, pltTables, "sales", "", {"orders"}},
        // Names reach the catalogue exactly: "a_b" never stands for "axb".
        {"select a_b", false, TPopupFill::Show, pltColumns, "hr", "a_b", {"ab_col"}},
        {"select \"Mixed\"", false, TPopupFill::Show, pltColumns, "hr", "Mixed", {"\"Col One\""}},
        // "schema.table.": that table's columns, in any schema.
        {"select sales.orders",
         false,
         TPopupFill::Show,
         pltColumns,
         "sales",
         "orders",
         {"order_id"}},
        {"select HR.\"Mixed\"", true, TPopupFill::Show, pltColumns, "hr", "Mixed", {"\"Col One\""}},
        {"select sales.employees", false, TPopupFill::NoPopup, pltTables, "", "", {}},
        {"select x",
         false,
         TPopupFill::Show,
         pltTables,
         "hr",
         "",
         {"\"Mixed\"", "a_b", "axb", "employees"}},
    };
    for (const Case &c : cases) {
        Engine f;
        f.source.aliases.insert(QStringLiteral("e"), QStringLiteral("hr.employees"));
        const TPopupFill fill = f.SetupAll(QString::fromUtf8(c.line) + dot, dot, c.forced);
        EXPECT_EQ(fill, c.fill) << c.line;
        if (fill != TPopupFill::Show)
            continue;
        EXPECT_EQ(f.engine.CurrentListType, c.list) << c.line;
        EXPECT_EQ(f.engine.CurrentSchema, QString::fromUtf8(c.schema)) << c.line;
        EXPECT_EQ(f.engine.CurrentObject, QString::fromUtf8(c.object)) << c.line;
        EXPECT_EQ(f.Items(), c.items) << c.line;
    }
}

TEST(CompletionEngine, MissingListsAreRequestedNotWaitedFor)
{
    Engine f;
    // Nothing in memory: the schema list is asked for, the set-up answers at once.
    f.source.AnswerDelayMs = 1000000;
    EXPECT_EQ(f.Setup("select e.", dot), TPopupFill::Pending);
    EXPECT_EQ(f.source.requests, QStringList{"Schemas:."});
    EXPECT_EQ(f.arrivals, 0);
    // Once it is there the next set-up goes on to the tables of the current schema, then
    // the columns; each arrival is told.
    f.source.AnswerDelayMs = -1;
    f.source.requests.clear();
    EXPECT_EQ(f.Setup("select employees.", dot), TPopupFill::Pending);
    EXPECT_EQ(f.arrivals, 1);
    EXPECT_EQ(f.Setup("select employees.", dot), TPopupFill::Pending);
    EXPECT_EQ(f.Setup("select employees.", dot), TPopupFill::Pending);
    EXPECT_EQ(f.Setup("select employees.", dot), TPopupFill::Show);
    EXPECT_EQ(f.source.requests, QStringList({"Schemas:.", "Tables:hr.", "Columns:hr.employees"}));
    EXPECT_EQ(f.arrivals, 3);
    // Lists already in memory are not asked for again (columns are, per request).
    f.source.requests.clear();
    f.source.columns.clear();
    EXPECT_EQ(f.Setup("select employees.", dot), TPopupFill::Pending);
    EXPECT_EQ(f.source.requests, QStringList{"Columns:hr.employees"});
    // Without a connection nothing is asked for.
    f.source.connected = false;
    f.source.requests.clear();
    EXPECT_EQ(f.Setup("select x.", dot), TPopupFill::NoPopup);
    EXPECT_TRUE(f.source.requests.isEmpty());
}

TEST(CompletionEngine, UnknownWordBecomesTempAliasOfTheTableOpened)
{
    Engine f;
    ASSERT_EQ(f.SetupAll("select x.", dot), TPopupFill::Show);
    EXPECT_EQ(f.engine.CurrentListType, pltTables);
    EXPECT_EQ(f.engine.TempAlias(), "x");
    TPopupFill fill = f.engine.LevelDown("employees");
    if (fill == TPopupFill::Pending)
        fill = f.engine.SwitchList(f.engine.CurrentListType);
    ASSERT_EQ(fill, TPopupFill::Show);
    EXPECT_EQ(f.engine.CurrentListType, pltColumns);
    EXPECT_EQ(f.source.aliases.value("x"), "employees");
    // A table of another schema is aliased with its schema.
    Engine g;
    ASSERT_EQ(g.SetupAll("select y.", dot), TPopupFill::Show);
    ASSERT_EQ(g.engine.LevelUp(), TPopupFill::Show);
    EXPECT_EQ(g.engine.CurrentListType, pltSchemas);
    if (g.engine.LevelDown("sales") == TPopupFill::Pending)
        g.engine.SwitchList(pltTables);
    if (g.engine.LevelDown("orders") == TPopupFill::Pending)
        g.engine.SwitchList(pltColumns);
    EXPECT_EQ(g.engine.CurrentListType, pltColumns);
    EXPECT_EQ(g.source.aliases.value("y"), "sales.orders");
    // A quoted table's raw name reaches the catalogue, not its quoted display.
    Engine h;
    ASSERT_EQ(h.SetupAll("select z.", dot), TPopupFill::Show);
    if (h.engine.LevelDown("\"Mixed\"") == TPopupFill::Pending)
        h.engine.SwitchList(pltColumns);
    EXPECT_EQ(h.engine.CurrentObject, "Mixed");
    EXPECT_EQ(h.Items(), QStringList{"\"Col One\""});
}

TEST(CompletionEngine, EmptyColumnListFallsBackToTables)
{
    Engine f;
    f.source.serverColumns["hr.employees"].clear();
    ASSERT_EQ(f.SetupAll("select employees.", dot), TPopupFill::Show);
    EXPECT_EQ(f.engine.CurrentListType, pltTables);
}

TEST(CompletionEngine, FilterByPrefixThenSubstring)
{
    Engine f;
    ASSERT_EQ(f.SetupAll("select employees.", dot), TPopupFill::Show);
    struct Step
    {
        QChar key;
        QStringList items;
    } steps[] = {
        {u'f', {"first_name"}},
        {QChar(8), {"id", "first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        // "a", "am": no entry starts with them, several contain them (ignoring case).
        {u'a', {"first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        {u'M', {"first_name", "last_name", "\"NAME\""}},
        {QChar(8), {"first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        {QChar(8), {"id", "first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        // A word typed without a quote starts a name the list shows quoted.
        {u'n', {"\"NAME\""}},
        {QChar(8), {"id", "first_name", "last_name", "\"NAME\"", "\"HireDate\""}},
        {u'l', {"last_name"}},
        {u'z', {}},
    };
    f.engine.SetFilter(QString());
    for (const Step &s : steps) {
        f.engine.ApplyFilterKey(s.key);
        EXPECT_EQ(f.Items(), s.items) << f.engine.CurrentString.toStdString();
    }
    EXPECT_TRUE(f.Items().isEmpty());
    EXPECT_EQ(f.engine.InitialRow(), -1);
    f.engine.ResetFilter();
    EXPECT_EQ(f.Items().size(), 5);
}

TEST(CompletionEngine, AcceptedText)
{
    // Columns after an alias: the first follows "e.", the rest carry the alias.
    Engine f;
    f.source.aliases.insert("e", "hr.employees");
    ASSERT_EQ(f.SetupAll("select e.", dot), TPopupFill::Show);
    EXPECT_EQ(f.engine.AcceptText({"first_name", "last_name"}), "first_name, e.last_name");
    EXPECT_EQ(f.engine.AcceptText({}), "");

    // Tables of another schema than the connection's are qualified; the choice is kept for
    // the next use.
    Engine g;
    ASSERT_EQ(g.SetupAll("select ", QChar(), true), TPopupFill::Show);
    g.engine.LevelUp();
    if (g.engine.LevelDown("sales") == TPopupFill::Pending)
        g.engine.SwitchList(pltTables);
    EXPECT_EQ(g.engine.AcceptText({"orders"}), "sales.orders");
    EXPECT_EQ(g.engine.LastSchemaName(), "sales");
    ASSERT_EQ(g.Setup("select ", QChar(), true), TPopupFill::Show);
    EXPECT_EQ(g.engine.CurrentSchema, "sales");
    // Tables of the current schema are not qualified; the case rule applies.
    Engine h;
    h.source.caseChange = ccUpper;
    ASSERT_EQ(h.SetupAll("select ", QChar(), true), TPopupFill::Show);
    EXPECT_EQ(h.Items(), QStringList({"\"Mixed\"", "A_B", "AXB", "EMPLOYEES"}));
    EXPECT_EQ(h.engine.AcceptText({"EMPLOYEES", "\"Mixed\""}), "EMPLOYEES, \"Mixed\"");
    EXPECT_EQ(h.engine.LastTableName(), "employees");
    // After a new login the schema and table start again from the connection's.
    h.source.login = 2;
    h.source.schema = "sales";
    ASSERT_EQ(h.SetupAll("select ", QChar(), true), TPopupFill::Show);
    EXPECT_EQ(h.engine.CurrentSchema, "sales");
    EXPECT_EQ(h.engine.CurrentObject, "");
}

TEST(CompletionEngine, InitialRowFollowsTheSelectedWord)
{
    Engine f;
    f.SetupAll("select ", QChar(), true);
    ASSERT_EQ(f.Setup("select emp", QChar(), true, "emp"), TPopupFill::Show);
    EXPECT_EQ(f.Items().at(f.engine.InitialRow()), "employees");
    ASSERT_EQ(f.Setup("select zz", QChar(), true, "zz"), TPopupFill::Show);
    EXPECT_EQ(f.engine.InitialRow(), 0);
    // With or without a quote opened before it, the name is matched, shown quoted or not.
    for (const char *word : {"`emp", "\"emp", "`mix", "\"Mix", "Mix", "mi"}) {
        ASSERT_EQ(f.Setup(QStringLiteral("select ") + word, QChar(), true, word), TPopupFill::Show);
        EXPECT_EQ(f.Items().at(f.engine.InitialRow()),
                  QByteArray(word).contains("mp") ? QStringLiteral("employees")
                                                  : QStringLiteral("\"Mixed\""))
            << word;
    }
    // A word typed without a quote finds a column the list shows quoted, not the first row.
    Engine g;
    ASSERT_EQ(g.SetupAll("select employees.", dot), TPopupFill::Show);
    ASSERT_EQ(g.Setup("select employees.", dot, false, "hire"), TPopupFill::Show);
    EXPECT_EQ(g.Items().at(g.engine.InitialRow()), "\"HireDate\"");
}

TEST(CompletionEngine, OtherLists)
{
    Engine f;
    f.source.keywordsUpper = false;
    f.SetupAll("select ", QChar(), true);
    ASSERT_EQ(f.engine.SwitchList(pltKeywords), TPopupFill::Show);
    EXPECT_EQ(f.Items().size(), 65);
    EXPECT_EQ(f.Items().first(), "add");
    ASSERT_EQ(f.engine.SwitchList(pltStoredProcedures), TPopupFill::Show);
    EXPECT_EQ(f.Items(), QStringList({"proc_a", "proc_b"}));
    // Keywords need no connection.
    f.source.connected = false;
    EXPECT_EQ(f.engine.SwitchList(pltKeywords), TPopupFill::Show);
    EXPECT_EQ(f.engine.SwitchList(pltTables), TPopupFill::NoPopup);

    EXPECT_EQ(UpperCaseKeywords().size(), 65);
    ASSERT_EQ(LowerCaseKeywords().size(), 65);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(LowerCaseKeywords().at(i), UpperCaseKeywords().at(i).toLower());
    EXPECT_EQ(UpperCaseKeywords().last(), "WITH");
}

TEST(CompletionEngine, Keys)
{
    Engine f;
    f.engine.EditorCharIndex = 10;
    struct Down
    {
        int key;
        int caret;
        TPopupKeyDownAction action;
    } downs[] = {
        {Qt::Key_Backspace, 11, TPopupKeyDownAction::None},
        {Qt::Key_Backspace, 10, TPopupKeyDownAction::Hide},
        {Qt::Key_Tab, 10, TPopupKeyDownAction::Accept},
        {Qt::Key_Escape, 10, TPopupKeyDownAction::Hide},
        {Qt::Key_Down, 10, TPopupKeyDownAction::ToList},
        {Qt::Key_PageUp, 10, TPopupKeyDownAction::ToList},
        {Qt::Key_Home, 10, TPopupKeyDownAction::ToList},
        {Qt::Key_Return, 10, TPopupKeyDownAction::Swallow},
        {Qt::Key_Left, 10, TPopupKeyDownAction::LevelUp},
        {Qt::Key_Right, 10, TPopupKeyDownAction::LevelDown},
        {Qt::Key_A, 10, TPopupKeyDownAction::None},
    };
    for (const Down &d : downs)
        EXPECT_EQ(f.engine.KeyDownAction(d.key, d.caret), d.action) << d.key;
    for (QChar c : QStringLiteral("\r\n"))
        EXPECT_EQ(f.engine.KeyPressAction(c), TPopupKeyPressAction::Accept);
    for (QChar c : QStringLiteral("\t \"`!%&'()*+,./:;<=>?[\\]^{|}"))
        EXPECT_EQ(f.engine.KeyPressAction(c), TPopupKeyPressAction::AcceptPassOn)
            << int(c.unicode());
    for (QChar c : QStringLiteral("aZ9_$#@-~"))
        EXPECT_EQ(f.engine.KeyPressAction(c), TPopupKeyPressAction::Filter) << int(c.unicode());
}
