/*
 * Feeds statement texts and server protocol names to DispatchStatement and checks which command it
 * picks, along with the argument, dataset flag and bind-variable range it returns. Those results
 * then go to the next steps: the dataset flag to ChooseQueueOperation, the whole dispatch to
 * TextNotTaken and TextNotTakenMessage. ReadOnlyRefusal is tested apart, from text and protocol
 * alone. The tests are tables walked by a loop; they share no state, open no connection and can
 * run in any order.
 */
#include "querytab/runner/ScriptDispatch.h"

#include <gtest/gtest.h>

namespace {

using C = TScriptCommand;

// Turns a command into text so that a failed comparison prints a readable name, not a number.
const char *Name(C c)
{
    // Entries are picked by the enumerator's integer value, so their order must follow
    // TScriptCommand. A new enumerator needs its name at the same position; otherwise the names
    // after it shift, and a value past the last entry would read outside the array.
    static const char *names[] = {"Sql",        "StartTransaction",
                                  "Commit",     "Rollback",
                                  "Accept",     "Beep",
                                  "Clear",      "Column",
                                  "Connect",    "Define",
                                  "StoredProc", "StoredProcRows",
                                  "Export",     "Host",
                                  "Pause",      "Print",
                                  "Prompt",     "Set",
                                  "IsqlSet",    "Spool",
                                  "Start",      "TTitle",
                                  "Undefine",   "Variable",
                                  "Whenever"};
    // There is no range check: the value must be one of the enumerators named above.
    return names[int(c)];
}

// One expectation of the simple tables. The default protocol lets a row give just text and
// command, so such a row is tested under PostgreSQL's rules, which matters for CALL and EXECUTE.
struct Case
{
    const char *text;
    C command;
    const char *protocol = "POSTGRESQL";
};

// Used by the tables that check only the command; tests that also need the argument, the dataset
// flag or specific literal rules call DispatchStatement themselves.
void Check(const Case &c)
{
    // The third argument, the literal rules, is left to its default here. Rows that depend on a
    // server's own quoting belong in a test that passes TSqlLiteralRules.
    const TStatementDispatch d = DispatchStatement(QString::fromUtf8(c.text), c.protocol);
    // EXPECT, unlike ASSERT, lets the loop go on after a failure, so one run reports every wrong
    // row; the streamed text tells which row it was.
    EXPECT_STREQ(Name(d.Command), Name(c.command)) << c.text << " under " << c.protocol;
}

} // namespace

// Each command at its shortest spelling is recognised; one letter shorter it is SQL.
TEST(ScriptDispatch, CommandsAtTheirShortestSpelling)
{
    // Most rows come in pairs around the limit: "COL a" is COLUMN while "CO a" goes to the server.
    // PR is too short for both PRINT and PROMPT, so it appears twice as SQL. The CALL row has a
    // bind variable on purpose: under the default PostgreSQL protocol, a CALL without one is
    // dispatched as SQL, and the row would then say nothing about the spelling.
    const Case cases[] = {
        {"ACC name", C::Accept},
        {"AC name", C::Sql},
        {"BEEP", C::Beep},
        {"BEE", C::Sql},
        {"CL SCREEN", C::Clear},
        {"C SCREEN", C::Sql},
        {"COL a FORMAT 999", C::Column},
        {"CO a", C::Sql},
        {"CONN", C::Connect},
        {"CON", C::Sql},
        {"DEF x = 1", C::Define},
        {"DE x = 1", C::Sql},
        {"EXEC p(1)", C::StoredProc},
        {"EXE p(1)", C::Sql},
        {"CALL p(:x)", C::StoredProc},
        {"CAL p(1)", C::Sql},
        {"EXECR p", C::StoredProcRows},
        {"CALLR p", C::StoredProcRows},
        {"EXP CSV f.csv", C::Export},
        {"EX CSV f.csv", C::Sql},
        {"HOST ls", C::Host},
        {"HOS ls", C::Sql},
        {"PAU wait", C::Pause},
        {"PA wait", C::Sql},
        {"PRI :x", C::Print},
        {"PR :x", C::Sql},
        {"PRO hello", C::Prompt},
        {"PR hello", C::Sql},
        {"SET ECHO ON", C::Set},
        {"SE ECHO ON", C::Sql},
        {"SPO out", C::Spool},
        {"SP out", C::Sql},
        {"STA f.sql", C::Start},
        {"ST f.sql", C::Sql},
        {"TTI 'Title'", C::TTitle},
        {"TT 'Title'", C::Sql},
        {"UNDEF x", C::Undefine},
        {"UNDE x", C::Sql},
        {"VAR x NUMBER", C::Variable},
        {"VA x NUMBER", C::Sql},
        {"WHENEVER SQLERROR EXIT", C::Whenever},
        {"WHENEVE SQLERROR EXIT", C::Sql},
        {"COMMIT", C::Commit},
        {"COMMI", C::Sql},
        {"ROLLBACK", C::Rollback},
        {"ROLLBAC", C::Sql},
        {"START TRANS", C::StartTransaction},
        // Case, comments and the final semicolon do not matter.
        {"/* c */ define x = 1;", C::Define},
        {"-- c\r\n  Commit;", C::Commit},
        {"select 1 from dual", C::Sql},
    };
    for (const Case &c : cases)
        Check(c);
}

