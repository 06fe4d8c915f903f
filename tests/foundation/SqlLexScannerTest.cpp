/*
 * Runs the SQL scanning routines over small tables of text and compares offsets, extracted text
 * and error messages. The searches work on a begin and an end pointer and return a pointer, which
 * Offset turns into a zero-based offset, or -1 when nothing was found. The Extract routines also
 * move the caller's pointer past what they read, and the AtPos routines work on one-based
 * positions in a whole string. No literal rules are passed, so the default reading of literals and
 * comments applies throughout.
 */
#include "SqlLexTestUtil.h"

#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlScanner.h"

#include <gtest/gtest.h>

using namespace SqlLexTest;

namespace {

// Expected is a zero-based offset into Text, or -1 if the scan reaches the end without stopping.
struct OffsetCase
{
    QString Text;
    int Expected;
};

// Begin, End and Offset must get the same string, because the result is a pointer into its
// characters.
int FirstToken(const QString &T)
{
    return Offset(T, SkipToFirstToken(Begin(T), End(T)));
}

int WordStart(const QString &T)
{
    return Offset(T, SkipToWordStart(Begin(T), End(T)));
}

// Before and After ask for a word boundary on that side of the match: the character next to it
// must not be a word character.
int Delimiter(const QString &T, const QString &D, bool CaseSensitive = false, bool Before = false,
              bool After = false)
{
    return Offset(T, FindSQLDelimiter(Begin(T), End(T), D, CaseSensitive, Before, After));
}

} // namespace

