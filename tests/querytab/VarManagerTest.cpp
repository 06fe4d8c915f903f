/*
 * Checks how TVarManager finds &name references in SQL text and puts values in their place. A scan
 * with MakeVarsFromScript records in VarList the names that still need an answer; the test fills
 * in the answers, and MakeAfterText turns BeforeText into AfterText. Names already defined in the
 * cache are replaced without being recorded, and a doubled && puts its answer in that cache for
 * later scans. The literal rules must be set before the scan, since they decide where strings and
 * comments end and so which references count.
 */
#include "querytab/variables/VarManager.h"

#include <gtest/gtest.h>

namespace {

// Lists the names in the order of the scan, in upper case as the manager keeps them, with (2)
// after a doubled one.
QStringList RecordedNames(const TVarManager &M)
{
    QStringList r;
    for (const auto &item : M.VarList)
        r << item.first + (item.second->FDouble ? "(2)" : "");
    return r;
}

// The names a scan under Rules records (comma list), or "!" and the scan's error.
QString RecordedUnder(const TSqlLiteralRules &Rules, const char *Text)
{
    // A new manager for each text, so no defined name or rule is carried over from the case
    // before.
    TVarManager m;
    m.SetLiteralRules(Rules);
    try {
        m.MakeVarsFromScript(Text);
    } catch (const EVarParseError &e) {
        return "!" + e.Message();
    }
    return RecordedNames(m).join(',');
}

// Answers every recorded occurrence of a name as the substitution dialog does on OK.
void Answer(TVarManager &M, const QString &Key, const QString &Value)
{
    // Sets the value on each entry of that name, and for a doubled one also defines it, which is
    // what keeps later scans from asking again.
    for (auto &item : M.VarList) {
        if (item.first == Key) {
            item.second->FValue = Value;
            if (item.second->FDouble)
                M.AddCacheVar(item.second->FName, Value);
        }
    }
}

// One text with what the scan should record and what the substitution should leave.
struct SubstCase
{
    const char *text;
    const char *recorded; // comma list, "(2)" for doubled
    bool needsVars;
    const char *after; // with every answer "<NAME>" lower-cased as value, defined tab=emp
};

TEST(VarManagerTest, SubstitutionTable)
{
    // A period ends a name and is swallowed: with tab defined as emp, &tab.name gives empname, and
    // it takes a second period to get emp.name. After &&x a plain &x is not recorded again. An
    // ampersand with no name after it, one after a backslash and one in a comment stay as written.
    const SubstCase cases[] = {
        {"select '&a', \"&b\" -- &c\n, &d from t", "A,B,D", true,
         "select 'a', \"b\" -- &c\n, d from t"},
        {"select /* &c */ &d from t", "D", true, "select /* &c */ d from t"},
        {"select &x, &x from t", "X,X", true, "select x, x from t"},
        {"select &&x, &x from t", "X(2)", true, "select x, x from t"},
        {"select &tab.name from t", "", true, "select empname from t"},
        {"select &tab..name from t", "", true, "select emp.name from t"},
        {"select a & b, c &, & from t", "", false, "select a & b, c &, & from t"},
        {"select \\&x from t", "", false, "select \\&x from t"},
        {"select q'[it's &y]' from t", "Y", true, "select q'[it's y]' from t"},
        {"select q'{&y}' || '&&z' from t", "Y,Z(2)", true, "select q'{y}' || 'z' from t"},
        {"select 'it''s &y' from t", "Y", true, "select 'it''s y' from t"},
        {"select &1_a9 from t", "1_A9", true, "select 1_a9 from t"},
        {"-- no break at the end &x", "", false, "-- no break at the end &x"},
    };
    for (const SubstCase &c : cases) {
        SCOPED_TRACE(c.text);
        TVarManager m;
        // Defined before the scan, so &tab is not recorded; NeedsVars is still true for it,
        // because the text has something to replace.
        m.AddCacheVar("tab", "emp");
        m.MakeVarsFromScript(c.text);
        EXPECT_EQ(RecordedNames(m).join(','), c.recorded);
        EXPECT_EQ(m.NeedsVars, c.needsVars);
        for (auto &item : m.VarList)
            Answer(m, item.first, item.first.toLower());
        m.BeforeText = c.text;
        m.MakeAfterText();
        EXPECT_EQ(m.AfterText, c.after);
    }
}

// Two single references to one name are two questions, and each takes the answer at its own place
// in VarList: the first x becomes 1 and the second 2.
TEST(VarManagerTest, SingleAmpersandsTakeAnswersInOrder)
{
    TVarManager m;
    m.MakeVarsFromScript("select &x, &x from t");
    // Ends the test on a wrong count, as the next lines index the list.
    ASSERT_EQ(m.VarList.size(), 2u);
    m.VarList[0].second->FValue = "1";
    m.VarList[1].second->FValue = "2";
    m.MakeAfterText();
    EXPECT_EQ(m.AfterText, "select 1, 2 from t");
}

TEST(VarManagerTest, DoubledAnswerBecomesDefinedAndIsNotAskedAgain)
{
    TVarManager m;
    m.MakeVarsFromScript("select &&x, &x from t");
    Answer(m, "X", "42");
    m.MakeAfterText();
    EXPECT_EQ(m.AfterText, "select 42, 42 from t");
    // The second scan starts its list anew and finds x defined, so nothing is left to ask, yet the
    // text still needs its substitution.
    m.MakeVarsFromScript("select &x from u");
    EXPECT_TRUE(m.VarList.empty());
    EXPECT_TRUE(m.NeedsVars);
    m.MakeAfterText();
    EXPECT_EQ(m.AfterText, "select 42 from u");
}

// A literal or comment still open at the end of the text stops the scan with an error that names
// its kind.
TEST(VarManagerTest, ScanErrors)
{
    const std::pair<const char *, const char *> cases[] = {
        {"select 'abc", "Unterminated single quote string literal."},
        {"select \"abc", "Unterminated double quote string literal."},
        {"select q'[abc", "Unterminated q' type string literal."},
        {"select /* abc", "Unterminated /* */ style comment."},
    };
    for (const auto &[text, message] : cases) {
        TVarManager m;
        try {
            m.MakeVarsFromScript(text);
            // Reached only when the scan did not throw.
            ADD_FAILURE() << text;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
}

TEST(VarManagerTest, ScanReadsLiteralsByTheServersRules)
{
    // The order here is the order of the four expected results in each case below.
    const TSqlLiteralRules dialects[] = {
        TSqlLiteralRules::Default(), TSqlLiteralRules::ForProtocol("postgresql"),
        TSqlLiteralRules::ForProtocol("mysql"), TSqlLiteralRules::ForProtocol("firebird")};
    const char *const single = "!Unterminated single quote string literal.";
    const char *const dollar = "!Unterminated dollar-quoted string literal.";
    // The names recorded (comma list), or "!" and the scan's error; per no login, PostgreSQL,
    // MySQL and Firebird.
    const struct
    {
        // In the first text MySQL reads \' as a quote inside the string and finds &m there. The
        // others end the string at that quote, so the last quote opens a new one that never
        // closes. In else'\' the E belongs to the word else and starts no escape string, so
        // PostgreSQL reads '\' as complete, while MySQL runs on past it.
        const char *text;
        const char *expected[4];
    } cases[] = {
        {R"(select 'it\'s &m' from t)", {single, single, "M", single}},
        {R"(select E'it\'s &m' from t)", {single, "M", "M", single}},
        {"select $$it's &m$$ from t", {"M", "M", single, single}},
        {"select $b$ 'x' &m $b$, &n from t", {"M,N", "M,N", "M,N", "M,N"}},
        {"select &m from $S$.t", {dollar, dollar, "M", "M"}},
        {R"(select "a\"b &m" from t)",
         {"!Unterminated double quote string literal.",
          "!Unterminated double quote string literal.", "M",
          "!Unterminated double quote string literal."}},
        {R"(select case when a then 1 else'\' end, '&m' from t)", {"M", "M", single, "M"}},
        {R"(select 'a\\' || '&m' -- &c
 from t)",
         {"M", "M", "M", "M"}},
        {"select nq'[&m]', q'<&n>' from t", {"M,N", "M,N", "M,N", "M,N"}},
    };
    for (const auto &c : cases)
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(RecordedUnder(dialects[d], c.text), c.expected[d])
                << c.text << " under rules " << d;

    // The substituted text keeps the literal as the server reads it.
    TVarManager m;
    // The rules go in before the scan, as without them the escaped quote would end the string and
    // the scan would fail.
    m.SetLiteralRules(TSqlLiteralRules::ForProtocol("mysql"));
    m.MakeVarsFromScript(R"(select 'it\'s &m' from t)");
    Answer(m, "M", "ok");
    m.MakeAfterText();
    EXPECT_EQ(m.AfterText, R"(select 'it\'s ok' from t)");
}

TEST(VarManagerTest, ScanPassesTheCommentsAndReadsTheNamesOfTheServer)
{
    // A copy of the PostgreSQL rules with one field changed, so any difference between the two in
    // the table comes from backslashes in plain strings.
    TSqlLiteralRules pgOff = TSqlLiteralRules::ForProtocol("postgresql");
    pgOff.BackslashEscapes = true; // standard_conforming_strings off
    // Six sets of rules, in the order of the expected results below.
    const TSqlLiteralRules dialects[] = {TSqlLiteralRules::Default(),
                                         TSqlLiteralRules::ForProtocol("postgresql"),
                                         pgOff,
                                         TSqlLiteralRules::ForProtocol("mysql"),
                                         TSqlLiteralRules::ForProtocol("firebird"),
                                         TSqlLiteralRules::ForProduct("SQLite")};
    const char *const single = "!Unterminated single quote string literal.";
    // The names recorded, or "!" and the scan's error; per no login, PostgreSQL, PostgreSQL
    // with standard_conforming_strings off, MySQL, Firebird and SQLite. A quoted name of any
    // form is read like "...": references inside it count.
    const struct
    {
        const char *text;
        const char *expected[6];
    } cases[] = {
        {"select &a # it's &b\n, &c from t", {single, single, single, "A,C", single, single}},
        {"select &a # &b\n, &c from t", {"A,B,C", "A,B,C", "A,B,C", "A,C", "A,B,C", "A,B,C"}},
        {"select 1--&a\n, &b from t", {"B", "B", "B", "A,B", "B", "B"}},
        {"select `it's &a`, &b from t", {single, single, single, "A,B", single, "A,B"}},
        {"select [it's &a], &b from t", {single, single, single, single, single, "A,B"}},
        {R"(select 'c:\\dir\'s &a', &b from t)", {single, single, "A,B", "A,B", single, single}},
        // PostgreSQL's comments nest; MariaDB's versioned comments are code.
        {"select /* x /* y */ &a */ &b from t", {"A,B", "B", "B", "A,B", "A,B", "A,B"}},
        {"select /*!50001 &a */ &b from t", {"B", "B", "B", "A,B", "B", "B"}},
    };
    for (const auto &c : cases)
        for (int d = 0; d < 6; ++d)
            EXPECT_EQ(RecordedUnder(dialects[d], c.text), c.expected[d])
                << c.text << " under rules " << d;
}

TEST(VarManagerTest, MissingAnswerFailsAndKeepsBeforeText)
{
    TVarManager m;
    m.MakeVarsFromScript("select 1 from t");
    // The text is changed after the scan, so q has no recorded answer and no definition when the
    // substitution meets it.
    m.BeforeText = "select &q from t";
    try {
        m.MakeAfterText();
        ADD_FAILURE();
    } catch (const EVarParseError &e) {
        EXPECT_EQ(e.Message(), "Var parse error - Var not found.");
    }
    // After the failure AfterText is the unchanged text, not one that is replaced halfway.
    EXPECT_EQ(m.AfterText, m.BeforeText);
}

TEST(VarManagerTest, DefineUndefineAndArguments)
{
    TVarManager m;
    // The bind variable gets its value before DEFINE y = :b, which takes the value it has at that
    // moment.
    m.AddBindVar("b", "VARCHAR2", ptInput);
    m.SetBindVarValue("b", "bound", ptInput);
    m.Define("DEFINE x = \"a\"\"b\"");
    m.Define("define q = 'a' ;");
    m.Define("DEFINE y = :b");
    m.Define("DEFINE z");
    m.Define("DEFINE e = \"\"");
    // Names are found in any case. A doubled quote inside double quotes stands for one, single
    // quotes remain part of the value, and the closing semicolon does not.
    EXPECT_EQ(m.GetCacheVar("X")->FValue, "a\"b");
    EXPECT_EQ(m.GetCacheVar("e")->FValue, "");
    EXPECT_EQ(m.GetCacheVar("q")->FValue, "'a'");
    EXPECT_EQ(m.GetCacheVar("y")->FValue, "bound");
    // DEFINE with a name alone defines nothing, unlike e above, which is defined as an empty text.
    EXPECT_EQ(m.GetCacheVar("z"), nullptr);
    EXPECT_THROW(m.Define("DEFINE = 1"), EVarParseError);

    // Only the first name given is removed; y stays and is used further down to show what
    // ArgsUndefine leaves alone.
    m.Undefine("UNDEFINE x y");
    EXPECT_EQ(m.GetCacheVar("x"), nullptr);
    EXPECT_NE(m.GetCacheVar("y"), nullptr);

    // Sixteen arguments, with quoted ones counted as one each: c d is the third. They are defined
    // under their numbers up to 14, and the rest are dropped.
    m.ArgsDefine("a b \"c d\" \"e\"\"f\" 5 6 7 8 9 10 11 12 13 14 15 16");
    EXPECT_EQ(m.GetCacheVar("3")->FValue, "c d");
    EXPECT_EQ(m.GetCacheVar("4")->FValue, "e\"f");
    EXPECT_EQ(m.GetCacheVar("14")->FValue, "14");
    EXPECT_EQ(m.GetCacheVar("15"), nullptr);
    // A number beyond those ArgsDefine gives, to show that ArgsUndefine removes it too, while the
    // named y stays.
    m.AddCacheVar("20", "x");
    m.ArgsUndefine();
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(m.GetCacheVar(QString::number(i)), nullptr);
    EXPECT_NE(m.GetCacheVar("y"), nullptr);
}

TEST(VarManagerTest, HiddenDefinitionIsMaskedWhereShown)
{
    TVarManager m;
    // The second argument hides the value.
    m.Define("define pw = \"s3cret\"", true);
    m.MakeVarsFromScript("connect scott/&pw");
    m.MakeAfterText();
    // AfterText carries the real value, because the statement has to work; MaskedAfterText is the
    // same text for showing. MaskHiddenValues does the same for text from elsewhere, such as a
    // server's error message.
    EXPECT_EQ(m.AfterText, "connect scott/s3cret");
    EXPECT_EQ(m.MaskedAfterText(), "connect scott/********");
    EXPECT_EQ(m.GetCacheVar("PW")->DisplayValue(), "********");
    EXPECT_EQ(m.MaskHiddenValues("ERROR: role \"s3cret\" does not exist"),
              "ERROR: role \"********\" does not exist");
    // Defining the name again without the flag makes it visible, so being hidden belongs to the
    // definition and not to the name.
    m.Define("define pw = plain");
    EXPECT_EQ(m.GetCacheVar("PW")->DisplayValue(), "plain");
}

// Every occurrence is masked, also inside a longer word: a value joined to other text is
// still the secret.
TEST(VarManagerTest, HiddenValuesAreMaskedWhereverTheyStandLongestFirst)
{
    TVarManager m;
    // Defined in an order that puts the short value first by key.
    m.AddCacheVar("a", "pass", true);
    // This value begins with the one before it. Were pass masked first, pass-word1 would become
    // ********-word1 and show the rest of the secret, so the longer value has to be replaced
    // first.
    m.AddCacheVar("b", "pass-word1", true);
    m.AddCacheVar("c", "s3cret", true);
    m.AddCacheVar("d", "p@ss!", true);
    m.AddCacheVar("e", "visible"); // not hidden
    // The mask is eight asterisks whatever the length of the value, so pass and pass-word1 look
    // alike. The value of e was defined without the flag and stays readable.
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"user x pass pass-word1", "user x ******** ********"},
        {"pass-word1", "********"},
        {"password passes bypass", "********word ********es by********"},
        {"'pass', \"pass\", (pass)", "'********', \"********\", (********)"},
        {"s3crets 1s3cret s3cret_x s3cret.", "********s 1******** ********_x ********."},
        {"x=p@ss!y p@ss!", "x=********y ********"},
        {"visible stays", "visible stays"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.MaskHiddenValues(c.in), c.out) << c.in;
}

} // namespace