// A statement beginning with @ or $ is START or HOST by its first character.
TEST(ScriptDispatch, AtAndDollarPrefixes)
{
    // The prefix needs no space after it but may have one, and a doubled @ is the same command as
    // a single one.
    const Case cases[] = {
        {"@setup.sql arg1", C::Start}, {"@ setup.sql", C::Start}, {"@@nested.sql", C::Start},
        {"$ls -l", C::Host},           {"$ ls", C::Host},
    };
    for (const Case &c : cases)
        Check(c);
    // The final semicolon and the comment behind it are cut from the argument, but the "$" stays,
    // so the code that runs HOST has to expect the prefix in its text.
    EXPECT_EQ(DispatchStatement("$ls -l; -- c", "POSTGRESQL").Argument, "$ls -l");
}

// SET statements the tab does not know are the server's.
TEST(ScriptDispatch, SetStatementsOfTheServerGoToTheDatabase)
{
    // The word after SET decides, and each setting has its own shortest spelling: RECORDLIM is
    // ours, RECORDLI is the server's. A SET with nothing after it is also passed on rather than
    // treated as a command with a missing operand.
    const Case cases[] = {
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", C::Sql},
        {"SET ROLE admin", C::Sql},
        {"SET search_path TO public", C::Sql},
        {"SET ARR 500", C::Sql}, // ARRAYSIZE must be written in full
        {"SET ARRAYSIZE 500", C::Set},
        {"SET DEF OFF", C::Set},
        {"SET SCAN OFF", C::Set},
        {"SET FEED ON", C::Set},
        {"SET RECORDLIM 10", C::Set},
        {"SET RECORDLI 10", C::Sql},
        {"SET ENCODING UTF-8", C::Set},
        {"SET", C::Sql},
    };
    for (const Case &c : cases)
        Check(c);
}

// COMMIT, ROLLBACK and START TRANSACTION act on the connection only in their plain forms; the
// other forms mean something else and go to the server.
TEST(ScriptDispatch, TransactionForms)
{
    // COMMIT and ROLLBACK stay ours with nothing or with one WORK or TRANSACTION after them.
    // "ROLLBACK WORK" is a Rollback, but "ROLLBACK WORK TO SAVEPOINT s" has more words and becomes
    // SQL; taking it as a plain rollback would discard the whole transaction instead of the part
    // after the savepoint. START TRANSACTION with options becomes SQL too, not the file command.
    const Case cases[] = {
        {"COMMIT", C::Commit},
        {"commit work", C::Commit},
        {"COMMIT TRANSACTION;", C::Commit},
        {"ROLLBACK", C::Rollback},
        {"ROLLBACK WORK;", C::Rollback},
        {"rollback transaction", C::Rollback},
        {"START TRANSACTION", C::StartTransaction},
        {"start transaction;", C::StartTransaction},
        {"ROLLBACK TO SAVEPOINT s", C::Sql},
        {"ROLLBACK TO s", C::Sql},
        {"ROLLBACK WORK TO SAVEPOINT s", C::Sql},
        {"COMMIT PREPARED 'x'", C::Sql},
        {"ROLLBACK PREPARED 'x'", C::Sql},
        {"COMMIT AND CHAIN", C::Sql},
        {"START TRANSACTION ISOLATION LEVEL SERIALIZABLE", C::Sql},
        {"START TRANSACTION READ ONLY", C::Sql},
        // START followed by anything else is the file command.
        {"START setup.sql", C::Start},
    };
    for (const Case &c : cases)
        Check(c);
}

