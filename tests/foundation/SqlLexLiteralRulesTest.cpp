// Literal forms by server: the same text read under the rules of no login, PostgreSQL,
// MySQL/MariaDB and Firebird.
#include "SqlLexTestUtil.h"

#include "foundation/sqllex/SqlLex.h"

#include <gtest/gtest.h>

#include <array>

using namespace SqlLexTest;

namespace {

const std::array<TSqlLiteralRules, 4> kDialects = {
    TSqlLiteralRules::Default(),
    TSqlLiteralRules::ForProtocol("postgresql"),
    TSqlLiteralRules::ForProtocol("mysql"),
    TSqlLiteralRules::ForProtocol("firebird"),
};
const char *const kDialectNames[] = {"none", "postgresql", "mysql", "firebird"};

// The text with each literal blanked, or "!" and the error.
QString Blanked(const QString &Text, const TSqlLiteralRules &Rules)
{
    try {
        return StripSQLComments(Text, false, true, false, Rules);
    } catch (const ESqlLexError &E) {
        return "!" + E.Message();
    }
}

// Offset of the first ";" outside literals, or "!" and the error.
QString Semicolon(const QString &Text, const TSqlLiteralRules &Rules)
{
    try {
        return QString::number(Offset(
            Text, FindSQLDelimiter(Begin(Text), End(Text), ";", false, false, false, Rules)));
    } catch (const ESqlLexError &E) {
        return "!" + E.Message();
    }
}

} // namespace

TEST(SqlLexLiteralRules, ProtocolsChooseTheirForms)
{
    const TSqlLiteralRules pg = TSqlLiteralRules::ForProtocol("POSTGRESQL");
    EXPECT_TRUE(pg.DollarQuotes && pg.EscapeStrings && pg.QQuotes);
    EXPECT_FALSE(pg.BackslashEscapes || pg.HashComments || pg.BacktickNames || pg.BracketNames);
    const TSqlLiteralRules my = TSqlLiteralRules::ForProtocol("MySQL");
    EXPECT_TRUE(my.BackslashEscapes && my.DoubleQuotedStrings && my.HashComments &&
                my.DashCommentNeedsBlank && my.BacktickNames);
    EXPECT_FALSE(my.DollarQuotes || my.QQuotes || my.BracketNames || my.EscapeStrings);
    EXPECT_EQ(TSqlLiteralRules::ForProtocol("mariadb"), my);
    const TSqlLiteralRules fb = TSqlLiteralRules::ForProtocol("firebird");
    EXPECT_FALSE(fb.DollarQuotes || fb.HashComments || fb.BacktickNames);
    EXPECT_TRUE(fb.QQuotes);
    // No login, or a server of unknown kind behind ODBC: the rules of no login.
    EXPECT_EQ(TSqlLiteralRules::ForProtocol(""), TSqlLiteralRules::Default());
    EXPECT_EQ(TSqlLiteralRules::ForProtocol("odbc_w"), TSqlLiteralRules::Default());
    const TSqlLiteralRules none = TSqlLiteralRules::Default();
    EXPECT_TRUE(none.DollarQuotes && none.QQuotes);
    EXPECT_FALSE(none.EscapeStrings || none.BackslashEscapes || none.HashComments ||
                 none.BacktickNames || none.BracketNames);

    // Behind ODBC the product the driver names decides.
    const TSqlLiteralRules lite = TSqlLiteralRules::ForProduct("SQLite");
    EXPECT_TRUE(lite.BracketNames && lite.BacktickNames && lite.QQuotes);
    EXPECT_FALSE(lite.HashComments || lite.BackslashEscapes || lite.DollarQuotes);
    EXPECT_EQ(TSqlLiteralRules::ForProduct("MariaDB"), my);
    EXPECT_EQ(TSqlLiteralRules::ForProduct("PostgreSQL"), pg);
    EXPECT_EQ(TSqlLiteralRules::ForProduct("SomeBase"), none);

    // Each rule survives the trip through the shared value.
    const TSqlLiteralRules before = SessionLiteralRules();
    for (quint32 bit = 1; bit < (1u << 9); bit <<= 1) {
        const TSqlLiteralRules one = TSqlLiteralRules::FromBits(bit);
        EXPECT_EQ(one.Bits(), bit);
        SetSessionLiteralRules(one);
        EXPECT_EQ(SessionLiteralRules(), one);
    }
    SetSessionLiteralRules(before);
}

