/*
 * Runs scripts through TScriptParser and compares the statements it cuts, with their positions,
 * lines and COPY data, against written-out expectations. Many tests are tables: each row's text
 * goes through a helper that parses it and returns the statement texts, and a mismatch prints the
 * row's text. Parse reads by the session's literal rules and checks the invariants on the way,
 * while SplitUnder sets explicit rules first and turns a lexer error into text, so one row can
 * hold the results of several servers. The session's rules outlive a single test, so a test that
 * changes them has to put them back.
 */
#include "querytab/parser/ScriptParser.h"
#include "foundation/sqllex/SqlLexError.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The four positions of one statement, gathered into a value so that whole parses compare in one
// EXPECT_EQ. Positions are 1-based and inclusive, and the initializers in the tests rely on the
// order of the fields.
struct Positions
{
    // StartPos to FirstCharPos - 1 is the preamble, FirstCharPos to EndPos the statement's text,
    // and LastCharPos also takes in the delimiter. In "a;b" the first statement is {1,1,1,2}; the
    // second has no delimiter, so its last two positions are equal: {3,3,3,3}.
    int StartPos, FirstCharPos, EndPos, LastCharPos;
    bool operator==(const Positions &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in the namespace of Positions. Without it a failure would show raw bytes instead of the
// four numbers.
std::ostream &operator<<(std::ostream &Out, const Positions &P)
{
    return Out << "{" << P.StartPos << "," << P.FirstCharPos << "," << P.EndPos << ","
               << P.LastCharPos << "}";
}

// Reads the parser's statements in index order, so the result can be compared with a list written
// in script order.
std::vector<Positions> PositionsOf(const TScriptParser &Parser)
{
    std::vector<Positions> Result;
    for (int I = 0; I < Parser.StatementCount(); ++I) {
        const TScriptStatement *S = Parser.GetStatement(I);
        Result.push_back({S->StartPos, S->FirstCharPos, S->EndPos, S->LastCharPos});
    }
    return Result;
}

// An empty statement adds an empty string instead of being skipped, so the list has one entry per
// statement and its indexes match the parser's.
QStringList TextsOf(const TScriptParser &Parser)
{
    QStringList Texts;
    for (int I = 0; I < Parser.StatementCount(); ++I)
        Texts.append(Parser.GetStatementText(I));
    return Texts;
}

// The invariants every complete parse keeps.
void CheckInvariants(const TScriptParser &Parser)
{
    // ASSERT_TRUE leaves just this function, which is why it returns void; the calling test
    // carries on. A parse that ended in an error fails here, so the tests of unterminated items do
    // not call this.
    ASSERT_TRUE(Parser.Parsed());
    const int Length = int(Parser.ScriptText().size());
    for (int I = 0; I < Parser.StatementCount(); ++I) {
        const TScriptStatement *S = Parser.GetStatement(I);
        EXPECT_EQ(S->Index, I);
        // COPY commands, START lines and empty statements carry this type too; the parser tells
        // them apart by other means.
        EXPECT_EQ(S->ItemType, TScriptStatement::stSQL);
        EXPECT_GE(S->StartPos, 1);
        EXPECT_LE(S->StartPos, S->FirstCharPos);
        // The - 1 admits the empty statement, whose EndPos lies just before its FirstCharPos. The
        // second statement of "a;;b" is {3,3,2,3}, so its length, EndPos - FirstCharPos + 1, is 0.
        EXPECT_GE(S->EndPos, S->FirstCharPos - 1);
        EXPECT_GE(S->LastCharPos, S->EndPos);
        // Positions are 1-based, so the last character of the text has position Length, and a
        // final statement without a delimiter may end exactly there.
        EXPECT_LE(S->LastCharPos, Length);
        if (I > 0) {
            // Statements never overlap, but they need not touch: a delimiter-change line between
            // two of them belongs to neither. That is why this asks for greater and not for the
            // previous LastCharPos + 1.
            EXPECT_GT(S->StartPos, Parser.GetStatement(I - 1)->LastCharPos);
        }
    }
}

// Sets no literal rules of its own, so the result depends on the session's rules at the time of
// the call. A lexer error is not caught here and would fail the calling test.
QStringList Parse(const QString &Text)
{
    TScriptParser Parser;
    Parser.SetScriptText(Text);
    CheckInvariants(Parser);
    return TextsOf(Parser);
}

} // namespace

TEST(ScriptParser, PositionsOfTheStatements)
{
    TScriptParser Parser;
    Parser.SetScriptText(u"a;b"_qs);
    EXPECT_EQ(PositionsOf(Parser), (std::vector<Positions>{{1, 1, 1, 2}, {3, 3, 3, 3}}));
    CheckInvariants(Parser);

    // The same parser is used again on purpose: each SetScriptText has to replace the earlier
    // statements and count positions from 1 again.
    Parser.SetScriptText(u"SELECT 1"_qs);
    EXPECT_EQ(PositionsOf(Parser), (std::vector<Positions>{{1, 1, 8, 8}}));

    // Preambles hold blank lines and comments; a CR LF counts as two positions.
    Parser.SetScriptText(u"-- c\r\nSELECT 1;\r\n  /* x */ SELECT 2;\r\n-- end\r\n"_qs);
    // The comment and its CR LF take positions 1 to 6, so SELECT 1 runs from 7 to 14 with its
    // delimiter at 15. The next preamble is 16 to 27: the CR LF, two blanks, the seven characters
    // of the comment and one blank. The trailing "-- end" line makes no third statement.
    EXPECT_EQ(PositionsOf(Parser), (std::vector<Positions>{{1, 7, 14, 15}, {16, 28, 35, 36}}));
    EXPECT_EQ(Parser.GetStatementPreamble(0), u"-- c\r\n"_qs);
    EXPECT_EQ(Parser.GetStatementPreamble(1), u"\r\n  /* x */ "_qs);
    EXPECT_EQ(TextsOf(Parser), (QStringList{u"SELECT 1"_qs, u"SELECT 2"_qs}));
    // The start index is the 1-based FirstCharPos, behind the preamble, not StartPos, which would
    // be 16 here.
    EXPECT_EQ(Parser.GetStatementStartIndex(1), 28);
    CheckInvariants(Parser);

    // Two delimiters in a row make an empty statement.
    Parser.SetScriptText(u"a;;b"_qs);
    EXPECT_EQ(PositionsOf(Parser),
              (std::vector<Positions>{{1, 1, 1, 2}, {3, 3, 2, 3}, {4, 4, 4, 4}}));
    // QString() compares equal to any empty string in Qt, so this checks for an empty text, not
    // for a null one.
    EXPECT_EQ(TextsOf(Parser), (QStringList{u"a"_qs, QString(), u"b"_qs}));
    CheckInvariants(Parser);
}

TEST(ScriptParser, EmptyTextsAndLookups)
{
    // Blanks, comments and REM lines are preamble material. With no statement after them they
    // yield nothing, yet the parse still counts as complete, even when the last comment has no
    // line break.
    for (const QString &Text :
         {QString(), u"  \r\n-- x\r\n/* y */ "_qs, u"rem only\r\n"_qs, u"-- no line break"_qs}) {
        TScriptParser Parser;
        Parser.SetScriptText(Text);
        EXPECT_TRUE(Parser.Parsed());
        EXPECT_EQ(Parser.StatementCount(), 0) << Text.toStdString();
        EXPECT_EQ(Parser.GetStatementIndex(0), -1);
    }

    TScriptParser Parser;
    Parser.SetScriptText(u"a;b"_qs);
    // The argument is a 0-based caret offset while statement positions are 1-based. A caret behind
    // n characters therefore belongs to the first statement whose LastCharPos is at least n: 2
    // gives statement 0, which ends at 2, and 3 gives statement 1.
    EXPECT_EQ(Parser.GetStatementIndex(0), 0);
    EXPECT_EQ(Parser.GetStatementIndex(2), 0); // caret right behind the delimiter
    EXPECT_EQ(Parser.GetStatementIndex(3), 1);
    EXPECT_EQ(Parser.GetStatementIndex(4), -1);
    // Lookups out of range answer with a neutral value, nullptr, an empty string or 0, instead of
    // failing. 0 cannot be mistaken for a start index, since those begin at 1.
    EXPECT_EQ(Parser.GetStatement(-1), nullptr);
    EXPECT_EQ(Parser.GetStatement(2), nullptr);
    EXPECT_EQ(Parser.GetStatementText(2), QString());
    EXPECT_EQ(Parser.GetStatementPreamble(-1), QString());
    EXPECT_EQ(Parser.GetStatementStartIndex(2), 0);
    // A complete parse stops the stopwatch; one that ends in a lexer error leaves it running, as
    // the test of unterminated items expects.
    EXPECT_FALSE(Parser.ParseStopwatch.IsRunning());

    // Clear drops the statements but keeps the text and the parsed state, so a count of 0 with
    // Parsed() true does not prove that the script is empty.
    Parser.Clear();
    EXPECT_EQ(Parser.StatementCount(), 0);
    EXPECT_TRUE(Parser.Parsed());
    EXPECT_EQ(Parser.ScriptText(), u"a;b"_qs);
}

TEST(ScriptParser, DelimitersInsideLiteralsAndComments)
{
    // Each row has a semicolon inside a literal, quoted name or comment, or a place where one
    // could be mistaken for such. A comment in the middle of a statement stays in its text, and so
    // does a line break in front of the delimiter, as in the first row's "-- ;\r\n".
    const struct
    {
        QString Text;
        QStringList Statements;
    } Cases[] = {
        {u"SELECT ';', \"a;b\" /* ; */ FROM t -- ;\r\n;x"_qs,
         {u"SELECT ';', \"a;b\" /* ; */ FROM t -- ;\r\n"_qs, u"x"_qs}},
        {u"SELECT q'[;]', N';', nq'{;}' FROM t;"_qs, {u"SELECT q'[;]', N';', nq'{;}' FROM t"_qs}},
        {u"SELECT 1 -- a;b\nFROM t;"_qs, {u"SELECT 1 -- a;b\nFROM t"_qs}},
        {u"SELECT 1 -- a;b\rFROM t;"_qs, {u"SELECT 1 -- a;b\rFROM t"_qs}},
        // A function body in dollar quotes is never split.
        {u"CREATE FUNCTION f() RETURNS int AS $$\nBEGIN RETURN 1; END;\n$$ LANGUAGE plpgsql;\n"
         "DO $body$ BEGIN PERFORM 1; END $body$;"_qs,
         {u"CREATE FUNCTION f() RETURNS int AS $$\nBEGIN RETURN 1; END;\n$$ LANGUAGE plpgsql"_qs,
          u"DO $body$ BEGIN PERFORM 1; END $body$"_qs}},
        // A REM line is a comment only where a statement would begin.
        {u"SELECT 1\r\nrem x;\r\nrem y\r\nSELECT 2;"_qs, {u"SELECT 1\r\nrem x"_qs, u"SELECT 2"_qs}},
        // Text that is not ASCII; positions count UTF-16 units.
        {u"SELECT 'ä;ö' AS \"Größe\";\r\nSELECT 名前, '\U0001D431;' FROM t"_qs,
         {u"SELECT 'ä;ö' AS \"Größe\""_qs, u"SELECT 名前, '\U0001D431;' FROM t"_qs}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Parse(C.Text), C.Statements) << C.Text.toStdString();

    TScriptParser Parser;
    Parser.SetScriptText(u"SELECT '\U0001D431';x"_qs);
    // The character outside the BMP is a surrogate pair and takes positions 9 and 10, so the
    // closing quote is at 11, the delimiter at 12 and x at 13. Counting code points would move
    // everything behind it one to the left.
    EXPECT_EQ(PositionsOf(Parser), (std::vector<Positions>{{1, 1, 11, 12}, {13, 13, 13, 13}}));
}

TEST(ScriptParser, DelimiterChanges)
{
    // Change lines make no statement of their own, and the delimiter they set holds until the next
    // one. The change back must itself end with the running delimiter for SET TERM: "SET TERM ;
    // ^". The text is kept right up to the delimiter, so "END //" leaves "END " with its blank.
    const struct
    {
        QString Text;
        QStringList Statements;
    } Cases[] = {
        {u"SET TERM ^ ;\r\nCREATE P AS BEGIN a; b; END^\r\nSET TERM ; ^\r\nSELECT 1;"_qs,
         {u"CREATE P AS BEGIN a; b; END"_qs, u"SELECT 1"_qs}},
        {u"set term ^;\r\nx;y^\r\nset term ;^\r\nz;"_qs, {u"x;y"_qs, u"z"_qs}},
        {u"delimiter //\r\nCREATE PROCEDURE p() BEGIN SELECT 1; END //\r\ndelimiter ;\r\n"
         "SELECT 2;"_qs,
         {u"CREATE PROCEDURE p() BEGIN SELECT 1; END "_qs, u"SELECT 2"_qs}},
        // LF-only and CR-only line ends; a "$$" delimiter is no dollar quote.
        {u"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END $$\nDELIMITER ;\nSELECT 2;"_qs,
         {u"CREATE PROCEDURE p() BEGIN SELECT 1; END "_qs, u"SELECT 2"_qs}},
        {u"DELIMITER /\rSELECT 1/\rSELECT 2/"_qs, {u"SELECT 1"_qs, u"SELECT 2"_qs}},
        // A comment on the change line is not part of the delimiter.
        {u"SET TERM !! /* new */ ;\r\na;b!!c"_qs, {u"a;b"_qs, u"c"_qs}},
        // The text right after the keyword is the running delimiter itself.
        {u"DELIMITER ;\r\nx;y"_qs, {u"x"_qs, u"y"_qs}},
        // DELIMITER takes the first word of its line (mariadb-dump's ";;"); SET TERM ends at
        // the running delimiter.
        {u"DELIMITER ;;\r\nCREATE FUNCTION f() BEGIN RETURN 1; END\r\n;;\r\nDELIMITER ;\r\n"
         "SELECT 2;"_qs,
         {u"CREATE FUNCTION f() BEGIN RETURN 1; END\r\n"_qs, u"SELECT 2"_qs}},
        {u"SET TERM ;; x;y"_qs, {u"x"_qs, u"y"_qs}},
        // SET and TERM two blanks apart make an ordinary statement.
        {u"SET  TERM ^ ;\r\nx"_qs, {u"SET  TERM ^ "_qs, u"x"_qs}},
        // An empty delimiter is never found: the rest is one statement.
        {u"SET TERM \r\nA;B;\r\nC"_qs, {u"A;B;\r\nC"_qs}},
        {u"DELIMITER \nA;B"_qs, {u"A;B"_qs}},
        // A change line at the very end of the text.
        {u"x;SET TERM "_qs, {u"x"_qs}},
        {u"x;DELIMITER ;"_qs, {u"x"_qs}},
        {u"x;DELIMITER ^"_qs, {u"x"_qs}},
        {u"x;\r\nDELIMITER //"_qs, {u"x"_qs}},
        {u"x;\r\nDELIMITER // -- c"_qs, {u"x"_qs}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Parse(C.Text), C.Statements) << C.Text.toStdString();

    // Every parse starts again with ";".
    TScriptParser Parser;
    // The script ends with "^" still in force, so the parse at the end of this test shows whether
    // that delimiter leaks into the next text.
    Parser.SetScriptText(u"SET TERM ^ ;\r\na;b^"_qs);
    EXPECT_EQ(TextsOf(Parser), QStringList{u"a;b"_qs});
    // The change line fills positions 1 to 12 and belongs to no statement, so the first StartPos
    // is 13. The CR LF at 13 and 14 is preamble, "a;b" is 15 to 17 and "^" is 18.
    EXPECT_EQ(PositionsOf(Parser), (std::vector<Positions>{{13, 15, 17, 18}}));
    Parser.SetScriptText(u"a;b^"_qs);
    // With ";" back in force, "^" is an ordinary character and stays in the text of the second
    // statement.
    EXPECT_EQ(TextsOf(Parser), (QStringList{u"a"_qs, u"b^"_qs}));
}

// START and "@" end at their line break when no delimiter comes first, so the line after them
// (or a file START splices in below) is a statement of its own, never their arguments.
TEST(ScriptParser, StartCommandsTakeOneLine)
{
    // The rows that must not be cut pin what makes a START command: it has to begin the statement,
    // so "@x" on the second line of a select stays an argument. The word must match as a whole,
    // and TRANSACTION behind it, even on the next line, makes it ordinary SQL.
    const struct
    {
        QString Text;
        QStringList Statements;
    } Cases[] = {
        {u"@ sub.sql a b\r\ninsert into t values (1);\r\nselect 2;"_qs,
         {u"@ sub.sql a b"_qs, u"insert into t values (1)"_qs, u"select 2"_qs}},
        {u"@sub\nx;"_qs, {u"@sub"_qs, u"x"_qs}},
        {u"START sub 1\rx;"_qs, {u"START sub 1"_qs, u"x"_qs}},
        {u"sta \"my file.sql\" 'a b'\r\nx;"_qs, {u"sta \"my file.sql\" 'a b'"_qs, u"x"_qs}},
        // A comment ends the line as well; a delimiter on the line ends the command as before.
        {u"@sub -- note\r\nx;"_qs, {u"@sub -- note"_qs, u"x"_qs}},
        {u"@sub; -- note\r\nx;"_qs, {u"@sub"_qs, u"x"_qs}},
        {u"x;@sub"_qs, {u"x"_qs, u"@sub"_qs}},
        // Not START commands: a transaction, other words beginning with its letters.
        {u"START TRANSACTION\r\nISOLATION LEVEL SERIALIZABLE;"_qs,
         {u"START TRANSACTION\r\nISOLATION LEVEL SERIALIZABLE"_qs}},
        {u"start\r\ntransaction;"_qs, {u"start\r\ntransaction"_qs}},
        {u"STARTUP x\r\ny;"_qs, {u"STARTUP x\r\ny"_qs}},
        {u"STATUS x\r\ny;"_qs, {u"STATUS x\r\ny"_qs}},
        {u"select 1\r\n@x;"_qs, {u"select 1\r\n@x"_qs}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Parse(C.Text), C.Statements) << C.Text.toStdString();
}

// The data lines after COPY ... FROM STDIN belong to it up to a line that is "\." alone, or
// to the end of the text: none of them is a statement, whatever it looks like.
TEST(ScriptParser, CopyFromStdinTakesItsDataLines)
{
    const struct
    {
        QString Text;
        QStringList Statements;
        // An empty string and "-" mean different things: the first is a COPY from stdin whose
        // block holds no lines, the second a statement that has no data block at all.
        QString Data; // of the first statement; "-" for none
    } Cases[] = {
        {u"copy t from stdin;\r\n1\tdrop table v;\r\n\\.\r\nselect 1;"_qs,
         {u"copy t from stdin"_qs, u"select 1"_qs}, u"1\tdrop table v;\r\n"_qs},
        {u"COPY public.t (a, b) FROM stdin;\n\\\\.\n a \\.\n\\.\nx;"_qs,
         {u"COPY public.t (a, b) FROM stdin"_qs, u"x"_qs}, u"\\\\.\n a \\.\n"_qs},
        {u"copy t from stdin;\n\\.\n"_qs, {u"copy t from stdin"_qs}, QString()},
        {u"copy t from stdin with (format csv);\n'a;b'\n-- c\n"_qs,
         {u"copy t from stdin with (format csv)"_qs}, u"'a;b'\n-- c\n"_qs},
        {u"copy t to stdout;\nselect 1;"_qs, {u"copy t to stdout"_qs, u"select 1"_qs}, u"-"_qs},
        {u"copy t from '/tmp/x';\nselect 1;"_qs, {u"copy t from '/tmp/x'"_qs, u"select 1"_qs},
         u"-"_qs},
        {u"copyx from stdin;\nselect 1;"_qs, {u"copyx from stdin"_qs, u"select 1"_qs}, u"-"_qs},
    };
    for (const auto &C : Cases) {
        // Does not go through Parse, because the data and the caret lookup need the parser itself
        // after the texts are compared.
        TScriptParser Parser;
        Parser.SetScriptText(C.Text);
        EXPECT_EQ(TextsOf(Parser), C.Statements) << C.Text.toStdString();
        // The data excludes the line that ends the block but keeps the line break of its last data
        // line. A line ends the block just when it is a backslash and a dot alone: a doubled
        // backslash or leading text, as in the second row, keeps it data.
        const std::optional<QString> Data = Parser.GetStatementData(0);
        if (C.Data == u"-"_qs)
            EXPECT_FALSE(Data.has_value()) << C.Text.toStdString();
        else
            EXPECT_EQ(Data.value_or(u"-"_qs), C.Data) << C.Text.toStdString();
        // The caret anywhere in the data block stands in its COPY statement.
        if (Data && C.Statements.size() > 1)
            EXPECT_EQ(Parser.GetStatementIndex(int(C.Text.indexOf(u"\\."_qs))), 0);
    }
}

TEST(ScriptParser, LineEndsGiveTheSameStatements)
{
    // Every construct here that depends on finding a line end appears once: comments to the end of
    // the line, a REM line and two SET TERM lines. A break that is not recognised would let one of
    // them swallow what follows.
    const QString Script = u"-- head\n"
                           "SELECT 1 -- one; two\n"
                           "FROM t;\n"
                           "rem note\n"
                           "SET TERM ^ ;\n"
                           "EXECUTE BLOCK AS BEGIN x; END^\n"
                           "SET TERM ;^\n"
                           "SELECT 2;\n"_qs;
    const QStringList Expected{u"SELECT 1 -- one; two\nFROM t"_qs,
                               u"EXECUTE BLOCK AS BEGIN x; END"_qs, u"SELECT 2"_qs};
    for (const QString &Break : {u"\n"_qs, u"\r\n"_qs, u"\r"_qs}) {
        QString Text = Script;
        Text.replace(u'\n', Break);
        // Breaks inside a statement are part of its text and are not normalised, so the expected
        // texts need the same replacement as the script.
        QStringList Want = Expected;
        for (QString &W : Want)
            W.replace(u'\n', Break);
        EXPECT_EQ(Parse(Text), Want) << Break.size();
    }
}

TEST(ScriptParser, UnterminatedItemsLeaveTheParse)
{
    // Found counts the statements completed before the error. For "a;b;DO $$ x" that is 2: a and b
    // stay available although the third item never ends. The last row shows that an open quote on
    // a delimiter-change line is an error too.
    const struct
    {
        QString Text;
        QString Message;
        int Found;
    } Cases[] = {
        {u"SELECT 1; /* open"_qs, u"Unterminated block comment."_qs, 1},
        {u"SELECT 1; SELECT 'abc"_qs, u"Unterminated single-quoted string"_qs, 1},
        {u"SELECT \"abc"_qs, u"Unterminated doublequote string."_qs, 0},
        {u"SELECT q'[abc"_qs, u"Unterminated Oracle q' type string."_qs, 0},
        {u"a;b;DO $$ x"_qs, u"Unterminated dollar-quoted string."_qs, 2},
        {u"SET TERM 'x\r\n"_qs, u"Unterminated single-quoted string"_qs, 0},
    };
    for (const auto &C : Cases) {
        TScriptParser Parser;
        // Stays empty when nothing is thrown, so a missing exception fails the comparison with the
        // expected message below.
        QString Message;
        try {
            Parser.SetScriptText(C.Text);
        } catch (const ESqlLexError &E) {
            Message = E.Message();
        }
        EXPECT_EQ(Message, C.Message) << C.Text.toStdString();
        EXPECT_FALSE(Parser.Parsed());
        EXPECT_EQ(Parser.StatementCount(), C.Found);
        EXPECT_TRUE(Parser.ParseStopwatch.IsRunning());
        // The text is kept after an error, so the statements already found can still be read from
        // it.
        EXPECT_EQ(Parser.ScriptText(), C.Text);
    }
}

namespace {

// The statements of Text under Rules joined by "|", or "!" and the error.
QString SplitUnder(const QString &Text, const TSqlLiteralRules &Rules)
{
    TScriptParser Parser;
    // The rules come before the text, because SetScriptText parses at once.
    Parser.SetLiteralRules(Rules);
    try {
        Parser.SetScriptText(Text);
    } catch (const ESqlLexError &E) {
        return "!" + E.Message();
    }
    return TextsOf(Parser).join('|');
}

// Sets the session's rules for one scope, as a login does.
struct SessionRulesScope
{
    // The member initializer runs before the constructor's body, so Saved holds the old rules when
    // the new ones are set.
    TSqlLiteralRules Saved = SessionLiteralRules();
    explicit SessionRulesScope(const TSqlLiteralRules &Rules) { SetSessionLiteralRules(Rules); }
    ~SessionRulesScope() { SetSessionLiteralRules(Saved); }
};

} // namespace

TEST(ScriptParser, LiteralsFollowTheLoggedInServer)
{
    const TSqlLiteralRules none = TSqlLiteralRules::Default();
    const TSqlLiteralRules pg = TSqlLiteralRules::ForProtocol("postgresql");
    const TSqlLiteralRules my = TSqlLiteralRules::ForProtocol("mysql");
    const TSqlLiteralRules fb = TSqlLiteralRules::ForProtocol("firebird");
    const QString single = "!Unterminated single-quoted string";
    const QString dollar = "!Unterminated dollar-quoted string.";
    // One statement where dollar quotes count. Where they do not, the semicolon behind "return 1"
    // cuts it, and "end $$ language sql" becomes a statement of its own.
    const QString body =
        "create function f() returns int as $$ begin return 1; end $$ language sql";
    // The columns give the same text under no server, PostgreSQL, MySQL and Firebird. In the first
    // row a backslash that does not escape lets the literal close after "it\", so the later quote
    // opens one that never ends; under MySQL's rules the quote is escaped and the literal runs on
    // past the semicolon.
    const struct
    {
        QString Text;
        QString None, Pg, My, Fb;
    } Cases[] = {
        {R"(select 'it\'s;' from t; select 2)", single, single,
         R"(select 'it\'s;' from t|select 2)", single},
        {R"(select E'a\';' from t; select 2)", single, R"(select E'a\';' from t|select 2)",
         R"(select E'a\';' from t|select 2)", single},
        {body + "; select 2", body + "|select 2", body + "|select 2",
         "create function f() returns int as $$ begin return 1|end $$ language sql|select 2",
         "create function f() returns int as $$ begin return 1|end $$ language sql|select 2"},
        // "$S$" is a name on MariaDB and Firebird.
        {"select x from $S$.t; select 2", dollar, dollar, "select x from $S$.t|select 2",
         "select x from $S$.t|select 2"},
        {R"(select "a\";" from t; select 2)", "!Unterminated doublequote string.",
         "!Unterminated doublequote string.", R"(select "a\";" from t|select 2)",
         "!Unterminated doublequote string."},
        // A VARIABLE command is the client's: a backslash in its value is a character there.
        {"VARIABLE v VARCHAR2 (10) = 'A\\';\nvar w = \"B\\\";\nselect 2",
         "VARIABLE v VARCHAR2 (10) = 'A\\'|var w = \"B\\\"|select 2",
         "VARIABLE v VARCHAR2 (10) = 'A\\'|var w = \"B\\\"|select 2",
         "VARIABLE v VARCHAR2 (10) = 'A\\'|var w = \"B\\\"|select 2",
         "VARIABLE v VARCHAR2 (10) = 'A\\'|var w = \"B\\\"|select 2"},
        // A delimiter-change line is the client's: no server form applies on it.
        {"DELIMITER $$\r\nselect 1; select 2$$\r\nDELIMITER ;\r\nselect '\\\\'",
         "select 1; select 2|select '\\\\'", "select 1; select 2|select '\\\\'",
         "select 1; select 2|select '\\\\'", "select 1; select 2|select '\\\\'"},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(SplitUnder(C.Text, none), C.None) << C.Text.toStdString();
        EXPECT_EQ(SplitUnder(C.Text, pg), C.Pg) << C.Text.toStdString();
        EXPECT_EQ(SplitUnder(C.Text, my), C.My) << C.Text.toStdString();
        EXPECT_EQ(SplitUnder(C.Text, fb), C.Fb) << C.Text.toStdString();
    }

    // Without rules of its own the parser reads by the session's, which a login sets.
    const QString text = R"(select 'it\'s;' from t; select 2)";
    // Created before the session's rules change and used on both sides of the scope, which shows
    // that the rules are looked up at each parse and not fixed when the parser is built.
    TScriptParser Parser;
    {
        SessionRulesScope Scope(my);
        Parser.SetScriptText(text);
        EXPECT_EQ(Parser.StatementCount(), 2);
    }
    // The scope has restored the earlier rules, under which the backslash does not escape the
    // quote, so the text that gave two statements above now ends in an open literal.
    EXPECT_THROW(Parser.SetScriptText(text), ESqlLexError);
}

TEST(ScriptParser, CommentsQuotedNamesAndEscapesFollowTheLoggedInServer)
{
    TSqlLiteralRules pgOff = TSqlLiteralRules::ForProtocol("postgresql");
    pgOff.BackslashEscapes = true; // standard_conforming_strings off
    // The order of these rules is also that of names and of the Split columns. A new set of rules
    // needs an entry in all three, and in every row.
    const std::array<TSqlLiteralRules, 6> rules = {TSqlLiteralRules::Default(),
                                                   TSqlLiteralRules::ForProtocol("postgresql"),
                                                   pgOff,
                                                   TSqlLiteralRules::ForProtocol("mysql"),
                                                   TSqlLiteralRules::ForProtocol("firebird"),
                                                   TSqlLiteralRules::ForProduct("SQLite")};
    const char *const names[] = {"none",  "postgresql", "postgresql off",
                                 "mysql", "firebird",   "sqlite"};
    const QString single = "!Unterminated single-quoted string";
    const QString dq = "!Unterminated doublequote string.";
    // Where a server does not know a form, the expected text shows the semicolon inside it cutting
    // the statement, or a quote inside it opening a literal that never ends. In "select 2 # 3 as
    // x;" a MySQL comment hides the semicolon, so both lines become one statement.
    const struct
    {
        QString Text;
        std::array<QString, 6> Split; // none, pg, pg off, mysql, firebird, sqlite
    } Cases[] = {
        // "#" comments: MariaDB only (an operator on PostgreSQL).
        {"# off: ; delete from keep\nselect 1;\nselect 2",
         {"# off: |delete from keep\nselect 1|select 2",
          "# off: |delete from keep\nselect 1|select 2",
          "# off: |delete from keep\nselect 1|select 2", "select 1|select 2",
          "# off: |delete from keep\nselect 1|select 2",
          "# off: |delete from keep\nselect 1|select 2"}},
        {"select 'x' as a # it's\n;\nselect 2",
         {single, single, single, "select 'x' as a # it's\n|select 2", single, single}},
        {"select 2 # 3 as x;\nselect 2",
         {"select 2 # 3 as x|select 2", "select 2 # 3 as x|select 2", "select 2 # 3 as x|select 2",
          "select 2 # 3 as x;\nselect 2", "select 2 # 3 as x|select 2",
          "select 2 # 3 as x|select 2"}},
        // On MariaDB "--" opens a comment only before a blank or a control character.
        {"select 1--1 as v;\nselect 2",
         {"select 1--1 as v;\nselect 2", "select 1--1 as v;\nselect 2",
          "select 1--1 as v;\nselect 2", "select 1--1 as v|select 2", "select 1--1 as v;\nselect 2",
          "select 1--1 as v;\nselect 2"}},
        {"select 1 --\tc;\nselect 2;",
         {"select 1 --\tc;\nselect 2", "select 1 --\tc;\nselect 2", "select 1 --\tc;\nselect 2",
          "select 1 --\tc;\nselect 2", "select 1 --\tc;\nselect 2", "select 1 --\tc;\nselect 2"}},
        // Backtick names (MariaDB, SQLite), a doubled backtick inside.
        {"select 1 as `semi;col`, 2 as `a``b;`;\nselect 2",
         {"select 1 as `semi|col`, 2 as `a``b|`|select 2",
          "select 1 as `semi|col`, 2 as `a``b|`|select 2",
          "select 1 as `semi|col`, 2 as `a``b|`|select 2",
          "select 1 as `semi;col`, 2 as `a``b;`|select 2",
          "select 1 as `semi|col`, 2 as `a``b|`|select 2",
          "select 1 as `semi;col`, 2 as `a``b;`|select 2"}},
        {"select 1 as `it's`;\nselect 2",
         {single, single, single, "select 1 as `it's`|select 2", single,
          "select 1 as `it's`|select 2"}},
        // Bracketed names: SQLite only.
        {"select 1 as [x;y];\nselect 2",
         {"select 1 as [x|y]|select 2", "select 1 as [x|y]|select 2", "select 1 as [x|y]|select 2",
          "select 1 as [x|y]|select 2", "select 1 as [x|y]|select 2",
          "select 1 as [x;y]|select 2"}},
        // Backslash escapes: MariaDB, and PostgreSQL with standard_conforming_strings off, in
        // string literals; "..." is a name there, not a string.
        {R"(select 'c:\\dir\'s;' as p;)"
         "\nselect 2",
         {single, single, R"(select 'c:\\dir\'s;' as p|select 2)",
          R"(select 'c:\\dir\'s;' as p|select 2)", single, single}},
        {R"(select "d\";" as q;)"
         "\nselect 2",
         {dq, dq, dq, R"(select "d\";" as q|select 2)", dq, dq}},
        // Q'...' literals everywhere but on MariaDB.
        {"select q'!it's;!' as a;\nselect 2",
         {"select q'!it's;!' as a|select 2", "select q'!it's;!' as a|select 2",
          "select q'!it's;!' as a|select 2", single, "select q'!it's;!' as a|select 2",
          "select q'!it's;!' as a|select 2"}},
    };
    for (const auto &C : Cases)
        for (size_t R = 0; R < rules.size(); ++R)
            EXPECT_EQ(SplitUnder(C.Text, rules[R]), C.Split[R])
                << C.Text.toStdString() << " under " << names[R];
}

// Each server's own client cuts these where they are cut here: nested comments and BEGIN ...
// END bodies hold their semicolons on PostgreSQL, trigger bodies on SQLite, versioned comments
// are code on MariaDB; statements of comments alone are dropped everywhere, and two
// delimiters with only blanks between still make the empty statement.
TEST(ScriptParser, StatementsAreCutWhereEachServersClientCutsThem)
{
    const std::array<TSqlLiteralRules, 4> rules = {TSqlLiteralRules::ForProtocol("postgresql"),
                                                   TSqlLiteralRules::ForProtocol("mysql"),
                                                   TSqlLiteralRules::ForProtocol("firebird"),
                                                   TSqlLiteralRules::ForProduct("SQLite")};
    const char *const names[] = {"postgresql", "mysql", "firebird", "sqlite"};
    // The expected cut versions below differ from their texts in having "|" where a semicolon and
    // a blank stood: the semicolon is the delimiter, and the blank goes into the next statement's
    // preamble.
    const QString atomic = "create procedure p() language sql begin atomic insert into t values "
                           "(1); delete from keep; end";
    const QString atomicCut = "create procedure p() language sql begin atomic insert into t "
                              "values (1)|delete from keep|end";
    // The CASE has an END of its own. If that END closed the body, the semicolon behind it would
    // cut the statement and leave the last "end" alone, which is just what the other three
    // servers' columns expect.
    const QString caseBody = "create or replace function f(x int) returns int language sql "
                             "begin atomic select case when x > 0 then 1 else 2 end; end";
    // TEMP between CREATE and TRIGGER must not hide the trigger, and the END of the CASE must not
    // close its body. BEGIN without ATOMIC holds nothing on PostgreSQL, so there the text is cut
    // like on the others.
    const QString trigger = "create temp trigger tr after insert on t begin update t set a = 1; "
                            "select case when 1 then 2 end; delete from keep; end";
    const QString triggerCut = "create temp trigger tr after insert on t begin update t set a = "
                               "1|select case when 1 then 2 end|delete from keep|end";
    // Here parentheses hold the semicolon, on PostgreSQL alone; the row using it adds "select (1;
    // 2)" to show that this is not limited to rules.
    const QString rule = "create rule r as on insert to t do also (insert into a values (1); "
                         "delete from keep)";
    const QString ruleCut =
        "create rule r as on insert to t do also (insert into a values (1)|delete from keep)";
    const struct
    {
        QString Text;
        std::array<QString, 4> Split; // postgresql, mysql, firebird, sqlite
    } Cases[] = {
        {"/* off:\n   /* note */\n   delete from keep;\n*/\nselect 1;",
         {"select 1", "delete from keep|*/\nselect 1", "delete from keep|*/\nselect 1",
          "delete from keep|*/\nselect 1"}},
        {"select 1 /* x /* y */ ; delete from keep; */ as v;",
         {"select 1 /* x /* y */ ; delete from keep; */ as v", "select 1 /* x /* y */ |delete "
          "from keep|*/ as v", "select 1 /* x /* y */ |delete from keep|*/ as v",
          "select 1 /* x /* y */ |delete from keep|*/ as v"}},
        // Comments alone: no statement; blanks alone: the empty statement.
        {"insert 1;\n/* insert 2 */;\n-- c\n;\nrem r\n;insert 3;\n \n;\ninsert 4",
         {"insert 1|insert 3||insert 4", "insert 1|insert 3||insert 4",
          "insert 1|insert 3||insert 4", "insert 1|insert 3||insert 4"}},
        {"/*!40101 SET @a = 1 */;\n/*M!100100 SET @b = 2 */ ;\n/*! select 8; select 9 */;\nx",
         {"x", "/*!40101 SET @a = 1 */|/*M!100100 SET @b = 2 */ |/*! select 8|select 9 */|x", "x",
          "x"}},
        {atomic + ";\nselect 2", {atomic + "|select 2", atomicCut + "|select 2",
                                  atomicCut + "|select 2", atomicCut + "|select 2"}},
        {caseBody + ";\nselect 2",
         {caseBody + "|select 2",
          "create or replace function f(x int) returns int language sql begin atomic select "
          "case when x > 0 then 1 else 2 end|end|select 2",
          "create or replace function f(x int) returns int language sql begin atomic select "
          "case when x > 0 then 1 else 2 end|end|select 2",
          "create or replace function f(x int) returns int language sql begin atomic select "
          "case when x > 0 then 1 else 2 end|end|select 2"}},
        // pg_dump's guard lines for psql make no statement.
        {"\\restrict k1\n\nselect 1;\n\\unrestrict k1\n",
         {"select 1", "select 1", "select 1", "select 1"}},
        // BEGIN outside a routine is a transaction.
        {"begin;\ninsert 1;\nend;",
         {"begin|insert 1|end", "begin|insert 1|end", "begin|insert 1|end", "begin|insert 1|end"}},
        {trigger + ";\nselect 2", {triggerCut + "|select 2", triggerCut + "|select 2",
                                   triggerCut + "|select 2", trigger + "|select 2"}},
        {rule + ";\nselect (1; 2);\nselect 3",
         {rule + "|select (1; 2)|select 3", ruleCut + "|select (1|2)|select 3",
          ruleCut + "|select (1|2)|select 3", ruleCut + "|select (1|2)|select 3"}},
        // A changed delimiter is the user's own: no body or parenthesis holds it.
        {"SET TERM ^ ;\ncreate trigger x begin a; end^ select (1^ 2)",
         {"create trigger x begin a; end|select (1|2)", "create trigger x begin a; end|select (1|2)",
          "create trigger x begin a; end|select (1|2)",
          "create trigger x begin a; end|select (1|2)"}},
    };
    for (const auto &C : Cases)
        for (size_t R = 0; R < rules.size(); ++R)
            EXPECT_EQ(SplitUnder(C.Text, rules[R]), C.Split[R])
                << C.Text.toStdString() << " under " << names[R];

    // The line a statement begins on, whatever ends the lines before it.
    TScriptParser Parser;
    Parser.SetScriptText("a;\r\n\r\n;\nb;\rc");
    ASSERT_EQ(Parser.StatementCount(), 4);
    EXPECT_EQ(Parser.GetStatementLine(0), 1);
    EXPECT_EQ(Parser.GetStatementLine(1), 3);
    EXPECT_EQ(Parser.GetStatementLine(2), 4);
    EXPECT_EQ(Parser.GetStatementLine(3), 5);
    EXPECT_EQ(Parser.GetStatementLine(4), 0);
}

// A run parses the editor's text in windows read from it: every window size finds the
// statements, lines, COPY data and errors the whole text gives, where items cross windows.
TEST(ScriptParser, WindowsOfASourceParseAsTheWholeText)
{
    // Longer than the windows of 16 and 50, so the COPY data line, the quoted name and the string
    // literal built with it each have to be read across several windows.
    const QString Pad = QString(300, u'x');
    const QString Script = u"-- head\r\nSELECT 'a;b', $q$ ; $q$ FROM t;\n"
                           "copy t from stdin;\n1\t"_qs +
                           Pad +
                           u"\n\\.\ncopy u from stdin;\n2\t;\n"
                           "\\.\r\nSET TERM ^ ;\r\nEXECUTE BLOCK AS BEGIN x; END^\rSET TERM ;^\n"
                           "DELIMITER //\nselect /* ; */ 1//\nDELIMITER ;\n"
                           "\\restrict k\n@more.sql\nSTART b.sql\nselect \""_qs +
                           Pad + u"\" -- ;\n;\r\nselect '\u00e9\U0001F44D' || '"_qs + Pad +
                           u"';\r\r\n\nselect 2"_qs;
    // Puts everything a parse reports about a statement into one line, so two parses compare as
    // string lists and a failure shows which value differs.
    const auto Describe = [](const TScriptParser &Parser) {
        QStringList Out;
        for (int I = 0; I < Parser.StatementCount(); ++I) {
            const TScriptStatement *S = Parser.GetStatement(I);
            // The data and the text go into one arg call, which fills %6 and %7 in a single pass;
            // a percent sign followed by a digit in the data would otherwise be taken for a
            // placeholder.
            Out << QStringLiteral("%1,%2,%3,%4 line %5 data %6: %7")
                       .arg(S->StartPos)
                       .arg(S->FirstCharPos)
                       .arg(S->EndPos)
                       .arg(S->LastCharPos)
                       .arg(Parser.GetStatementLine(I))
                       .arg(Parser.GetStatementData(I).value_or(u"-"_qs),
                            Parser.GetStatementText(I));
        }
        return Out;
    };
    // The second text ends in an open literal, so the errors are compared as well, along with the
    // statements found before them.
    for (const QString &Text : {Script, Script + u"; select 'open"_qs}) {
        TScriptParser Whole;
        QString WholeError;
        try {
            Whole.SetScriptText(Text);
        } catch (const ESqlLexError &E) {
            WholeError = E.Message();
        }
        // The script holds ten statements, and the added semicolon completes the last one before
        // the open literal. The check keeps the comparisons below from passing on nearly empty
        // lists.
        ASSERT_GE(Whole.StatementCount(), 10);
        // 16 and 50 are shorter than the padding, 333 is a little longer, and 1 << 20 takes in the
        // whole text at once.
        for (const int Window : {16, 50, 333, 1 << 20}) {
            TScriptParser Windowed;
            int Reads = 0;
            QString Error;
            try {
                // The extra position is 20 units behind the start of "copy u", which is the tab in
                // its data line. The same position goes to the Spliced parse below, so the
                // statements are compared with that one and not with Whole, which was given none.
                Windowed.SetScriptSource(
                    int(Text.size()),
                    [&](int From, int Length, QString &Into) {
                        // From is a 0-based offset, and mid returns less than Length at the end of
                        // the text. Text and Reads are captured by reference, so both have to live
                        // as long as the parser may call this.
                        ++Reads;
                        Into = Text.mid(From, Length);
                    },
                    {int(Text.indexOf(u"copy u"_qs)) + 20}, Window);
            } catch (const ESqlLexError &E) {
                Error = E.Message();
            }
            EXPECT_EQ(Error, WholeError) << Window;
            TScriptParser Spliced;
            try {
                // The error is swallowed because its message was already compared through Whole;
                // what matters here is the list of statements completed before it.
                Spliced.SetScriptText(Text, {int(Text.indexOf(u"copy u"_qs)) + 20});
            } catch (const ESqlLexError &) {
            }
            EXPECT_EQ(Describe(Windowed), Describe(Spliced)) << Window;
            // A parse from a source does not hold the script as a whole, so callers have to get
            // statement texts through GetStatementText, as Describe does, and not cut them out of
            // ScriptText.
            EXPECT_TRUE(Windowed.ScriptText().isEmpty());
            // Shows that the text really was read in pieces: it has more than 900 units, which a
            // window of 50 cannot cover in five reads. The larger windows need few reads, so they
            // are left out.
            if (Window < 100)
                EXPECT_GT(Reads, 5) << Window;
        }
    }
}