// EXECUTE BLOCK is SQL on Firebird, a row-returning query only with RETURNS, and its body's
// ":name" are no bind variables; elsewhere it is a procedure call.
TEST(ScriptDispatch, ExecuteBlockPerProtocol)
{
    // The same text goes to every protocol below, so differences in the results come from the
    // protocol alone.
    const char *block = "EXECUTE BLOCK RETURNS (n INT) AS BEGIN n = 1; SUSPEND; END";
    struct Row
    {
        const char *protocol;
        C command;
        bool hasDataset;
    };
    // The RETURNS clause sets the dataset flag only where the block is SQL. On the other servers
    // the text is a procedure call, and the flag stays false although RETURNS is there.
    const Row rows[] = {{"FIREBIRD", C::Sql, true},
                        {"POSTGRESQL", C::StoredProc, false},
                        {"MYSQL", C::StoredProc, false},
                        {"ODBC_W", C::StoredProc, false}};
    for (const Row &r : rows) {
        const TStatementDispatch d = DispatchStatement(block, r.protocol);
        EXPECT_STREQ(Name(d.Command), Name(r.command)) << r.protocol;
        EXPECT_EQ(d.HasDataset, r.hasDataset) << r.protocol;
        // Only the Firebird row reaches this check. It passes on the flag from the dispatch, as
        // the text starts with EXECUTE and not with a word like SELECT.
        if (r.hasDataset)
            EXPECT_EQ(ChooseQueueOperation(block, "", r.protocol, d.HasDataset),
                      TQueueOperation::Query);
    }
    // EXEC BLOCK is not the Firebird form: the words must be written in full.
    EXPECT_EQ(DispatchStatement("EXEC BLOCK", "FIREBIRD").Command, C::StoredProc);
    // Firebird's EXECUTE PROCEDURE statement goes to the server as written.
    EXPECT_EQ(DispatchStatement("execute procedure p(1)", "FIREBIRD").Command, C::Sql);
    // The word PROCEDURE makes a difference on PostgreSQL: "execute p(1, 'x')" would be a prepared
    // statement there and go to the server, as ExecuteOfAPreparedStatement checks.
    EXPECT_EQ(DispatchStatement("execute procedure p(1)", "POSTGRESQL").Command, C::StoredProc);
    // The R of EXECR is what asks for rows: it sets the flag that later makes ChooseQueueOperation
    // answer Query, while plain EXEC leaves it false.
    EXPECT_TRUE(DispatchStatement("EXECR p", "POSTGRESQL").HasDataset);
    EXPECT_FALSE(DispatchStatement("EXEC p", "POSTGRESQL").HasDataset);
    // MariaDB's SELECT ... INTO OUTFILE, DUMPFILE or @variable answers with no rows.
    for (const char *into : {"select v from t into outfile :f", "SELECT 1 INTO DUMPFILE '/x'",
                             "select 1, 2 into @a, @b"})
        EXPECT_EQ(ChooseQueueOperation(into, "", "MYSQL", false), TQueueOperation::Command)
            << into;
    // INTO alone must not turn a SELECT into a command: with a plain name as target on PostgreSQL
    // it remains a query.
    EXPECT_EQ(ChooseQueueOperation("select 1 into x", "", "POSTGRESQL", false),
              TQueueOperation::Query);
}

