/*
 * Exercises the string helpers: searching, splitting, quoting, trimming, CSV lines, replacing,
 * wrapping and a few integer functions. Most tests walk a table of inputs and expected results,
 * and print the input when a row fails. Text positions, field numbers and cursors count from 1
 * with 0 for "none", while list indexes count from 0. The tests share no state beyond the
 * converter q.
 */
#include "foundation/strings/CsvRoutines.h"
#include "foundation/strings/LiteralRoutines.h"
#include "foundation/strings/StringCase.h"
#include "foundation/strings/StringRoutines.h"
#include "foundation/strings/StringSearch.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

// Goes through UTF-8 so that the tables can hold plain character pointers and still contain
// letters such as ß.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(StringsSearch, PosFromAndPosTextFrom)
{
    struct Case
    {
        const char *sub, *text;
        int offset, pos, posText;
    };
    // Offset is where the search starts, and both results are counted from the start of the text:
    // "b" from 3 in "abcb" is found at 4. Offset 0, an offset past the end and an empty search
    // text all give 0. PosTextFrom ignores case beyond ASCII too, so é matches É at 2 where
    // PosFrom waits until 3.
    const Case cases[] = {
        {"b", "abcb", 1, 2, 2}, {"b", "abcb", 2, 2, 2}, {"b", "abcb", 3, 4, 4},
        {"b", "abcb", 0, 0, 0}, {"b", "abcb", 5, 0, 0}, {"cb", "abcb", 4, 0, 0},
        {"", "abc", 1, 0, 0},   {"a", "", 1, 0, 0},     {"B", "abcb", 1, 0, 2},
        {"X", "ßx", 1, 0, 2},   {"é", "aÉé", 1, 3, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PosFrom(q(c.sub), q(c.text), c.offset), c.pos) << c.sub << " in " << c.text;
        EXPECT_EQ(PosTextFrom(q(c.sub), q(c.text), c.offset), c.posText)
            << c.sub << " in " << c.text;
    }
}

TEST(StringsSearch, CaseChangesKeepPositions)
{
    // ß would become SS through a locale upper case; a non-BMP letter keeps its two units.
    const QString text = q("straße 𐐨x");
    const QString upper = UpperCasePositional(text);
    EXPECT_EQ(upper, q("STRAßE 𐐀X"));
    EXPECT_EQ(upper.size(), text.size());
    EXPECT_EQ(LowerCasePositional(upper), q("straße 𐐨x"));
    // Equal lengths let a position found without regard to case be used in the original text. The
    // last x is at unit 10, because the letter before it takes two.
    EXPECT_EQ(PosTextFrom(q("X"), text, 1), int(text.size()));
    EXPECT_EQ(StringReplaceFrom(text, 1, q("E 𐐀"), q("-"), rfIgnoreCase), q("straß-x"));
    EXPECT_TRUE(SameTextAscii(u"abc", u"ABC"));
    EXPECT_FALSE(SameTextAscii(q("é"), q("É")));
}

TEST(StringsSearch, FindSubStrPtrAndCountChar)
{
    // Works on zero-terminated text and returns a pointer into it, here 6 characters in. No match,
    // an empty search text and a null text all give null.
    const QString text = q("hello world");
    const QString sub = q("wor");
    EXPECT_EQ(FindSubStrPtr(text.constData(), sub.constData()), text.constData() + 6);
    const QString none = q("xyz");
    EXPECT_EQ(FindSubStrPtr(text.constData(), none.constData()), nullptr);
    const QString empty;
    EXPECT_EQ(FindSubStrPtr(text.constData(), empty.constData()), nullptr);
    EXPECT_EQ(FindSubStrPtr(nullptr, sub.constData()), nullptr);
    EXPECT_EQ(CountChar(text, u'o'), 2);
}

