/*
 * Checks how SQL lines are cut into tokens and how words get their kind, dialect by dialect. Lines
 * run through ScanLine in order, and a flat text of the tokens is compared, in the main table
 * together with the range left at the end. Other tests ask the word lists, the dictionary and the
 * attributes directly. A highlighter starts in the standard dialect, so a test for another one
 * sets it first; words added by the user stay with the object when the dialect changes.
 */
#include "editoraids/highlighter/SqlScanner.h"
#include "editoraids/highlighter/SqlKeywordLists.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"

#include "QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// "kind:text" for every token of the lines, scanned one after the other; the end range of
// the last line is appended as "@range".
QString scan(const TSynKvSQLSyn &syn, const QStringList &lines, int *endRange = nullptr)
{
    QStringList out;
    int range = 0;
    for (const QString &line : lines) {
        QList<TSqlToken> tokens;
        // The range returned for one line is the start state of the next. Without it the second
        // line of {"'abc", "' x"} would open a new string instead of closing the first.
        range = syn.ScanLine(line, range, &tokens);
        for (const TSqlToken &t : tokens) {
            if (t.Kind == tkSpace)
                continue;
            // Start and Length are positions within this line, in UTF-16 units; mid(2) cuts the
            // "tk" prefix, so tkKey over "select" gives "Key:select".
            out << SqlTokenKindName(t.Kind).mid(2) + u':' + line.mid(t.Start, t.Length);
        }
        out << QStringLiteral("|");
    }
    out.removeLast();
    if (endRange)
        *endRange = range;
    return out.join(u' ');
}

struct ScanCase
{
    TSQLDialect dialect;
    QStringList lines;
    QString tokens;
    // 0 when nothing stays open after the last line, otherwise the state the next line would start
    // in, with the closing delimiter packed in for a q-string.
    int endRange;
};

} // namespace