// Checks where the header of a Firebird block ends, since only the header may name bind variables.
// BindTextEnd is the length of the text to search: a positive value is the header's length, 0
// means nowhere and -1 means the whole text.
TEST(ScriptDispatch, FirebirdBlockHeader)
{
    struct Row
    {
        const char *text;
        bool returnsRows;
        const char *header; // the text bind variables are looked for in; null: all of it
    };
    // In the first row the header is "execute block ", 14 characters, so the ":x" in the body is
    // not taken for a bind variable. In the second, ":v" in the parameter list lies inside the
    // header and counts, while the same name in VALUES does not. The third has no space between
    // ")" and "as", and the "as" inside "has" must not end the header early.
    const Row rows[] = {
        {"execute block as declare x int = 1; begin insert into t values (:x); end", false,
         "execute block "},
        {"EXECUTE BLOCK (v INT = :v) AS BEGIN INSERT INTO t VALUES (:v); END", false,
         "EXECUTE BLOCK (v INT = :v) "},
        {"execute block (v int = :v)\r\nreturns (has int)as begin has = :v; suspend; end", true,
         "execute block (v int = :v)\r\nreturns (has int)"},
        // RETURNS and AS in comments, literals and quoted names, or inside other words, are
        // not the header's.
        {"execute block /* returns (n int) as */ as begin insert into t values ('returns'); end",
         false, "execute block /* returns (n int) as */ "},
        {"execute block (\"AS\" int = :a) as begin end", false,
         "execute block (\"AS\" int = :a) "},
        {"execute block -- returns\r\nas begin end", false, "execute block -- returns\r\n"},
        {"execute block as begin end -- returns", false, "execute block "},
        {"execute block returns (n int) as begin n = 1; suspend; end", true,
         "execute block returns (n int) "},
        {"execute block (x_as int = :x)", false, nullptr}, // no body: all of it
    };
    for (const Row &r : rows) {
        // BindTextEnd is an offset into this QString, so the header is cut from the same string
        // that was dispatched and not from the UTF-8 bytes.
        const QString text = QString::fromUtf8(r.text);
        const TStatementDispatch d = DispatchStatement(text, "FIREBIRD");
        EXPECT_STREQ(Name(d.Command), "Sql") << r.text;
        EXPECT_EQ(d.HasDataset, r.returnsRows) << r.text;
        // The flag must decide both ways: a block without RETURNS has to be a Command, even when
        // "returns" appears in one of its comments or literals.
        EXPECT_EQ(ChooseQueueOperation(text, "", "FIREBIRD", d.HasDataset),
                  r.returnsRows ? TQueueOperation::Query : TQueueOperation::Command)
            << r.text;
        // QString::left(-1) gives the whole string, so the row without a body compares the -1
        // itself; a comparison of texts could not tell it from an offset at the very end.
        if (r.header)
            EXPECT_EQ(text.left(d.BindTextEnd), QString::fromUtf8(r.header)) << r.text;
        else
            EXPECT_EQ(d.BindTextEnd, -1) << r.text;
    }
    // Other statements look for bind variables everywhere; Firebird's DDL nowhere (a body's
    // ":name" is its own variable).
    EXPECT_EQ(DispatchStatement("select :x from rdb$database", "FIREBIRD").BindTextEnd, -1);
    // The 0 leaves an empty stretch to search, so the user is not asked for ":a", which belongs to
    // the procedure.
    EXPECT_EQ(DispatchStatement("alter procedure p (a int) as begin update t set n = :a; end",
                                "FIREBIRD")
                  .BindTextEnd,
              0);
    EXPECT_EQ(DispatchStatement("create or alter trigger g for t as begin x = :y; end",
                                "FIREBIRD")
                  .BindTextEnd,
              0);
    // The 0 is tied to Firebird: DDL on PostgreSQL keeps -1 and is searched like other statements.
    EXPECT_EQ(DispatchStatement("create table t (n int)", "POSTGRESQL").BindTextEnd, -1);
}