TEST(StringsSplit, DelimitedFieldsAndTokens)
{
    EXPECT_EQ(GetDelimitedField(q("a::b::c"), q("::"), 2), q("b"));
    EXPECT_EQ(GetDelimitedField(q("a::b::c"), q("::"), 3), q("c"));
    EXPECT_EQ(GetDelimitedField(q("a::b::c"), q("::"), 4), QString());
    EXPECT_EQ(GetDelimitedField(q("a::b::c"), q("::"), 0), QString());

    // The cursor is both input and output. After "ab" it is 4, just past the separator; after the
    // last token it is 0, and a call with 0 returns false. Empty text has no token at all.
    int cursor = 1;
    QString token;
    EXPECT_TRUE(NextDelimitedToken(q("ab;c"), q(";"), cursor, token));
    EXPECT_EQ(token, q("ab"));
    EXPECT_EQ(cursor, 4);
    EXPECT_TRUE(NextDelimitedToken(q("ab;c"), q(";"), cursor, token));
    EXPECT_EQ(token, q("c"));
    EXPECT_EQ(cursor, 0);
    EXPECT_FALSE(NextDelimitedToken(q("ab;c"), q(";"), cursor, token));
    cursor = 1;
    EXPECT_FALSE(NextDelimitedToken(QString(), q(";"), cursor, token));
    EXPECT_EQ(cursor, 0);
    // An empty separator must not loop for ever.
    cursor = 1;
    EXPECT_TRUE(NextDelimitedToken(q("abc"), QString(), cursor, token));
    EXPECT_EQ(token, q("abc"));
    EXPECT_EQ(cursor, 0);

    struct Case
    {
        const char *text;
        QStringList items;
    };
    // Blanks and tabs around an item are trimmed. A trailing comma adds an empty item, but empty
    // text gives no items, and the previous contents of the list are dropped.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {" a , b\t", {"a", "b"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        QStringList list{"stale"};
        SplitToStrings(q(c.text), u',', list);
        EXPECT_EQ(list, c.items) << c.text;
    }
}