TEST(SqlLexLiteralRules, LiteralsEndWhereTheServerEndsThem)
{
    const QString single = "!Unterminated single-quoted string";
    const QString dollar = "!Unterminated dollar-quoted string.";
    struct Case
    {
        QString text;
        std::array<QString, 4> blanked; // none, postgresql, mysql, firebird
    };
    const Case cases[] = {
        // Backslash escapes: MySQL only.
        {R"(a 'it\'s' b)", {single, single, "a b", single}},
        {R"(a 'x\\' b 'y')", {"a b", "a b", "a b", "a b"}},
        {R"(a N'it\'s' b)", {single, single, "a b", single}},
        // E'...' strings: PostgreSQL only, and only where a token starts.
        {R"(a E'it\'s' b)", {single, "a b", "a E b", single}},
        {R"(a e'\\' b)", {"a e b", "a b", "a e b", "a e b"}},
        {R"(else'\' b)", {"else b", "else b", single, "else b"}},
        // Dollar quotes: PostgreSQL (and no login), not MariaDB or Firebird.
        {"a $$x'y$$ b", {"a b", "a b", single, single}},
        {"a $t$x$$y$t$ b", {"a b", "a b", "a $t$x$$y$t$ b", "a $t$x$$y$t$ b"}},
        {"a $S$.t b", {dollar, dollar, "a $S$.t b", "a $S$.t b"}},
        // A "..." text: a name everywhere; MySQL reads backslashes in it (it is a string there).
        {R"(a "x\"y" b)",
         {"!Unterminated double-quoted string", "!Unterminated double-quoted string",
          R"(a "x\"y" b)", "!Unterminated double-quoted string"}},
        // The common forms read the same everywhere.
        {"a 'it''s' n'y' b", {"a b", "a b", "a b", "a b"}},
        // Q'...' everywhere but on MariaDB, where it is a name Q and a string.
        {"a q'[x']' b", {"a b", "a b", single, "a b"}},
        // Comments and quoted names as the server reads them.
        {"a # x'\nb", {single, single, "a b", single}},
        {"a 1--1 b", {"a 1", "a 1", "a 1--1 b", "a 1"}},
        {"a `x'y` b", {single, single, "a `x'y` b", single}},
    };
    for (const Case &c : cases) {
        for (size_t d = 0; d < kDialects.size(); ++d)
            EXPECT_EQ(Blanked(c.text, kDialects[d]), c.blanked[d])
                << c.text.toStdString() << " under " << kDialectNames[d];
    }
}

TEST(SqlLexLiteralRules, DelimiterSearchAndTokensFollowTheRules)
{
    struct Case
    {
        QString text;
        std::array<QString, 4> semicolon; // none, postgresql, mysql, firebird
    };
    const Case cases[] = {
        {R"(x 'a\';' y;)", {"6", "6", "10", "6"}},
        {R"(x E'a\';' y;)", {"7", "11", "11", "7"}},
        {"x $$;$$ y;", {"9", "9", "4", "4"}},
        {"x $S$;",
         {"!Unterminated dollar-quoted string.", "!Unterminated dollar-quoted string.", "5", "5"}},
        {R"(x "a\";" y;)", {"6", "6", "10", "6"}},
    };
    for (const Case &c : cases) {
        for (size_t d = 0; d < kDialects.size(); ++d)
            EXPECT_EQ(Semicolon(c.text, kDialects[d]), c.semicolon[d])
                << c.text.toStdString() << " under " << kDialectNames[d];
    }

    // The first token and a statement's end pass the comments the rules know.
    const QString hash = "# x;\n  select 1; # done\nselect 2";
    const TSqlLiteralRules &my = kDialects[2];
    EXPECT_EQ(Offset(hash, SkipToFirstToken(Begin(hash), End(hash), my)), 7);
    EXPECT_EQ(Offset(hash, SkipToFirstToken(Begin(hash), End(hash))), 0);
    EXPECT_EQ(Offset(hash, ScanSQLText(Begin(hash), End(hash), nullptr, 0, sqStatementEnd, my)),
              15);
    EXPECT_EQ(Offset(hash, ScanSQLText(Begin(hash), End(hash), nullptr, 0, sqStatementEnd)), 3);
    EXPECT_EQ(Offset(hash, SkipToWordStart(Begin(hash), End(hash), my)), 7);

    // Comments nest on PostgreSQL only; versioned comments are code on MySQL and MariaDB.
    const QString nested = "/* a /* b */ delete */ select 1 /*!50001 x */";
    const std::array<QString, 4> stripped = {"delete */ select 1", "select 1",
                                             "delete */ select 1 /*!50001 x */",
                                             "delete */ select 1"};
    for (size_t d = 0; d < kDialects.size(); ++d)
        EXPECT_EQ(StripSQLComments(nested, true, false, false, kDialects[d]), stripped[d])
            << kDialectNames[d];
    EXPECT_EQ(Offset(nested, SkipToFirstToken(Begin(nested), End(nested), kDialects[1])), 23);
    const QString versioned = "/*!40101 SET @a = 1 */;";
    EXPECT_EQ(Offset(versioned, SkipToFirstToken(Begin(versioned), End(versioned), my)), 0);
    EXPECT_EQ(SkipToFirstToken(Begin(versioned), End(versioned), kDialects[1]),
              End(versioned) - 1);

    // A token that starts with a literal is the literal whole, as the rules read it.
    const QString text = R"(E'it\'s' x)";
    EXPECT_EQ(GetTokenAt(Begin(text), End(text), kDialects[1]), R"(E'it\'s')");
    EXPECT_EQ(GetTokenAt(Begin(text), End(text), kDialects[0]), "E'it");
    const QString mysql = R"('it\'s' x)";
    EXPECT_EQ(GetTokenAt(Begin(mysql), End(mysql), kDialects[2]), R"('it\'s')");
    EXPECT_EQ(SkipStringLiteralPtr(Begin(mysql), End(mysql), kDialects[2]) - Begin(mysql), 7);
}