// A MySQL, MariaDB or PostgreSQL CALL whose arguments name no bind variable runs in the session
// as SQL; one with a bind variable or a result variable, EXEC, CALLR, and CALL on other servers
// take the procedure path.
TEST(ScriptDispatch, SessionCallOnMysql)
{
    struct Row
    {
        const char *protocol;
        const char *text;
        C command;
    };
    // The third row has a colon in a literal and another in a comment, and neither makes it a
    // procedure call. Its second literal reads 'it\'s' once C++ has handled the escape, so it ends
    // in the right place only if the backslash is read as MySQL does; otherwise the quotes pair up
    // wrongly. Changing just "@r" to ":r" in the first row gives the fourth, which takes the
    // procedure path.
    const Row rows[] = {
        {"MYSQL", "call p(21, @r)", C::Sql},
        {"MYSQL", "CALL p", C::Sql},
        {"MYSQL", "call p('a:b', 'it\\'s', x=1) -- :c", C::Sql},
        {"MYSQL", "call p(21, :r)", C::StoredProc},
        {"MYSQL", "call :r := f(1)", C::StoredProc},
        {"MYSQL", "exec p(21, @r)", C::StoredProc},
        {"MYSQL", "callr p(21, @r)", C::StoredProcRows},
        {"POSTGRESQL", "call p(21, null)", C::Sql},
        {"POSTGRESQL", "call p(21, :r)", C::StoredProc},
        {"FIREBIRD", "call p(21)", C::StoredProc},
        {"ODBC_W", "call p(21)", C::StoredProc},
    };
    for (const Row &r : rows) {
        // The rules are built from the row's protocol, because the colons can be told apart from
        // those in literals only with that server's quoting.
        const TStatementDispatch d =
            DispatchStatement(QString::fromUtf8(r.text), r.protocol,
                              TSqlLiteralRules::ForProtocol(QLatin1String(r.protocol)));
        EXPECT_STREQ(Name(d.Command), Name(r.command)) << r.text << " under " << r.protocol;
        // A CALL sent as SQL must not claim a dataset, or it would be queued as a query. CALLR may
        // set the flag because its command is StoredProcRows.
        EXPECT_FALSE(d.HasDataset && d.Command == C::Sql) << r.text;
    }
    // A session call is a command.
    EXPECT_EQ(ChooseQueueOperation("call p(21, @r)", "", "MYSQL", false), TQueueOperation::Command);
}