TEST(StringsSplit, TextToStringArrayAndListItems)
{
    // CR LF counts as one break, and a lone CR or LF as one each. A break at the end leaves an
    // empty last line.
    EXPECT_EQ(TextToStringArray(q("a\r\nb\nc\rd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(TextToStringArray(q("a\r\n")), QStringList({"a", ""}));
    EXPECT_EQ(TextToStringArray(q("a\n\nb")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(TextToStringArray(QString()).isEmpty());

    const QStringList list{"x", "y"};
    EXPECT_EQ(GetListItemOrEmpty(list, 1), q("y"));
    EXPECT_EQ(GetListItemOrEmpty(list, 2), QString());
    EXPECT_EQ(GetListItemOrEmpty(list, -1), QString());

    // The text is cut at the first delimiter. The last argument matters when there is none: 0
    // returns the whole text, 1 returns nothing and 2 raises.
    EXPECT_EQ(GetTextAfter(q("key=value=x"), q("="), 2), q("value=x"));
    EXPECT_EQ(GetTextAfter(q("novalue"), q("="), 0), q("novalue"));
    EXPECT_EQ(GetTextAfter(q("novalue"), q("="), 1), QString());
    try {
        GetTextAfter(q("novalue"), q("="), 2);
        FAIL() << "expected an exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), q("No Delimiter Found."));
    }
}

TEST(StringsWords, ScriptCommandWords)
{
    // GetFirstWord does not skip a leading blank and so returns nothing, while GetFirstBareWord
    // passes over blanks, parentheses and quotes to reach the word.
    EXPECT_EQ(GetFirstWord(q("SPOOL\tx.lst")), q("SPOOL"));
    EXPECT_EQ(GetFirstWord(q(" SPOOL")), QString());
    const QString bare = q("  (\"prompt\" rest");
    EXPECT_EQ(GetFirstBareWord(bare.constData()), q("prompt"));
    const QString semi = q(";;;");
    EXPECT_EQ(GetFirstBareWord(semi.constData()), QString());
    // One separator goes with the first word, so the second blank stays in front of x. Blanks at
    // the end of the text are removed.
    EXPECT_EQ(GetTextAfterFirstWord(q("VARIABLE  x")), q(" x"));
    EXPECT_EQ(GetTextAfterFirstWord(q("  VARIABLE\tx  ")), q("x"));
    EXPECT_EQ(GetTextAfterFirstWord(q("VARIABLE")), QString());

    EXPECT_TRUE(IsAllDigits(q("0123")));
    EXPECT_FALSE(IsAllDigits(q("")));
    EXPECT_FALSE(IsAllDigits(q("12a")));

    struct Case
    {
        const char *text;
        int mode, result;
    };
    // Results are 0 for no ASCII letters, 1 for mixed, 2 for lower and 3 for upper case. Mode 1
    // wants all letters alike. Mode 2 accepts "Ab" as upper and mode 3 accepts "aB" as lower; the
    // opposite spelling stays mixed in each.
    const Case cases[] = {
        {"abc", 1, 2}, {"ABC", 1, 3}, {"aBc", 1, 1}, {"123", 1, 0}, {"", 1, 0},
        {"Ab", 2, 3},  {"aB", 2, 1},  {"aB", 3, 2},  {"Ab", 3, 1},  {"é", 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetLetterCase(q(c.text), c.mode), c.result) << c.text << " mode " << c.mode;
}

TEST(StringsLiterals, QuotingAndDequoting)
{
    struct Case
    {
        const char *text, *dequoted;
    };
    // Quotes come off only if the text starts and ends with the same one. Reading then stops at
    // the first quote that is not doubled, so 'ab'c' gives ab. A lone quote becomes empty.
    const Case dequote[] = {
        {"'ab", "'ab"}, {"'a''b'", "a'b"}, {"\"x\"\"y\"", "x\"y"}, {"'ab'c'", "ab"}, {"ab", "ab"},
        {"'", ""},      {"''", ""},        {"'ab\"", "'ab\""},     {"", ""},
    };
    for (const Case &c : dequote)
        EXPECT_EQ(DequoteString(q(c.text)), q(c.dequoted)) << c.text;

    // Here the closing quote may stand before the end, and what follows it is dropped. In ''x the
    // second and first quotes do not enclose anything that ends properly, so the text is returned
    // unchanged.
    const Case dequoteWith[] = {
        {"'ab'", "ab"}, {"'ab", "'ab"}, {"''x", "''x"},    {"'a''b'c", "a'b"},
        {"ab'", "ab'"}, {"''", ""},     {"'ab'''", "ab'"},
    };
    for (const Case &c : dequoteWith)
        EXPECT_EQ(DequoteWith(q(c.text), u'\''), q(c.dequoted)) << c.text;

    // Each end is handled by itself, so an unpaired quote is removed too, and a single character
    // is not taken twice.
    EXPECT_EQ(StripOuterChar(q("\""), u'"'), QString());
    EXPECT_EQ(StripOuterChar(q("\"ab\""), u'"'), q("ab"));
    EXPECT_EQ(StripOuterChar(q("ab\""), u'"'), q("ab"));

    // The second field holds the expected text here. The letter after the backslash may be in
    // either case. A doubled backslash stays as two and shields the n behind it, and unknown or
    // unfinished escapes are left alone.
    const Case unescape[] = {
        {"a\\nb", "a\nb"}, {"\\R\\T", "\r\t"}, {"\\\\n", "\\\\n"},
        {"\\x", "\\x"},    {"end\\", "end\\"},
    };
    for (const Case &c : unescape)
        EXPECT_EQ(UnescapeControlChars(q(c.text)), q(c.dequoted)) << c.text;
}

TEST(StringsLiterals, TrimmingAndWidths)
{
    EXPECT_EQ(TrimTrailingSemicolon(q("select 1;; \r\n")), q("select 1;"));
    EXPECT_EQ(TrimTrailingSemicolon(q("select 1")), q("select 1"));
    // Mode 0 trims the left end, 1 the right and 2 both. The x in the middle survives trimming but
    // not DeleteChars.
    const TSysCharSet set{u'x', u'y'};
    EXPECT_EQ(TrimChars(q("xyaxby"), set, 0), q("axby"));
    EXPECT_EQ(TrimChars(q("xyaxby"), set, 1), q("xyaxb"));
    EXPECT_EQ(TrimChars(q("xyaxby"), set, 2), q("axb"));
    EXPECT_EQ(TrimChars(q("xyyx"), set, 2), QString());
    EXPECT_EQ(DeleteChars(q("xyaxby"), set), q("ab"));
    // Characters above U+00FF are never members of a set.
    EXPECT_EQ(DeleteChars(q("a\u0178b"), TSysCharSet::of(q("\u0178"))), q("a\u0178b"));

    // Padding fills up to the width and never shortens a longer text.
    EXPECT_EQ(RightPad(q("ab"), 4), q("ab  "));
    EXPECT_EQ(RightPad(q("abcde"), 4), q("abcde"));
    EXPECT_EQ(LeftPad(q("7"), 3, u'0'), q("007"));
    EXPECT_EQ(BoolToDigit(true), q("1"));
    EXPECT_EQ(BoolToTrueFalse(false), q("False"));
    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // data.
    EXPECT_EQ(BytesToHex(QByteArray("\x00\xAB\x1f", 3)), q("00AB1F"));
    EXPECT_EQ(BytesToHex(QByteArray()), QString());
}

TEST(StringsCsv, JoinStrings)
{
    // Empty items are skipped, so no doubled separators appear. With the flag set, "A" is dropped
    // as a repeat of "a" and the first spelling stays.
    EXPECT_EQ(JoinStrings(q(", "), {"a", "A", "b", ""}, true), q("a, b"));
    EXPECT_EQ(JoinStrings(q(", "), {"a", "A", "b", ""}, false), q("a, A, b"));
    EXPECT_EQ(JoinStrings(q(","), {"", "a", "", "", "b", ""}, false), q("a,b"));
    EXPECT_EQ(JoinStrings(q(","), {"", ""}, false), QString());
}

TEST(StringsCsv, StringsToCSVLine)
{
    struct Case
    {
        QStringList items;
        int fieldCount;
        bool quoteAll;
        const char *line;
        int sizeAfter;
    };
    // A first field starting with ID in either case is quoted even though it has no special
    // character; the same text in second place is not, nor is a lone I. A field count of 3 also
    // lengthens the caller's list with empty items, which sizeAfter checks.
    const Case cases[] = {
        {{"IDX", "IDX"}, 0, false, "\"IDX\",IDX", 2},
        {{"id", "a,b"}, 0, false, "\"id\",\"a,b\"", 2},
        {{"I", "x\"y"}, 0, false, "I,\"x\"\"y\"", 2},
        {{"a"}, 3, false, "a,,", 3},
        {{"a", ""}, 0, true, "\"a\",\"\"", 2},
        {{}, 0, false, "", 0},
    };
    for (const Case &c : cases) {
        QStringList list = c.items;
        EXPECT_EQ(StringsToCSVLine(list, c.fieldCount, c.quoteAll), q(c.line)) << c.line;
        EXPECT_EQ(list.size(), c.sizeAfter) << c.line;
    }
}

TEST(StringsCsv, SplitQuotedLine)
{
    struct Case
    {
        const char *line;
        QStringList fields;
    };
    // One separator makes two fields, even if both are empty, but an empty line has none. In the
    // row with a blank after the closing quote, the field is "a" plus that blank; losing its first
    // and last characters leaves a and a quote.
    const Case cases[] = {
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"a,b,", {"a", "b", ""}},
        {"a", {"a"}},
        {"", {}},
        {",", {"", ""}},
        {"\"\"", {""}},
        {"a\"\"b,c", {"a\"b", "c"}},
        // A quoted field loses its first and last characters, even when text follows the
        // closing quote.
        {"\"a\"b,c", {"a\"", "c"}},
        {"\"a\"bc", {"a\"b"}},
        {"x,\"a\" ,y", {"x", "a\"", "y"}},
        // An unclosed quote keeps every character after it.
        {"\"ab,cd", {"ab,cd"}},
        {"\"", {""}},
    };
    for (const Case &c : cases) {
        QStringList list{"stale"};
        CSVLineToStrings(q(c.line), list);
        EXPECT_EQ(list, c.fields) << c.line;
    }
    QStringList tabs;
    SplitQuotedLine(q("'a\tb'\tc"), u'\t', u'\'', tabs);
    EXPECT_EQ(tabs, QStringList({"a\tb", "c"}));
}

TEST(StringsReplace, StringReplaceFrom)
{
    // Without flags only the first match at or after the offset is replaced: from 3 the break at 2
    // is passed over. Offset 0 behaves like 1.
    const QString text = q("a\rb\rc");
    EXPECT_EQ(StringReplaceFrom(text, 1, q("\r"), q(" "), rfReplaceAll), q("a b c"));
    EXPECT_EQ(StringReplaceFrom(text, 1, q("\r"), q(" "), {}), q("a b\rc"));
    EXPECT_EQ(StringReplaceFrom(text, 3, q("\r"), q(" "), {}), q("a\rb c"));
    EXPECT_EQ(StringReplaceFrom(text, 0, q("\r"), q(" "), {}), q("a b\rc"));
    EXPECT_EQ(StringReplaceFrom(q("xAbxaB"), 1, q("ab"), q("-"), rfReplaceAll | rfIgnoreCase),
              q("x-x-"));
    EXPECT_EQ(StringReplaceFrom(q("xAbxaB"), 1, q("ab"), q("-"), rfReplaceAll), q("xAbxaB"));
    // Inserted text is not searched again, so three letters become six and the loop ends.
    EXPECT_EQ(StringReplaceFrom(q("aaa"), 1, q("a"), q("aa"), rfReplaceAll), q("aaaaaa"));
    EXPECT_EQ(StringReplaceFrom(q("abc"), 1, QString(), q("x"), rfReplaceAll), q("abc"));
    EXPECT_EQ(StringReplaceFrom(QString(), 1, q("a"), q("x"), rfReplaceAll), QString());
}

TEST(StringsReplace, WrapTextPlain)
{
    const TSysCharSet blanks{u' '};
    // The break goes after a blank, which stays at the end of its line. With width 5, "aaa "
    // leaves no room for bbb, so each word gets its own line.
    EXPECT_EQ(WrapTextPlain(q("aaa bbb ccc"), q("\n"), blanks, 5), q("aaa \nbbb \nccc"));
    EXPECT_EQ(WrapTextPlain(q("aaa bbb"), q("\n"), blanks, 80), q("aaa bbb"));
    // A word longer than the width is not cut.
    EXPECT_EQ(WrapTextPlain(q("abcdefgh ij"), q("\n"), blanks, 4), q("abcdefgh \nij"));
    // An existing break resets the column and is not doubled.
    EXPECT_EQ(WrapTextPlain(q("ab\ncd ef"), q("\n"), blanks, 4), q("ab\ncd \nef"));
    EXPECT_EQ(WrapTextPlain(QString(), q("\n"), blanks, 4), QString());
}

TEST(StringsIntegers, MinMaxAndNextGreater)
{
    EXPECT_EQ(IntMin(3, -2), -2);
    EXPECT_EQ(IntMax(3, -2), 3);
    // Gives the smallest item above the value, whatever the order: 6, not the 7 that comes first.
    // If no item is greater, the largest 32-bit integer is returned.
    EXPECT_EQ(NextGreaterValue(5, {7, 3, 6}), 6);
    EXPECT_EQ(NextGreaterValue(9, {7, 3, 6}), 2147483647);
    EXPECT_EQ(NextGreaterValue(5, {}), 2147483647);
}