TEST(SqlScanner, TokensAndEndRangeByDialect)
{
    // Some rows pin rules that differ for input that looks alike. In MySQL 'a\' stays open because
    // the backslash takes the quote, so the quote that starts the next line closes it and x is a
    // plain word. A doubled backtick stays inside one name, while Oracle's 'it''s' comes out as
    // two strings. An open bracketed name ends with its line (range 0), but an open double-quoted
    // name goes on (rsDString).
    const QList<ScanCase> cases = {
        // Oracle q-strings, also across lines with the delimiter in the range.
        {sqlOracle, {"q'[it's]'"}, "QString:q'[it's]'", 0},
        {sqlOracle,
         {"select q'<a", "x>' from"},
         "Key:select QString:q'<a | QString:x>' Key:from",
         0},
        {sqlOracle, {"q'<a"}, "QString:q'<a", MakeSqlRange(rsQString, u'>')},
        {sqlOracle, {"q'"}, "Identifier:q String:'", rsString},
        {sqlOracle, {"rem anything /* here"}, "Comment:rem anything /* here", 0},
        {sqlOracle, {"x rem y"}, "Identifier:x Comment:rem y", 0},
        {sqlOracle, {"REMARK x"}, "Comment:REMARK x", 0},
        {sqlOracle, {":name @x a$b#c"}, "Variable::name Symbol:@ Identifier:x Identifier:a$b#c", 0},
        // MySQL comments, escapes and backticks.
        {sqlMySQL, {"--x"}, "Symbol:- Symbol:- Identifier:x", 0},
        {sqlMySQL, {"-- x"}, "Comment:-- x", 0},
        {sqlMySQL, {"--\tx"}, "Symbol:- Symbol:- Identifier:x", 0},
        {sqlMySQL, {"'a\\'b'"}, "String:'a\\'b'", 0},
        {sqlMySQL, {"'a\\'", "'x"}, "String:'a\\' | String:' Identifier:x", 0},
        {sqlMySQL, {"`a``b` c"}, "DelimitedIdentifier:`a``b` Identifier:c", 0},
        {sqlMySQL, {"/*!40101 SET */ x"}, "ConditionalComment:/*!40101 SET */ Identifier:x", 0},
        {sqlMySQL,
         {"/*!40101", "SET */"},
         "ConditionalComment:/*!40101 | ConditionalComment:SET */",
         0},
        {sqlMySQL, {"# note"}, "Comment:# note", 0},
        {sqlMySQL, {"@v"}, "Symbol:@ Identifier:v", 0},
        // SQL Server bracketed names and @@ names.
        {sqlMSSQL7, {"[a]]b] x"}, "DelimitedIdentifier:[a]]b] Identifier:x", 0},
        {sqlMSSQL7, {"[open"}, "DelimitedIdentifier:[open", 0},
        {sqlMSSQL7, {"@@ERROR @x :x"}, "Function:@@ERROR Variable:@x Symbol:: Identifier:x", 0},
        {sqlMSSQL2K, {"@@ROWCOUNT"}, "Function:@@ROWCOUNT", 0},
        {sqlOracle, {"[a]"}, "Symbol:[ Identifier:a Symbol:]", 0},
        // Standard: "-" inside words, "--" ends them.
        {sqlStandard, {"end-exec a--b"}, "Key:end-exec Identifier:a Comment:--b", 0},
        {sqlStandard, {"@v :w"}, "Variable:@v Symbol:: Identifier:w", 0},
        {sqlIngres, {":w"}, "Variable::w", 0},
        {sqlNexus, {"a // b"}, "Identifier:a Comment:// b", 0},
        {sqlOracle, {"a // b"}, "Identifier:a Symbol:/ Symbol:/ Identifier:b", 0},
        // Numbers.
        {sqlOracle,
         {"1..5 1-2 3.14"},
         "Number:1 Symbol:. Symbol:. Number:5 Number:1-2 Number:3.14",
         0},
        // Block comments, strings and quoted names across lines.
        {sqlOracle, {"/*/ x", "y */ z"}, "Comment:/*/ x | Comment:y */ Identifier:z", 0},
        {sqlOracle, {"/* a", ""}, "Comment:/* a |", rsComment},
        {sqlOracle, {"'abc", "' x"}, "String:'abc | String:' Identifier:x", 0},
        {sqlOracle, {"'it''s'"}, "String:'it' String:'s'", 0},
        {sqlOracle,
         {"\"My", "Name\" x"},
         "DelimitedIdentifier:\"My | DelimitedIdentifier:Name\" Identifier:x",
         0},
        {sqlOracle, {"\"open"}, "DelimitedIdentifier:\"open", rsDString},
        // Symbols of one, two and three characters.
        {sqlOracle,
         {"a<<=b<>c||d=>e!=f"},
         "Identifier:a Symbol:<<= Identifier:b Symbol:< Symbol:> Identifier:c Symbol:|| "
         "Identifier:d Symbol:=> Identifier:e Symbol:!= Identifier:f",
         0},
        {sqlOracle, {"$x \\"}, "Unknown:$ Identifier:x Unknown:\\", 0},
        // "$" inside a name keeps it one word where the server's names take it.
        {sqlInterbase6, {"from rdb$database"}, "Key:from Identifier:rdb$database", 0},
        {sqlMySQL, {"select t$1.a"}, "Key:select Identifier:t$1 Symbol:. Identifier:a", 0},
        {sqlPostgres, {"# x"}, "Unknown:# Identifier:x", 0},
    };
    for (const ScanCase &c : cases) {
        TSynKvSQLSyn syn;
        syn.SetSQLDialect(c.dialect);
        // No row expects -1, so a range that was never written would fail.
        int range = -1;
        EXPECT_EQ(scan(syn, c.lines, &range), c.tokens)
            << qPrintable(SqlDialectName(c.dialect)) << ": " << qPrintable(c.lines.join("|"));
        EXPECT_EQ(range, c.endRange) << qPrintable(c.lines.join("|"));
    }
}

TEST(SqlScanner, NonAsciiLettersAndSurrogatePairsStayInOneWord)
{
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    // "é" is a letter; U+1D400 (mathematical bold A) is a letter outside the BMP; U+1F600
    // (an emoji) is not a letter and is two unknown units.
    const QString line = QString::fromUtf8("select café, x\xF0\x9D\x90\x80y, \xF0\x9F\x98\x80");
    // Tokens are measured in UTF-16 units, so the emoji comes out as its two halves, D83D and
    // DE00. They are appended as QChar because a lone surrogate has no valid UTF-8 form to write
    // in the literal.
    EXPECT_EQ(scan(syn, {line}), QString::fromUtf8("Key:select Identifier:café Symbol:, "
                                                   "Identifier:x\xF0\x9D\x90\x80y Symbol:, ") +
                                     QStringLiteral("Unknown:") + QChar(0xD83D) +
                                     QStringLiteral(" Unknown:") + QChar(0xDE00));
}

