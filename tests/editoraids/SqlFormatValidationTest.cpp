// The formatter's proof that a layout changed only blanks, per login dialect.
#include "editoraids/formatter/SqlFormatValidation.h"

#include <gtest/gtest.h>

namespace {

struct TValidationCase
{
    const char *Protocol; // "" is no login
    const char *Original;
    const char *Formatted;
    bool Valid;
};

const TValidationCase kCases[] = {
    // Blanks beside punctuation and at the ends may come and go; elsewhere they may change.
    {"", "select a,b from t", "select\r\n  a, b\r\nfrom t", true},
    {"", "select f ( x ) ;", "select f(x);", true},
    {"", "\r\n\r\n  select a  \r\n\r\n", "select a", true},
    {"", "select a -- note\r\n   from t", "select a -- note\r\nfrom t", true},
    {"", "select a b", "select a\r\n    b", true},
    {"", "select ab", "select a b", false},
    {"", "select a b", "select ab", false},
    {"", "a_b", "a _b", false},
    {"", "select - -1", "select --1", false},
    {"mysql", "select - -1", "select --1", false},
    {"", "select a+b", "select a + b", false},
    // Letter case counts everywhere, literals included.
    {"", "select a,b", "SELECT a, b", false},
    {"", "select 'abc'", "select 'ABC'", false},
    {"", "select 'a' 'b'", "select 'a''b'", false},
    // Opaque pieces are compared whole, blanks inside included.
    {"", "select 'a  b'", "select 'a b'", false},
    {"", "select 1 -- a  b\r\n", "select 1 -- a b\r\n", false},
    {"", "select 1 -- c\r\n", "select 1 -- c\n", false},
    {"", "select /* a  b */ 1", "select /* a b */ 1", false},
    {"", "select q'[a  b]'", "select q'[a b]'", false},
    {"postgresql", "select E'a  b'", "select E'a b'", false},
    {"postgresql", "select $$a  b$$", "select $$a b$$", false},
    {"postgresql", "select $t$a  b$t$", "select $t$a  b$t$ ", true},
    {"postgresql", "select U&'a  b'", "select U&'a b'", false},
    {"postgresql", "select /* x /* y */ a  b */ 1", "select /* x /* y */ a b */ 1", false},
    {"mysql", "select 'it\\'s  x'", "select 'it\\'s x'", false},
    {"mysql", "select `a  b`", "select `a b`", false},
    {"mysql", "select 1 # c  x\r\nfrom t", "select 1 # c x\r\nfrom t", false},
    {"mysql", "select 1 # c\r\n  from t", "select 1 # c\r\nfrom t", true},
    {"mysql", "select 'a\\\\b',x", "select 'a\\\\b', x", true},
    // A REM line before the first word is opaque through its line break, and the blanks
    // after it may go; later on REM is a word.
    {"", "REM a  b\r\n  select 1", "REM a  b\r\nselect 1", true},
    {"", "REM a  b\r\nselect 1", "REM a b\r\nselect 1", false},
    {"", "/* c */ remark  x\r\nselect 1", "/* c */ remark x\r\nselect 1", false},
    {"", "REM a\r\nselect 1", "REM a\nselect 1", false},
    {"mysql", "# c\r\nrem x 'y\r\nselect 'z'", "# c\r\nrem x 'y\r\nselect\r\n  'z'", true},
    {"", "select 1 rem a  b", "select 1 rem a b", true},
    {"", "select rem\r\nx", "select remx", false},
    {"odbc", "select [a  b]", "select [a b]", false},
    {"odbc", "select `a  b`", "select `a b`", false},
    // Where a server setting decides whether a backslash escapes, nothing may be laid out.
    {"mysql", "select 'a\\', b from t", "select 'a\\', b\r\nfrom t", false},
    {"", "select 'a\\', b from t", "select 'a\\', b\r\nfrom t", false},
    {"postgresql", "select E'a\\'b' ,c", "select E'a\\'b', c", true},
    // Two string constants with a line break between are one: the break may not go or come.
    {"postgresql", "select 'abc'\r\n  'def'", "select 'abc' 'def'", false},
    {"postgresql", "select E'a'\n'b' x", "select\r\n  E'a'\r\n     'b'\r\n  x", true},
    {"", "select 'abc' 'def'", "select 'abc'\r\n'def'", false},
    {"", "select 'abc'\r\nx", "select 'abc' x", true},
};

void PrintTo(const TValidationCase &C, std::ostream *Os)
{
    *Os << C.Protocol << ": [" << C.Original << "] -> [" << C.Formatted << "]";
}

class ValidationTable : public testing::TestWithParam<TValidationCase>
{
};

TEST_P(ValidationTable, AcceptsOnlyBlankChanges)
{
    const TValidationCase &C = GetParam();
    const TSqlFormatDialect D = TSqlFormatDialect::ForProtocol(QString::fromUtf8(C.Protocol));
    EXPECT_EQ(
        ValidateSqlFormatting(QString::fromUtf8(C.Original), QString::fromUtf8(C.Formatted), D),
        C.Valid)
        << C.Protocol << ": [" << C.Original << "] -> [" << C.Formatted << "]";
}

INSTANTIATE_TEST_SUITE_P(Formatter, ValidationTable, testing::ValuesIn(kCases));

TEST(SqlFormatDialect, OpaqueFormsFollowTheLogin)
{
    const TSqlFormatDialect None = TSqlFormatDialect::ForProtocol(QString());
    EXPECT_TRUE(None.Literals.QQuotes);
    EXPECT_FALSE(None.Literals.BacktickNames || None.Literals.HashComments ||
                 None.Literals.BracketNames);
    const TSqlFormatDialect Fb = TSqlFormatDialect::ForProtocol("Firebird");
    EXPECT_TRUE(Fb.Literals.QQuotes);
    EXPECT_FALSE(Fb.Literals.DollarQuotes);
    // On PostgreSQL q'...' is a name q and a literal: the literal's blanks are still opaque.
    const TSqlFormatDialect Pg = TSqlFormatDialect::ForProtocol("postgresql");
    EXPECT_FALSE(Pg.Literals.QQuotes);
    EXPECT_TRUE(Pg.NestedComments && Pg.UnicodeStrings && Pg.Literals.EscapeStrings);
    const TSqlFormatDialect My = TSqlFormatDialect::ForProtocol("MariaDB");
    EXPECT_TRUE(My.Literals.BacktickNames && My.Literals.HashComments &&
                My.Literals.BackslashEscapes);
    const TSqlFormatDialect Odbc = TSqlFormatDialect::ForProtocol("odbc_w");
    EXPECT_TRUE(Odbc.Literals.BacktickNames && Odbc.Literals.BracketNames);
    EXPECT_FALSE(Odbc.Literals.QQuotes);
}

} // namespace