// The handlers get the text the runner promises them.
TEST(ScriptDispatch, HandlerArguments)
{
    struct Row
    {
        const char *text;
        const char *argument;
    };
    // PRINT and VARIABLE lose their command word and the colons before the name, even two of them,
    // whereas ACCEPT, WHENEVER and DEFINE keep the command word. Whoever parses the argument
    // depends on this difference. Trailing blanks, comments and the final semicolon go in both
    // groups: in the ACCEPT row the semicolon stands on the line after the comment, and both are
    // dropped.
    const Row rows[] = {
        {"PRINT :x", "x"},
        {"VARIABLE ::x NUMBER", "x NUMBER"},
        {"var  x number ", "x number"},
        {"ACCEPT x PROMPT 'Name?' -- asked\r\n;", "ACCEPT x PROMPT 'Name?'"},
        {"WHENEVER SQLERROR CONTINUE;", "WHENEVER SQLERROR CONTINUE"},
        {"DEFINE x = 1", "DEFINE x = 1"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DispatchStatement(r.text, "POSTGRESQL").Argument, QString::fromUtf8(r.argument))
            << r.text;
}

TEST(ScriptDispatch, QueueOperationFromMarkersAndText)
{
    struct Row
    {
        const char *text;
        const char *preamble;
        bool hasDataset;
        TQueueOperation op;
    };
    using Q = TQueueOperation;
    const Row rows[] = {
        {"SELECT 1", "", false, Q::Query},
        {"UPDATE t SET a = 1", "", false, Q::Command},
        {"UPDATE t SET a = 1 RETURNING a", "/*+*/\r\n", false, Q::Query},
        {"SELECT 1", "/*-*/", false, Q::Command},
        {"SELECT 1", "-- x\r\n/*+*/ /*-*/", false, Q::Command}, // both: a command
        {"INSERT INTO t VALUES (1)", "", true, Q::Query},       // EXECR, EXECUTE BLOCK
        {"INSERT INTO t VALUES (1)", "/*-*/", true, Q::Command},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ChooseQueueOperation(r.text, r.preamble, "POSTGRESQL", r.hasDataset), r.op)
            << r.text << " / " << r.preamble;
}

// An empty message means that the statement may run; otherwise the message is what the user is
// told.
TEST(ScriptDispatch, ReadOnlyRefusal)
{
    // Both messages are compared word for word, so a change of wording in the code has to be
    // repeated here.
    const QString refused = "Can't run command because user is in read-only mode.";
    const QString forUpdate =
        "Can't run select with \"for update\" because user is in read-only mode.";
    struct Row
    {
        const char *text;
        QString message;
    };
    // FOR UPDATE is found across line breaks and repeated blanks, and with NOWAIT after it. In a
    // comment or a literal the same words are mere text and must not block a harmless SELECT, so a
    // plain search of the statement would not do.
    const Row rows[] = {
        {"SELECT * FROM t", ""},
        {"with x as (select 1) select * from x", ""},
        {"INSERT INTO t VALUES (1)", refused},
        {"EXEC p(1)", refused},
        {"SELECT * FROM t FOR UPDATE", forUpdate},
        {"select * from t\r\n  for   update nowait", forUpdate},
        {"SELECT * FROM t /* for update */", ""},
        {"SELECT 'x for update' FROM t", ""},
        {"SELECT * FROM t WHERE a = ' FOR UPDATE'", ""},
    };
    // Qt treats a null QString and an empty one as equal, so the function may return either for an
    // allowed statement.
    for (const Row &r : rows)
        EXPECT_EQ(ReadOnlyRefusal(r.text, "POSTGRESQL"), r.message) << r.text;
}

// Statements each server accepts are read with that server's literal rules: quotes inside its
// own literal forms split nothing, and a text the rules cannot read still goes to the server.
TEST(ScriptDispatch, LiteralsOfTheLoginsServer)
{
    // The null default of argument means that just the command is checked, which is enough for SQL
    // rows.
    struct DialectCase
    {
        const char *protocol; // driver protocol as the login has it
        const char *text;
        C command;
        const char *argument = nullptr; // checked when set
    };
    // The same characters mean different things per server: "$$it's$$" is one literal on
    // PostgreSQL, while on a server without dollar quotes the apostrophe opens a literal that
    // never closes. Such a text must still come back as Sql so that the server can report the
    // error itself. In the WHENEVER row the apostrophe is inside a comment and must not open a
    // literal either.
    const DialectCase cases[] = {
        {"postgresql", "select $$it's$$", C::Sql},
        {"postgresql", "select $t$ it's x $t$", C::Sql},
        {"postgresql", "select E'it\\'s'", C::Sql},
        {"postgresql", "select e'a\\\\' || 'b'", C::Sql},
        {"postgresql", "do $$\nbegin\n  -- don't\n  perform 1;\nend\n$$", C::Sql},
        {"postgresql",
         "create function f() returns int as $body$ select 1 /* it's */ $body$ "
         "language sql",
         C::Sql},
        {"postgresql", "commit", C::Commit},
        {"postgresql", "prompt $$a b$$", C::Prompt},
        {"postgresql", "whenever sqlerror continue -- it's", C::Whenever,
         "whenever sqlerror continue"},
        {"mysql", "select 'it\\'s'", C::Sql},
        {"mysql", "select \"dq\\\"x\"", C::Sql},
        {"mysql", "select 'a\\\\', 'b'", C::Sql},
        {"mysql", "select $$x", C::Sql},
        {"mysql", "set feedback on", C::Set},
        {"mysql", "start transaction", C::StartTransaction},
        {"firebird", "select 'it''s' from rdb$database", C::Sql},
        {"firebird", "execute block returns (x varchar(5)) as begin x = 'it''s'; suspend; end",
         C::Sql},
        {"firebird", "select $$it's$$ from rdb$database", C::Sql},
        // isql's own settings are ours on Firebird only; the server's SET statements stay its.
        {"firebird", "SET SQL DIALECT 3", C::IsqlSet},
        {"firebird", "set autoddl off -- isql", C::IsqlSet},
        {"firebird", "set generator g to 5", C::Sql},
        {"firebird", "set sql", C::Sql},
        {"firebird", "set echo on", C::Set},
        {"postgresql", "set autoddl on", C::Sql},
        {"mysql", "set sql dialect 3", C::Sql},
        {"odbc_w", "select 'it''s', \"a\"\"b\"", C::Sql},
        {"odbc_w", "select 'it\\'s'", C::Sql},
        {"odbc_w", "rollback", C::Rollback},
    };
    for (const DialectCase &c : cases) {
        // The rules get the protocol in the login's lower-case spelling, although other tests pass
        // it in upper case; both have to work.
        const TSqlLiteralRules rules = TSqlLiteralRules::ForProtocol(QLatin1String(c.protocol));
        // Declared outside the macro because EXPECT_NO_THROW runs its statement in a block of its
        // own, and the result is needed after it.
        TStatementDispatch d;
        // The dispatcher is given the upper-case name, the form used for it throughout these
        // tests.
        EXPECT_NO_THROW(d = DispatchStatement(QString::fromUtf8(c.text),
                                              QString::fromLatin1(c.protocol).toUpper(), rules))
            << c.text << " under " << c.protocol;
        EXPECT_STREQ(Name(d.Command), Name(c.command)) << c.text << " under " << c.protocol;
        if (c.argument)
            EXPECT_EQ(d.Argument, QString::fromUtf8(c.argument)) << c.text;
    }
}

// What a script command does not take: the text after it that its ";" should have cut off.
// -1: the command takes all of its text.
TEST(ScriptDispatch, TextAScriptCommandDoesNotTake)
{
    struct Row
    {
        const char *text;
        int notTaken;
    };
    // Each number is the index of the first character not taken. "WHENEVER SQLERROR EXIT 3" has 24
    // characters and the line break is the 25th, so the insert starts at index 25. "\r\n" and a
    // lone "\r" end a line as well, which gives 14 for the HOST row and 10 for the "$" row. Quoted
    // values may run over a line break, and comments left after the command do not count. An
    // unquoted DEFINE value takes the rest of its line, but a quoted one ends at its quote, so the
    // w at index 15 is left over.
    const Row rows[] = {
        {"WHENEVER SQLERROR EXIT 3\ninsert into t values (1)", 25},
        {"WHENEVER SQLERROR EXIT\nselect * from nowhere", 23},
        {"WHENEVER SQLERROR EXIT FAILURE ROLLBACK", -1},
        {"WHENEVER SQLERROR CONTINUE NONE", -1},
        {"WHENEVER SQLERROR CONTINUE -- go on\n", -1},
        {"WHENEVER SQLERROR CONTINUE\ndelete from t", 27},
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE", -1},
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE\ninsert into t values (1)", 35},
        {"DEFINE", -1},
        {"DEFINE x", -1},
        {"DEFINE x\nupdate t set a = 1", 9},
        {"DEFINE x = 1\ninsert into t values (1)", 13},
        {"DEFINE x=1\ninsert into t values (1)", 11},
        {"DEFINE x = a b c", -1},
        {"DEFINE x=\"two\nlines\"", -1},
        {"DEFINE x = \"v\" w", 15},
        {"UNDEFINE x", -1},
        {"UNDEFINE x\ndrop table t", 11},
        {"SET ECHO ON", -1},
        {"SET SERVEROUTPUT ON SIZE 1000000", -1},
        {"SET ECHO ON\ninsert into t values (1)", 12},
        {"SPOOL out.lst", -1},
        {"SPOOL 'a b.lst' APPEND", -1},
        {"SPOOL out.lst\ninsert into t values (1)", 14},
        {"SPOOL OFF\ndelete from t", 10},
        {"BEEP\ndelete from t", 5},
        {"VARIABLE x NUMBER", -1},
        {"VARIABLE x NUMBER\ndelete from t", 18},
        {"VARIABLE x NUMBER = 5", -1},
        {"VARIABLE v VARCHAR2 (20)", -1},
        {"VARIABLE v VARCHAR2 (20)\ndelete from t", 25},
        {"PRINT x", -1},
        {"PRINT\ndelete from t", 6},
        {"DEFINE\nupdate t set a = 1", 7},
        {"PROMPT Next\ndelete from t", 12},
        {"PROMPT all -- done\n-- a note\n", -1},
        {"HOST echo hi\r\ninsert into t values (1)", 14},
        {"$ echo hi\rinsert into t values (1)", 10},
        {"PAUSE Press\ndelete from t", 12},
        {"COLUMN a FORMAT 999", -1},
        {"COLUMN a HEADING 'two\nlines' FORMAT 999", -1},
        {"COLUMN a FORMAT 999\ninsert into t values (1)", 20},
        {"ACCEPT x DEFAULT 5\ninsert into t values (1)", 19},
        {"TTITLE 'my title'\ninsert into t values (1)", 18},
        {"EXPORT CSV f\ninsert into t values (1)", 13},
        {"START f.sql\ninsert into t values (1)", 12},
        {"@f.sql /* a\nnote */", -1},
        {"CLEAR COLUMNS\ninsert into t values (1)", 14},
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf8(r.text);
        const TStatementDispatch d = DispatchStatement(text, "POSTGRESQL");
        // The leftover text must not change the choice of command: it is still a local one, and
        // reporting the rest is left to TextNotTaken.
        EXPECT_TRUE(d.IsLocal()) << r.text;
        // The original text is passed along with the dispatch because the result is an offset into
        // that text, comments and line breaks included.
        EXPECT_EQ(TextNotTaken(d, text), r.notTaken) << r.text;
    }
    const QString text = QStringLiteral("SET ECHO ON\r\n\r\ninsert into t values (1)\r\nx");
    EXPECT_EQ(TextNotTakenMessage(DispatchStatement(text, "POSTGRESQL"), text, 15, 4),
              QStringLiteral("The SET command does not take the text on line 6: insert into t "
                             "values (1) (a script command ends at its \";\")."));
}

// EXECUTE of a prepared statement is the server's; the script command keeps its procedure
// calls (EXEC, a dotted name, a result or bind variable, parentheses on MariaDB).
TEST(ScriptDispatch, ExecuteOfAPreparedStatement)
{
    struct Row
    {
        const char *protocol;
        const char *text;
        C command;
    };
    // The shape of the call decides, and differently per server: "execute p(1, 'x')" is a prepared
    // statement on PostgreSQL, but "execute p(1)" on MYSQL is a procedure call, since there a
    // prepared statement takes its values through USING. Firebird and ODBC rows stay procedure
    // calls even with a bare name.
    const Row rows[] = {
        {"POSTGRESQL", "execute p(1, 'x')", C::Sql},
        {"POSTGRESQL", "EXECUTE q", C::Sql},
        {"POSTGRESQL", "execute \"Q\" (1)", C::Sql},
        {"POSTGRESQL", "exec p(1, 'x')", C::StoredProc},
        {"POSTGRESQL", "execute pkg.p(1)", C::StoredProc},
        {"POSTGRESQL", "execute p(:x, 1)", C::StoredProc},
        {"POSTGRESQL", "execute :r := f(1)", C::StoredProc},
        {"MYSQL", "execute stmt", C::Sql},
        {"MYSQL", "execute st2 using @id", C::Sql},
        {"MYSQL", "EXECUTE IMMEDIATE 'select 1'", C::Sql},
        {"MYSQL", "execute p(1)", C::StoredProc},
        {"MYSQL", "exec stmt", C::StoredProc},
        {"FIREBIRD", "execute p", C::StoredProc},
        {"ODBC_W", "execute p", C::StoredProc},
    };
    for (const Row &r : rows) {
        // Finding a bind variable or a dot depends on knowing what is quoted, so each row is read
        // with its own server's literal rules.
        const TStatementDispatch d =
            DispatchStatement(QString::fromUtf8(r.text), r.protocol,
                              TSqlLiteralRules::ForProtocol(QLatin1String(r.protocol)));
        EXPECT_STREQ(Name(d.Command), Name(r.command)) << r.text << " under " << r.protocol;
    }
}