TEST(SqlScanner, RangeValuePacksTheQStringDelimiter)
{
    // The state sits in the low 16 bits and the delimiter above them: '>' is 62, so the range is
    // 62 * 65536 + 5 = 4063237.
    EXPECT_EQ(MakeSqlRange(rsQString, u'>'), 5 | ('>' << 16));
    EXPECT_EQ(SqlRangeDelimiter(MakeSqlRange(rsQString, u'>')), u'>');
    // Other states drop the delimiter, so their range equals the bare state and can be compared
    // with it directly.
    EXPECT_EQ(MakeSqlRange(rsComment, u'>'), int(rsComment));
}

TEST(SqlHighlighterModel, WordListsAreStoredExactly)
{
    // Counts of entries as stored, empty entries and blanks included.
    const struct
    {
        TSQLDialect dialect;
        TtkTokenKind kind;
        // The number of commas plus one, as split keeps empty parts: a trailing comma or two
        // commas in a row add an entry each.
        int entries;
    } lists[] = {
        {sqlStandard, tkKey, 306},   {sqlInterbase6, tkKey, 251},   {sqlMSSQL7, tkFunction, 139},
        {sqlMySQL, tkDatatype, 300}, {sqlMySQL, tkKey, 305},        {sqlOracle, tkKey, 645},
        {sqlOracle, tkSQLPlus, 187}, {sqlOracle, tkComment, 4},     {sqlSybase, tkKey, 373},
        {sqlIngres, tkKey, 315},     {sqlMSSQL2K, tkFunction, 168}, {sqlPostgres, tkFunction, 172},
        {sqlPostgres, tkKey, 432},   {sqlNexus, tkKey, 200},
    };
    for (const auto &l : lists)
        EXPECT_EQ(GetSqlKeywordList(l.dialect, l.kind).split(u',').size(), l.entries)
            << qPrintable(SqlDialectName(l.dialect) + " " + SqlTokenKindName(l.kind));
    EXPECT_TRUE(GetSqlKeywordList(sqlMySQL, tkDatatype).endsWith(u','));
    EXPECT_TRUE(
        GetSqlKeywordList(sqlPostgres, tkDatatype).contains(QStringLiteral(", interval,")) ||
        GetSqlKeywordList(sqlPostgres, tkDatatype).contains(QStringLiteral(", interval")));
    EXPECT_TRUE(GetSqlKeywordList(sqlNexus, tkKey).contains(QStringLiteral("CAST,,CHARACTERS")));
    EXPECT_TRUE(GetSqlKeywordList(sqlOracle, tkException).isEmpty() == false);
    // Tested on the text itself, since splitting an empty text would still give one empty entry.
    EXPECT_TRUE(GetSqlKeywordList(sqlStandard, tkFunction).isEmpty());
}

TEST(SqlHighlighterModel, FirstKindWinsAndUserWordsChangeTheDictionary)
{
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    EXPECT_EQ(syn.LookupWord(u"DATE"), tkDatatype); // also a key word: the data type comes first
    EXPECT_EQ(syn.LookupWord(u"dbms_output"), tkDefaultPackage);
    EXPECT_EQ(syn.LookupWord(u"rem"), tkComment);
    EXPECT_TRUE(syn.IsKeyword(u"select"));
    // Having a kind in the dictionary is not enough for IsKeyword: "rem" is found as tkComment and
    // still gives false.
    EXPECT_FALSE(syn.IsKeyword(u"rem"));
    EXPECT_FALSE(syn.IsKeyword(u"mytable"));

    int changes = 0;
    QObject::connect(&syn, &TSynKvSQLSyn::highlightChanged, [&] { ++changes; });
    syn.AddWordToIgnore(QStringLiteral("SELECT"));
    syn.AddWordToIgnore(QStringLiteral("select")); // a duplicate ignoring case changes nothing
    EXPECT_EQ(syn.WordsToIgnore(), QStringList{"SELECT"});
    syn.AddFunctionName(QStringLiteral("MyTable"));
    syn.AddFunctionName(QStringLiteral("rem"));
    // One signal each for SELECT, MyTable and rem, none for the duplicate. Adding "rem" counts
    // although its lookup result stays the same.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(syn.LookupWord(u"select"), tkIdentifier);
    EXPECT_EQ(syn.LookupWord(u"mytable"), tkFunction);
    // A user's function name does not displace a kind the dialect already gives the word;
    // "mytable" had none and became a function.
    EXPECT_EQ(syn.LookupWord(u"rem"), tkComment);
    EXPECT_EQ(scan(syn, {"select x from mytable"}),
              "Identifier:select Identifier:x Key:from Function:mytable");

    // Postgres: "$BODY$" yields the word BODY; entries with trailing blanks are trimmed by
    // splitting, the leading blank of " interval" too.
    syn.SetSQLDialect(sqlPostgres);
    EXPECT_EQ(syn.LookupWord(u"body"), tkException);
    EXPECT_EQ(syn.LookupWord(u"array_cat"), tkFunction);
    EXPECT_EQ(syn.LookupWord(u"interval"), tkDatatype);
    EXPECT_EQ(syn.LookupWord(u"select"), tkIdentifier); // still ignored in every dialect
}