TEST(SqlLexScanner, SkipToFirstTokenPassesBlanksCommentsAndRemLines)
{
    // In the first row two blanks, three comment characters and the two-character line break are
    // passed, which gives 7. REM and REMARK start a comment line only as whole words, so REMOVE
    // and REMARKS are tokens at offset 0. "REMARK", a tab, "note" and the line break add up to 6 +
    // 1 + 4 + 2 = 13.
    const OffsetCase Cases[] = {
        {u"  --c\r\nSELECT 1"_qs, 7}, {u"-- only a comment"_qs, -1}, {u"rem x\r\nSELECT"_qs, 7},
        {u"REMOVE x"_qs, 0},          {u"REMARK\tnote\r\nx"_qs, 13}, {u"REMARKS x"_qs, 0},
        {u"  /* a */ x"_qs, 10},      {u"--c\nSELECT"_qs, 4}, // LF ends a line comment
        {u"--c\rSELECT"_qs, 4},                               // so does CR
        {u"rem x\nSELECT"_qs, 6},     {u"\t \r\n"_qs, -1},           {QString(), -1},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(FirstToken(C.Text), C.Expected) << C.Text.toStdString();
}

TEST(SqlLexScanner, SkipToWordStartStopsAtIdentifierCharactersWithoutReadingLiterals)
{
    // Opening parentheses are passed like blanks, so "(a" is entered and the scan stops at the
    // letter. A quote or "*" stops it just as a letter does.
    const OffsetCase Cases[] = {
        {u"  (a"_qs, 3},    {u"  'abc"_qs, 2}, // an open quote is no error here
        {u"/*c*/ x"_qs, 6}, {u"-- c"_qs, -1},
        {u"  ( "_qs, -1},   {u" rem x"_qs, 1}, // REM lines are not passed
        {u"  \"Ab"_qs, 2},  {u" *"_qs, 1},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(WordStart(C.Text), C.Expected) << C.Text.toStdString();

    const QString T = u"  (a"_qs;
    // The paren flag makes the scan stop at the parenthesis, offset 2, where WordStart goes on to
    // the letter at 3.
    EXPECT_EQ(Offset(T, ScanSQLText(Begin(T), End(T), nullptr, 0, sqComments | sqStopAtParen)), 2);
}

TEST(SqlLexScanner, FindSQLDelimiterStepsOverLiteralsIdentifiersAndComments)
{
    struct Case
    {
        QString Text;
        QString Delim;
        int Expected;
    };
    // In the first row the semicolon at offset 8 is inside a literal, so the one at 17 is found.
    // The character after q' chooses the closing mark, which is why Q'x;x' ends at its second x
    // followed by a quote. The delimiter may be a word, and letter case is ignored unless the
    // caller asks otherwise.
    const Case Cases[] = {
        {u"SELECT ';' FROM t; x"_qs, u";"_qs, 17},
        {u"SELECT q'[a;b]' FROM t;"_qs, u";"_qs, 22},
        {u"SELECT Q'x;x' ;"_qs, u";"_qs, 14},
        {u"SELECT N'a;b', nq'{a;}' ;"_qs, u";"_qs, 24},
        {u"SELECT 'it''s;' ;"_qs, u";"_qs, 16},
        {u"SELECT \"a;b\" FROM t;"_qs, u";"_qs, 19},
        {u"SELECT 1 -- a;b\r\nFROM t;"_qs, u";"_qs, 23},
        {u"SELECT 1 -- a;b\nFROM t;"_qs, u";"_qs, 22},
        {u"/* ; */ x;"_qs, u";"_qs, 9},
        {u"x"_qs, u";"_qs, -1},
        {u"select 1 go"_qs, u"GO"_qs, 9},
        {u"a \"x\" b"_qs, u"\"x\""_qs, 2}, // a delimiter in double quotes is searched as text
        {u"END ^ x"_qs, u"^"_qs, 4},
        {u"SELECT 1;"_qs, QString(), -1}, // an empty delimiter is never found
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Delimiter(C.Text, C.Delim), C.Expected) << C.Text.toStdString();
}

TEST(SqlLexScanner, FindSQLDelimiterOptions)
{
    EXPECT_EQ(Delimiter(u"select 1 go"_qs, u"GO"_qs, true), -1);
    // The "go" at offset 6 follows the letter t and is refused; the search resumes at 8 and finds
    // the next one at 9.
    EXPECT_EQ(Delimiter(u"select 1 GO"_qs, u"GO"_qs, true), 9);
    // A rejected match skips the pattern's length.
    EXPECT_EQ(Delimiter(u"selectgo go"_qs, u"go"_qs, false, true), 9);
    EXPECT_EQ(Delimiter(u"gox go"_qs, u"go"_qs, false, false, true), 4);
    // The start and the end of the text count as boundaries, so a delimiter that is the whole text
    // matches with both checks on.
    EXPECT_EQ(Delimiter(u"go"_qs, u"go"_qs, false, true, true), 0);
    // Unicode letters are word characters; other units are not, whatever their low byte.
    EXPECT_EQ(Delimiter(u"ägo go"_qs, u"go"_qs, false, true), 4);
    EXPECT_EQ(Delimiter(u"\u2041go"_qs, u"go"_qs, false, true), 1);
    // The first "go" touches the letter that follows it and is refused, so the one after the blank
    // is found at 4.
    EXPECT_EQ(Delimiter(u"go\u00e9 go"_qs, u"go"_qs, false, false, true), 4);
    // Only ASCII letters fold.
    EXPECT_EQ(Delimiter(u"x ÄB äb"_qs, u"äB"_qs), 5);
    // "B" and "b" match in the case-insensitive search above, but the two forms of the umlaut do
    // not, hence 5 and not 2. With case respected, neither word of the text equals the delimiter.
    EXPECT_EQ(Delimiter(u"x ÄB äb"_qs, u"Äb"_qs, true), -1);
}

TEST(SqlLexScanner, DollarQuotedBodiesAreLiterals)
{
    struct Case
    {
        QString Text;
        QString Delim;
        int Expected;
    };
    // A body ends only at the tag that opened it: in the second row the inner "$$" and the
    // semicolon after it belong to the $fn$ body, and the search succeeds at 20. A tag may start
    // with an underscore or a letter beyond ASCII, but not with a digit.
    const Case Cases[] = {
        {u"SELECT $$a;b$$;"_qs, u";"_qs, 14},
        {u"AS $fn$ a; $$ ; $fn$;"_qs, u";"_qs, 20},
        {u"AS $_x1$ ; $_x1$;"_qs, u";"_qs, 16},
        {u"AS $é$ ; $é$;"_qs, u";"_qs, 12},
        {u"SELECT a$b$;"_qs, u";"_qs, 11}, // "$" inside a word starts nothing
        {u"SELECT $1; $2"_qs, u";"_qs, 9}, // parameters are no tags
        {u"SELECT $ ;"_qs, u";"_qs, 9},
        // A delimiter that begins with "$" is found, not read as a quote.
        {u"BEGIN SELECT 1; END $$ x"_qs, u"$$"_qs, 20},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Delimiter(C.Text, C.Delim), C.Expected) << C.Text.toStdString();
}

TEST(SqlLexScanner, UnterminatedItemsRaiseTheirMessages)
{
    struct Case
    {
        QString Text;
        QString Message;
    };
    // The texts are compared exactly, and they depend on the routine: this search says
    // "doublequote string.", while SkipQuotedPtr words the same condition differently further
    // down. In the last row $b$ does not close $a$, so the body counts as open.
    const Case Cases[] = {
        {u"SELECT 'abc"_qs, u"Unterminated single-quoted string"_qs},
        {u"SELECT N'abc"_qs, u"Unterminated single-quoted string"_qs},
        {u"SELECT \"abc"_qs, u"Unterminated doublequote string."_qs},
        {u"SELECT /* x"_qs, u"Unterminated block comment."_qs},
        {u"SELECT q'[abc]"_qs, u"Unterminated Oracle q' type string."_qs},
        {u"SELECT q'"_qs, u"Unterminated Oracle q' type string."_qs},
        {u"SELECT $$ abc"_qs, u"Unterminated dollar-quoted string."_qs},
        {u"SELECT $a$ abc $b$"_qs, u"Unterminated dollar-quoted string."_qs},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ErrorOf([&] { Delimiter(C.Text, u";"_qs); }), C.Message) << C.Text.toStdString();
    // The comment-only scan reads no literal and raises nothing.
    EXPECT_EQ(WordStart(u"SELECT 'abc"_qs), 0);
}

TEST(SqlLexScanner, NothingIsReadBeyondTheGivenEnd)
{
    // The buffer goes on after the end handed in; the routines must not see it.
    const QString Buffer = u"SELECT 'ab';' /* x */ $$ \"q\" ;"_qs;
    const QChar *B = Buffer.constData();
    // The closing quote is at offset 10, just outside the range, so the literal counts as open.
    EXPECT_EQ(ErrorOf([&] { FindSQLDelimiter(B, B + 10, u";"_qs); }),
              u"Unterminated single-quoted string"_qs);
    // With one character more the literal is complete, but the semicolon at offset 11 is still
    // outside, so nothing is found and nothing is raised.
    EXPECT_EQ(FindSQLDelimiter(B, B + 11, u";"_qs), nullptr);
    EXPECT_EQ(ErrorOf([&] { FindSQLDelimiter(B + 14, B + 19, u";"_qs); }),
              u"Unterminated block comment."_qs);
    EXPECT_EQ(ErrorOf([&] { SkipQuotedPtr(B + 25, B + 27, u'"'); }),
              u"Unterminated double-quoted string"_qs);
    EXPECT_EQ(GetTokenAt(B, B + 3), u"SEL"_qs);
    // Unlike SkipQuotedPtr on the same range, GetTokenAt raises nothing for an open quoted name
    // and returns what there is.
    EXPECT_EQ(GetTokenAt(B + 25, B + 27), u"\"q"_qs);
}

TEST(SqlLexScanner, StatementEndModeAndRestOfLine)
{
    // Blanks and comments count as blank, and the first line break ends the question. A break
    // inside a block comment ends it too, so the x after such a comment is on another line and
    // does not matter.
    const auto RestBlank = [](const QString &T) { return IsRestOfLineBlank(Begin(T), End(T)); };
    EXPECT_TRUE(RestBlank(u" \r\nx"_qs));
    EXPECT_TRUE(RestBlank(u" \nx"_qs));
    EXPECT_TRUE(RestBlank(u"  -- x"_qs));
    EXPECT_TRUE(RestBlank(QString()));
    EXPECT_TRUE(RestBlank(u" /* a \r\n */ x"_qs));
    EXPECT_FALSE(RestBlank(u" /* a */ x"_qs));
    EXPECT_FALSE(RestBlank(u" x"_qs));
    EXPECT_EQ(ErrorOf([&] { RestBlank(u" /* open"_qs); }), u"Unterminated block comment."_qs);

    // In this mode a semicolon ends the statement only when the rest of its line is blank. In "a;
    // b;" followed by a line break the one at offset 1 has b after it and is passed, so the answer
    // is 4; "a; b" has no such semicolon and gives -1.
    const auto End1 = [](const QString &T) {
        return Offset(T, ScanSQLText(Begin(T), End(T), nullptr, 0, sqStatementEnd));
    };
    EXPECT_EQ(End1(u"a; b;\r\nc"_qs), 4);
    EXPECT_EQ(End1(u"a; -- c"_qs), 1);
    EXPECT_EQ(End1(u"a ';' ;"_qs), 6);
    EXPECT_EQ(End1(u"a; b"_qs), -1);
}

TEST(SqlLexScanner, GetTokenAt)
{
    // A token runs through dots and quoted parts, so "My Col".x is returned in one piece. A first
    // character that cannot begin a token, such as a parenthesis, gives an empty result.
    const struct
    {
        QString Text;
        QString Token;
    } Cases[] = {
        {u"SELECT x"_qs, u"SELECT"_qs},
        {u"N'a''b' x"_qs, u"N'a''b'"_qs},
        {u"q'<a>' x"_qs, u"q'<a>'"_qs},
        {u"\"My Col\".x y"_qs, u"\"My Col\".x"_qs},
        {u"\"open"_qs, u"\"open"_qs},
        {u"emp.ename, x"_qs, u"emp.ename"_qs},
        {u"(x"_qs, QString()},
        {QString(), QString()},
        {u"größe x"_qs, u"größe"_qs},
        {u"ab\u2041cd"_qs, u"ab"_qs},             // not a letter, low byte 'A'
        {u"\U0001D431y z"_qs, u"\U0001D431y"_qs}, // a letter outside the BMP
        {u"\U0001F600x"_qs, QString()},           // an emoji is no identifier character
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GetTokenAt(Begin(C.Text), End(C.Text)), C.Token) << C.Text.toStdString();
    // A null range is treated as empty text.
    EXPECT_EQ(GetTokenAt(nullptr, nullptr), QString());
}

TEST(SqlLexScanner, LiteralAndCommentPrimitives)
{
    QString T = u"'it''s' x"_qs;
    const QChar *P = Begin(T);
    // The result has the outer quotes removed and the doubled quote reduced to one, while the
    // pointer moves over all seven source characters.
    EXPECT_EQ(ExtractQuoted(P, End(T), u'\''), u"it's"_qs);
    EXPECT_EQ(Offset(T, P), 7);
    P = Begin(T) + 1;
    EXPECT_EQ(ExtractQuoted(P, End(T), u'\''), QString()); // not at a quote: unchanged
    EXPECT_EQ(Offset(T, P), 1);
    EXPECT_EQ(SkipQuotedPtr(nullptr, nullptr, u'\''), nullptr);

    T = u"`ab"_qs;
    // The wording depends on the quote character: a backquote has a message of its own, apart from
    // those for single and double quotes.
    EXPECT_EQ(ErrorOf([&] { SkipQuotedPtr(Begin(T), End(T), u'`'); }),
              u"Unterminated qualified string"_qs);

    // The alternative form closes only where its mark is directly followed by a quote. In Q'(a)b)'
    // the first parenthesis is followed by b and is therefore content, and in nq'!a'!' the quote
    // after a has no mark before it.
    const struct
    {
        QString Text;
        QString Literal;
    } Literals[] = {
        {u"Q'(a)b)' rest"_qs, u"Q'(a)b)'"_qs},
        {u"nq'!a'!' x"_qs, u"nq'!a'!'"_qs},
        {u"N'x' y"_qs, u"N'x'"_qs},
        {u"'' y"_qs, u"''"_qs},
        {u"abc"_qs, QString()},
        {u"$$a$$"_qs, QString()}, // four forms only
    };
    for (const auto &C : Literals) {
        P = Begin(C.Text);
        EXPECT_EQ(ExtractStringLiteral(P, End(C.Text)), C.Literal) << C.Text.toStdString();
        // Covers the rows without a literal as well: the result is empty, its size is 0, and the
        // pointer must not have moved.
        EXPECT_EQ(Offset(C.Text, P), C.Literal.size());
    }

    T = u"/* a */x"_qs;
    // P still points into the text T held before, so it has to be set again after each assignment
    // to T.
    P = Begin(T);
    EXPECT_EQ(ExtractBlockComment(P, End(T)), u"/* a */"_qs);
    T = u"/*/"_qs; // the search for the end starts after the opening mark
    // The primitive reports an open comment in other words than the full scan, which says
    // "Unterminated block comment.", so the two must not be swapped in comparisons.
    EXPECT_EQ(ErrorOf([&] { SkipBlockCommentPtr(Begin(T), End(T)); }),
              u"Unterminated /* */ style comment."_qs);

    // The line break belongs to the extracted line, and a carriage return with a line feed counts
    // as one break, not two.
    const struct
    {
        QString Text;
        QString Line;
    } Lines[] = {
        {u"ab\r\ncd"_qs, u"ab\r\n"_qs}, {u"ab\ncd"_qs, u"ab\n"_qs}, {u"ab\rcd"_qs, u"ab\r"_qs},
        {u"ab"_qs, u"ab"_qs},           {u"\r\n"_qs, u"\r\n"_qs},
    };
    for (const auto &C : Lines) {
        P = Begin(C.Text);
        EXPECT_EQ(ExtractLine(P, End(C.Text)), C.Line);
    }
}

TEST(SqlLexScanner, PositionForms)
{
    // Positions count from 1. From 1 in the first row two letters and a two-character break are
    // passed, giving 5. A line without a break sets the position to 0, meaning no further line.
    // After a final break the position is one past the text, 7 for six characters, and an empty
    // text leaves it as it was.
    const struct
    {
        QString Text;
        int Pos;
        int Expected;
    } LineCases[] = {
        {u"ab\r\ncd"_qs, 1, 5}, {u"ab\ncd"_qs, 1, 4}, {u"ab\rcd"_qs, 2, 4},
        {u"abc"_qs, 1, 0},      {QString(), 3, 3},    {u"a\r\nb\r\n"_qs, 4, 7},
    };
    for (const auto &C : LineCases) {
        int Pos = C.Pos;
        SkipLineAtPos(C.Text, Pos);
        EXPECT_EQ(Pos, C.Expected) << C.Text.toStdString();
    }

    // The slash is at position 2 and the comment is seven characters long, so the position becomes
    // 9, that of the y.
    int Pos = 2;
    SkipBlockCommentAtPos(u"x/* a */y"_qs, Pos);
    EXPECT_EQ(Pos, 9);
    Pos = 2;
    SkipBlockCommentAtPos(u"x/**/y"_qs, Pos);
    EXPECT_EQ(Pos, 6);
    Pos = 5;
    // An empty text leaves the position alone and raises nothing, although no comment is there.
    SkipBlockCommentAtPos(QString(), Pos);
    EXPECT_EQ(Pos, 5);
    Pos = 2;
    EXPECT_EQ(ErrorOf([&] { SkipBlockCommentAtPos(u"x/*/"_qs, Pos); }),
              u"Unterminated /* */ style comment."_qs);
}
