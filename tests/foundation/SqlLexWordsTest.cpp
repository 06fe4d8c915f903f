/*
 * Runs the SQL word scanners over small tables of statements: comment stripping, word splitting,
 * keyword abbreviations, the row-returning test, and the two searches that serve text before a
 * cursor. A loop feeds each row to the function and prints the row's text on a mismatch, so a
 * failing case can be told from its neighbours. Messages of raised errors are compared through
 * ErrorOf, which yields "(none)" when nothing is thrown. The tests keep their data local; the one
 * thing they change outside themselves is the default locale, which is put back.
 */
#include "SqlLexTestUtil.h"

#include "foundation/sqllex/SqlStatementTests.h"
#include "foundation/sqllex/SqlWords.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace SqlLexTest;

TEST(SqlLexWords, StripSQLComments)
{
    // A run of blanks, line breaks and comments shrinks to one space, and nothing is left of it at
    // either end. TrimSemicolon takes one semicolon, so "x;;" keeps its first. Quoted and $$ texts
    // pass through untouched, even with comment marks inside. BlankLiterals drops a literal
    // together with its N prefix. StripRem acts on a line whose first word is rem, remar or
    // remark, but not on "remarks" or on a rem further along the line.
    const struct
    {
        QString Text;
        bool TrimSemicolon, BlankLiterals, StripRem;
        QString Expected;
    } Cases[] = {
        {u"SELECT /*a*/ 1 -- x"_qs, true, false, false, u"SELECT 1"_qs},
        {u"x;   "_qs, true, false, false, u"x"_qs},
        {u"x ; \r\n"_qs, true, false, false, u"x"_qs},
        {u"x;;"_qs, true, false, false, u"x;"_qs},
        {u"x;"_qs, false, false, false, u"x;"_qs},
        {u"a  /* c */ \r\n -- d\r\n  b"_qs, false, false, false, u"a b"_qs},
        {u"SELECT 1 -- c\nFROM t"_qs, false, false, false, u"SELECT 1 FROM t"_qs},
        {u"SELECT 1 -- c\rFROM t"_qs, false, false, false, u"SELECT 1 FROM t"_qs},
        {u"SELECT 'a  -- b', \"c  /*d*/\""_qs, false, false, false,
         u"SELECT 'a  -- b', \"c  /*d*/\""_qs},
        {u"SELECT 'a' , N'b'"_qs, false, true, false, u"SELECT ,"_qs},
        {u"AS $$ x -- not a comment; it's $$ ;"_qs, true, false, false,
         u"AS $$ x -- not a comment; it's $$"_qs},
        {u"rem hello\r\nSELECT 1"_qs, false, false, true, u"SELECT 1"_qs},
        {u"  REMARK x\nremar y\r\nz"_qs, false, false, true, u"z"_qs},
        {u"remarks x"_qs, false, false, true, u"remarks x"_qs},
        {u"x rem y"_qs, false, false, true, u"x rem y"_qs},
        {u"rem hello"_qs, false, false, false, u"rem hello"_qs},
        {QString(), true, false, false, QString()},
        {u" /* only */ -- comments"_qs, true, false, false, QString()},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(StripSQLComments(C.Text, C.TrimSemicolon, C.BlankLiterals, C.StripRem),
                  C.Expected)
            << C.Text.toStdString();

    // Text that ends inside a comment or a quoted part raises instead of returning what was read
    // so far, and each of the three openings has its own message.
    EXPECT_EQ(ErrorOf([] { StripSQLComments(u"x /* open"_qs, true); }),
              u"Unterminated /* */ style comment."_qs);
    EXPECT_EQ(ErrorOf([] { StripSQLComments(u"x 'open"_qs, true); }),
              u"Unterminated single-quoted string"_qs);
    EXPECT_EQ(ErrorOf([] { StripSQLComments(u"x \"open"_qs, true); }),
              u"Unterminated double-quoted string"_qs);
}

TEST(SqlLexWords, WordsOfAStatement)
{
    // Count 0 returns every word. A positive Count fixes the length of the result: "set echo" with
    // 4 gets two empty strings added, and with 1 it loses "echo". Quotes are removed and also
    // separate words, so a"b c"d makes three, while a doubled quote inside a literal becomes one.
    // The closing semicolon is not a word.
    const struct
    {
        QString Text;
        int Count;
        bool KeepComments;
        QStringList Words;
    } Cases[] = {
        {u"set echo"_qs, 4, false, {u"set"_qs, u"echo"_qs, QString(), QString()}},
        {u"set echo"_qs, 1, false, {u"set"_qs}},
        {u"spool 'my file.lst' append"_qs,
         0,
         false,
         {u"spool"_qs, u"my file.lst"_qs, u"append"_qs}},
        {u"define x = 'it''s'"_qs, 0, false, {u"define"_qs, u"x"_qs, u"="_qs, u"it's"_qs}},
        {u"/* c */ set -- x\r\n echo;"_qs, 0, false, {u"set"_qs, u"echo"_qs}},
        {u"set /*c*/ echo"_qs, 0, true, {u"set"_qs, u"/*c*/"_qs, u"echo"_qs}},
        {u"a\"b c\"d"_qs, 0, false, {u"a"_qs, u"b c"_qs, u"d"_qs}},
        {QString(), 2, false, {QString(), QString()}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GetStatementWordArray(C.Text, C.Count, C.KeepComments), C.Words)
            << C.Text.toStdString();

    // The old entry must be gone afterwards, as this call replaces the list. Positions are 0-based
    // and a quoted word is placed at its opening quote: 'c d' starts at 5 although its text starts
    // at 6, and x follows at 10.
    TSqlWordList List{{u"stale"_qs, 9}};
    GetWordsWithPositions(u"  ab 'c d'x"_qs, List);
    EXPECT_EQ(List, (TSqlWordList{{u"ab"_qs, 2}, {u"c d"_qs, 5}, {u"x"_qs, 10}}));

    // Padding entries carry position 0, the same as a real first word, so only their empty text
    // marks them.
    GetStatementWordList(u"prompt hi"_qs, List, 3, false);
    EXPECT_EQ(List, (TSqlWordList{{u"prompt"_qs, 0}, {u"hi"_qs, 7}, {QString(), 0}}));
}

// The form that reads a whole statement but keeps the texts of its first words only: every
// word still counts, and an unclosed literal anywhere still raises as the full form does.
TEST(SqlLexWords, LeadingWordsOfAStatement)
{
    // The statement has five words once the comment and the semicolon are left out. A limit of 2
    // gives two texts and three empty strings; a limit of 9 is above the word count and adds no
    // padding.
    const QString Text = u"/* c */ commit work 'a''b' \"q r\" x;"_qs;
    EXPECT_EQ(GetStatementLeadingWords(Text, 2),
              (QStringList{u"commit"_qs, u"work"_qs, QString(), QString(), QString()}));
    EXPECT_EQ(GetStatementLeadingWords(Text, 9), GetStatementWordArray(Text, 0, false));
    EXPECT_THROW(GetStatementLeadingWords(u"insert into t values ('a'), ('b"_qs, 1), ESqlLexError);
    EXPECT_THROW(GetStatementWordArray(u"insert into t values ('a'), ('b"_qs, 0, false), ESqlLexError);
}

TEST(SqlLexWords, ListLeadingWords)
{
    // Unlike GetWordsWithPositions, this one appends, so "kept" stays in front. It also leaves the
    // quotes on 'x' and treats a.b as one word, and it stops after three words without reaching
    // FROM.
    const QString T = u"  SELECT a.b, 'x' FROM"_qs;
    TSqlWordList List{{u"kept"_qs, 0}};
    ListLeadingWords(Begin(T), End(T), 3, List, false);
    EXPECT_EQ(List,
              (TSqlWordList{{u"kept"_qs, 0}, {u"SELECT"_qs, 2}, {u"a.b"_qs, 9}, {u"'x'"_qs, 14}}));

    const QString Short = u"/* c */ x"_qs;
    // Clearing is needed because the call appends. With the last argument true, the single word
    // found is followed by empty entries up to the three asked for.
    List.clear();
    ListLeadingWords(Begin(Short), End(Short), 3, List, true);
    EXPECT_EQ(List, (TSqlWordList{{u"x"_qs, 8}, {QString(), 0}, {QString(), 0}}));
}

TEST(SqlLexWords, KeywordAbbreviations)
{
    // The word must be a prefix of the keyword, in either case, with at least Min letters: "DESC"
    // passes with 4 and "des" does not. Min -1 asks for the whole keyword, and Min 0 matches
    // nothing here, not even "desc". An empty word fails as well.
    const struct
    {
        QString Word, Keyword;
        int Min;
        bool Expected;
    } Cases[] = {
        {u"DESC"_qs, u"DESCRIBE"_qs, 4, true},
        {u"des"_qs, u"DESCRIBE"_qs, 4, false},
        {u"DESCRIBES"_qs, u"DESCRIBE"_qs, 4, false},
        {u"describe"_qs, u"DESCRIBE"_qs, 4, true},
        {QString(), u"DESCRIBE"_qs, 1, false},
        {u"desc"_qs, u"DESCRIBE"_qs, 0, false},
        {u"echo"_qs, u"ECHO"_qs, -1, true},
        {u"DESX"_qs, u"DESCRIBE"_qs, 3, false},
        {u"ı"_qs, u"I"_qs, 1, false}, // only ASCII letters fold
    };
    for (const auto &C : Cases)
        EXPECT_EQ(IsKeywordAbbreviation(C.Word, C.Keyword, C.Min), C.Expected)
            << C.Word.toStdString() << " " << C.Min;

    // The keyword comes first and the list holds the candidate abbreviations. The result is a
    // 0-based index, or -1 when none fits: "def" is enough for a minimum of 3 but not for -1,
    // which wants "default".
    EXPECT_EQ(IndexOfAbbreviation(u"DEFAULT"_qs, 3, QStringList{u"x"_qs, u"def"_qs}), 1);
    EXPECT_EQ(IndexOfAbbreviation(u"DEFAULT"_qs, -1, QStringList{u"x"_qs, u"def"_qs}), -1);
    EXPECT_EQ(IndexOfAbbreviation(u"DEFAULT"_qs, -1, QStringList{u"x"_qs, u"default"_qs}), 1);
    EXPECT_EQ(IndexOfAbbreviation(u"ON"_qs, 2, TSqlWordList{{u"set"_qs, 0}, {u"on"_qs, 4}}), 1);
}

TEST(SqlLexWords, IsRowReturningStatement)
{
    // The first word decides, after comments and an opening parenthesis are passed over. The
    // describe family needs four letters and, like explain, counts as row-returning except under
    // "ORACLE". A rem line is not skipped, so the select below it does not count.
    const struct
    {
        QString Statement, Protocol;
        bool Expected;
    } Cases[] = {
        {u"/* c */ (select 1)"_qs, u"ORACLE"_qs, true},
        {u"desc t"_qs, u"ORACLE"_qs, false},
        {u"desc t"_qs, u"MYSQL"_qs, true},
        {u"DESCR t"_qs, u"POSTGRESQL"_qs, true},
        {u"des t"_qs, u"MYSQL"_qs, false},
        {u"rem x\r\nselect 1"_qs, u"MYSQL"_qs, false},
        {u"-- c\nSELECT 1"_qs, u"ORACLE"_qs, true},
        {u"WITH a AS (SELECT 1) SELECT * FROM a"_qs, u"ORACLE"_qs, true},
        {u"show tables"_qs, u"MYSQL"_qs, true},
        {u"explain select 1"_qs, u"ORACLE"_qs, false},
        {u"explain select 1"_qs, u"oracle"_qs, true}, // the protocol name is compared exactly
        {u"insert into t values (1)"_qs, u"MYSQL"_qs, false},
        {u"selection"_qs, u"MYSQL"_qs, false},
        {QString(), u"MYSQL"_qs, false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(IsRowReturningStatement(C.Statement, C.Protocol), C.Expected)
            << C.Statement.toStdString();

    // A Turkish locale (dotless and dotted i) does not change keywords.
    const QLocale Saved;
    // The default locale belongs to the whole process, so later tests would run under it too. The
    // checks use EXPECT, which carries on after a failure, so that the restoring line is still
    // reached.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_TRUE(IsRowReturningStatement(u"with x as (select 1) select 1"_qs, u"MYSQL"_qs));
    EXPECT_TRUE(IsRowReturningStatement(u"explain select 1"_qs, u"MYSQL"_qs));
    EXPECT_TRUE(IsRowReturningStatement(u"describe t"_qs, u"MYSQL"_qs));
    QLocale::setDefault(Saved);
}

TEST(SqlLexWords, UnmatchedParenAndTrailingIdentifier)
{
    // Positions are 1-based and 0 means that nothing is open. The search gives the innermost open
    // one, so "((" yields 2, and a stray closing parenthesis before it, as in "x)(", does not
    // cancel it.
    const struct
    {
        QString Text;
        int Expected;
    } Parens[] = {
        {u"f(a, g(b), c"_qs, 2}, {u"f(a)"_qs, 0}, {QString(), 0}, {u"(("_qs, 2}, {u"x)("_qs, 3},
    };
    for (const auto &C : Parens)
        EXPECT_EQ(FindUnmatchedOpenParen(C.Text), C.Expected) << C.Text.toStdString();

    // The identifier is the one touching the end of the text, so a trailing blank gives an empty
    // result. Dots join its parts, and a closed quoted part keeps its case and its blanks. If the
    // quote is unclosed, the blank inside it ends the search, leaving only COL.
    const struct
    {
        QString Text;
        bool KeepCase;
        QString Expected;
    } Idents[] = {
        {u"select x.\"My Col\""_qs, false, u"x.\"My Col\""_qs},
        {u"select x.\"My Col"_qs, false, u"COL"_qs},
        {u"where emp.ename"_qs, false, u"EMP.ENAME"_qs},
        {u"where emp.ename"_qs, true, u"emp.ename"_qs},
        {u"where x."_qs, false, u"X."_qs},
        {u"a + b"_qs, false, u"B"_qs},
        {u"a + "_qs, false, QString()},
        {u"t.*"_qs, false, u"T.*"_qs},
        {QString(), false, QString()},
        {u"where größe"_qs, false, u"GRößE"_qs}, // only ASCII letters are upper-cased
        {u"from s.名前"_qs, true, u"s.名前"_qs},
        {u"x\u2041y"_qs, false, u"Y"_qs},
    };
    for (const auto &C : Idents)
        EXPECT_EQ(GetTrailingIdentifier(C.Text, C.KeepCase), C.Expected) << C.Text.toStdString();
}
