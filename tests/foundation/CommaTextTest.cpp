/*
 * Checks joining a list into comma text and splitting it again, in both modes. The first table
 * demands that each mode gets its own output back unchanged; the second splits text that joining
 * would not produce, such as stray blanks or an open quote.
 */
#include "foundation/CommaText.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase
{
    QStringList items;
    QString strict;
    QString nonStrict;
};

// Built from a QChar because a character literal turned into a QString would end at the NUL.
const QString kNul(QChar(0));

TEST(CommaText, JoinAndSplitRoundTrip)
{
    // Strict quotes an item for a comma, a quote or a NUL; NonStrict also for blanks and control
    // characters. A single empty item is written as "" to differ from an empty list, while two
    // empty items need just the comma.
    const JoinCase cases[] = {
        {{}, "", ""},
        {{""}, "\"\"", "\"\""},
        {{"a", "b"}, "a,b", "a,b"},
        {{"a b"}, "a b", "\"a b\""},
        {{"a,b", "c"}, "\"a,b\",c", "\"a,b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {{"x" + kNul + "y"}, "\"x" + kNul + "y\"", "\"x" + kNul + "y\""},
        {{"a", ""}, "a,", "a,"},
        {{"", "a"}, ",a", ",a"},
        {{"", ""}, ",", ","},
        {{"tab\there", "\x01"}, "tab\there,\x01", "\"tab\there\",\"\x01\""},
        {{"Arial", "10", "[fsBold,fsItalic]"},
         "Arial,10,\"[fsBold,fsItalic]\"",
         "Arial,10,\"[fsBold,fsItalic]\""},
        {{"line1\r\nline2"}, "line1\r\nline2", "\"line1\r\nline2\""},
    };
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.strict.toStdString());
        EXPECT_EQ(CommaTextJoin(c.items, TCommaTextMode::Strict), c.strict);
        EXPECT_EQ(CommaTextJoin(c.items, TCommaTextMode::NonStrict), c.nonStrict);
        EXPECT_EQ(CommaTextSplit(c.strict, TCommaTextMode::Strict), c.items);
        EXPECT_EQ(CommaTextSplit(c.nonStrict, TCommaTextMode::NonStrict), c.items);
    }
}

struct SplitCase
{
    QString text;
    QStringList strict;
    QStringList nonStrict;
};

TEST(CommaText, SplitEdgeCases)
{
    // A closing quote ends its item even without a comma, so "ab"cd gives ab and cd. In NonStrict
    // mode blanks separate items too.
    const SplitCase cases[] = {
        {" a , b ", {" a ", " b "}, {"a", "b"}},
        {"a b,c", {"a b", "c"}, {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}, {"a", "", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}, {"ab", "cd", "e"}},
        {"\"unterminated, text", {"unterminated, text"}, {"unterminated, text"}},
        {"  ", {"  "}, {}},
        {"a, ", {"a", " "}, {"a"}},
        {" \"q, r\" ,s", {" \"q", " r\" ", "s"}, {"q, r", "s"}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CommaTextSplit(c.text, TCommaTextMode::Strict), c.strict);
        EXPECT_EQ(CommaTextSplit(c.text, TCommaTextMode::NonStrict), c.nonStrict);
    }
}

} // namespace