TEST(SqlHighlighterModel, CaseInsensitiveLookupIgnoresTheLocale)
{
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    // A Turkish locale would map "I" to a dotless i; the mapping here never depends on it.
    QLocale::setDefault(QLocale(QLocale::Turkish));
    // Lowercasing by Turkish rules would turn the "I" into a dotless i, and the word would no
    // longer match "insert".
    EXPECT_EQ(syn.LookupWord(u"INSERT"), tkKey);
    EXPECT_EQ(syn.LookupWord(u"Insert"), tkKey);
    // The default locale belongs to the whole process, so tests that run later would otherwise see
    // the Turkish one. The EXPECT checks above do not return on failure, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());
}

TEST(SqlHighlighterModel, AttributesAndTheirDefaults)
{
    TSynKvSQLSyn syn;
    EXPECT_EQ(syn.KeyAttri()->Name(), "ReservedWord");
    EXPECT_EQ(syn.KeyAttri()->Style(), THighlighterAttributes::fsBold);
    EXPECT_EQ(syn.CommentAttri()->Style(), THighlighterAttributes::fsItalic);
    EXPECT_EQ(syn.SQLPlusAttri()->FriendlyName(), "SQL*Plus Command");
    // Several kinds are drawn with another kind's attribute. SQL*Plus words have an attribute of
    // their own, as the line above shows, yet the token lookup answers with the key word one.
    EXPECT_EQ(syn.GetTokenAttribute(tkSQLPlus), syn.KeyAttri());
    EXPECT_EQ(syn.GetTokenAttribute(tkQString), syn.StringAttri());
    EXPECT_EQ(syn.GetTokenAttribute(tkUnknown), syn.IdentifierAttri());
    // Callers have to expect a null pointer: tkNull has no attribute, and neither has the default
    // index 6 below.
    EXPECT_EQ(syn.GetTokenAttribute(tkNull), nullptr);
    EXPECT_EQ(syn.GetDefaultAttribute(TSynKvSQLSyn::daWhitespace), syn.SpaceAttri());
    EXPECT_EQ(syn.GetDefaultAttribute(6), nullptr);
    EXPECT_EQ(syn.SQLDialect(), sqlStandard);
    EXPECT_FALSE(syn.IsDefaultFilterStored());
    EXPECT_TRUE(syn.SampleSource().startsWith(QStringLiteral("-- ANSI SQL sample source\r\n")));
    syn.SetSQLDialect(sqlOracle);
    EXPECT_TRUE(syn.SampleSource().startsWith(QStringLiteral("PROMPT Oracle sample source\r\n")));
    syn.SetSQLDialect(sqlNexus);
    EXPECT_TRUE(syn.SampleSource().isEmpty());

    TSynKvSQLSyn copy;
    copy.Assign(syn);
    // A new highlighter starts as sqlStandard, so sqlNexus here can only have come from Assign.
    EXPECT_EQ(copy.SQLDialect(), sqlNexus);

    int changes = 0;
    QObject::connect(&syn, &TSynKvSQLSyn::attributesChanged, [&] { ++changes; });
    syn.KeyAttri()->SetForeground(Qt::blue);
    syn.KeyAttri()->SetForeground(Qt::blue);
    // A change to one attribute is passed on through the highlighter's signal, and setting the
    // same colour again stays silent: two calls, one signal.
    EXPECT_EQ(changes, 1);
}
