// The sort text a column's sort button builds, and the order it gives the bound rows.
#include "resultgrid/gridmgr/SortText.h"
#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

// A plain click throws the current text away and yields one entry for the clicked name, while a
// Ctrl-click edits the text it is given. Starting from "a" ASC; "b" DESC, Ctrl on a gives "a"
// DESC; "b" DESC, and Ctrl on c adds "c" ASC at the end. The dir argument counts only without
// Ctrl.
TEST(SortText, AfterClickTable)
{
    struct Case
    {
        const char *what;
        QString current;
        QString name;
        TSortDir dir;
        bool ctrl;
        QString expected;
    };
    const QString ab = QStringLiteral("\"a\" ASC; \"b\" DESC");
    const Case cases[] = {
        {"plain click", ab, "c", sdAsc, false, "\"c\" ASC"},
        {"no direction yet counts as ascending", "", "c", sdNone, false, "\"c\" ASC"},
        {"descending", "", "c", sdDesc, false, "\"c\" DESC"},
        {"blanks need nothing more", "", "first name", sdDesc, false, "\"first name\" DESC"},
        {"inner quotes doubled", "", "say \"hi\"", sdAsc, false, "\"say \"\"hi\"\"\" ASC"},
        {"ctrl appends ascending whatever the button says", ab, "c", sdDesc, true,
         "\"a\" ASC; \"b\" DESC; \"c\" ASC"},
        {"ctrl on an empty text", "", "c", sdAsc, true, "\"c\" ASC"},
        {"ctrl flips ASC to DESC in place", ab, "a", sdAsc, true, "\"a\" DESC; \"b\" DESC"},
        {"ctrl flips DESC to ASC in place", ab, "b", sdDesc, true, "\"a\" ASC; \"b\" ASC"},
        {"a name inside another name is not that entry", "\"ab\" ASC", "a", sdAsc, true,
         "\"ab\" ASC; \"a\" ASC"},
        {"a name ending another name is not that entry", "\"xa\" DESC", "a", sdAsc, true,
         "\"xa\" DESC; \"a\" ASC"},
        {"a name before a doubled quote is not that entry", "\"a\"\"b\" ASC", "a", sdAsc, true,
         "\"a\"\"b\" ASC; \"a\" ASC"},
        {"the quoted name with a quote is found whole", "\"a\"\"b\" ASC; \"a\" ASC", "a\"b", sdAsc,
         true, "\"a\"\"b\" DESC; \"a\" ASC"},
        {"a semicolon inside a name is no entry break", "\"x;y\" ASC", "x;y", sdAsc, true,
         "\"x;y\" DESC"},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the label tells which row
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(SortText::AfterClick(c.current, c.name, c.dir, c.ctrl), c.expected) << c.what;
}

TEST(SortText, RefusedTypes)
{
    for (TFieldType t : {ftBlob, ftADT, ftArray, ftDataSet, ftOraBlob, ftObject})
        EXPECT_FALSE(SortText::IsSortableType(t)) << t;
    // Memo types are sortable although ftBlob and ftOraBlob are not, so being a large field is not
    // by itself a reason for refusal.
    for (TFieldType t : {ftString, ftInteger, ftFloat, ftDate, ftDateTime, ftMemo, ftWideMemo,
                         ftFMTBcd, ftBytes, ftGuid})
        EXPECT_TRUE(SortText::IsSortableType(t)) << t;
}

// The text is taken by the data set as it is: a Ctrl-click sequence sorts by typed value,
// stable, nulls first, through an index over rows that never move.
TEST(SortText, BuiltTextsOrderTheRowsByTypedValue)
{
    TDbDataSet ds;
    TDbColumnDesc n{QStringLiteral("n"), ftInteger};
    // The name holds quotes so that the doubling done by AfterClick must be understood by
    // SetIndexFieldNames as well.
    TDbColumnDesc t{QStringLiteral("say \"hi\""), ftString};
    TDbColumnDesc d{QStringLiteral("d"), ftDate};
    ds.SetupColumns({n, t, d});
    const QVariant null;
    // The values tell a typed sort from a text sort: as text, 10 and 100 would come before 9. The
    // repeated 9 shows whether ties keep their order, and n and d each have one null.
    ds.AppendRecord({10, QStringLiteral("b"), QDate(2023, 1, 2)});
    ds.AppendRecord({9, QStringLiteral("a"), QDate(2022, 12, 31)});
    ds.AppendRecord({100, QStringLiteral("b"), null});
    ds.AppendRecord({null, QStringLiteral("a"), QDate(2023, 1, 1)});
    ds.AppendRecord({9, QStringLiteral("b"), QDate(2024, 1, 1)});

    // Record numbers count in the order of the active index, from 1. A null reads as an empty
    // string, so a list that starts with a comma starts with a null. Each call leaves the data set
    // on its last row.
    auto column = [&](int field) {
        QStringList out;
        for (int r = 1; r <= ds.RecordCount(); ++r) {
            ds.SetRecNo(r);
            out << ds.Fields(field)->AsString();
        }
        return out.join(QLatin1Char(','));
    };

    QString text = SortText::AfterClick(QString(), QStringLiteral("n"), sdAsc, false);
    ds.SetIndexFieldNames(text);
    EXPECT_EQ(column(0), QStringLiteral(",9,9,10,100")); // numbers as numbers, null first
    EXPECT_EQ(column(1), QStringLiteral("a,a,b,b,b"));   // the two 9s keep arrival order

    text = SortText::AfterClick(text, QStringLiteral("say \"hi\""), sdAsc, true);
    text = SortText::AfterClick(text, QStringLiteral("say \"hi\""), sdAsc, true); // now DESC
    ds.SetIndexFieldNames(text);
    EXPECT_EQ(text, QStringLiteral("\"n\" ASC; \"say \"\"hi\"\"\" DESC"));
    EXPECT_EQ(column(0), QStringLiteral(",9,9,10,100"));
    // The second key only decides within equal n: the two 9s arrived as a, b and now stand as b,
    // a. The null row keeps its place in front because n is compared first.
    EXPECT_EQ(column(1), QStringLiteral("a,b,a,b,b"));

    ds.SetIndexFieldNames(SortText::AfterClick(QString(), QStringLiteral("d"), sdDesc, false));
    // Descending dates run from 2024-01-01 to 2022-12-31, and the row without a date (n = 100)
    // comes last, so nulls first holds for ascending order only.
    EXPECT_EQ(column(0), QStringLiteral("9,10,,9,100"));
    ds.SetIndexFieldNames(QString());
    EXPECT_EQ(column(0), QStringLiteral("10,9,100,,9")); // arrival order back
}

// The sort compares most rows by a key kept beside the row number (an integer, or the first
// eight folded bytes of an ASCII text); the order must be the one the full comparison gives:
// text without regard to case, then exactly; nulls first; equal rows in arrival order.
TEST(SortText, KeyedOrderMatchesTheFullComparison)
{
    // The first three texts agree in their first eight folded bytes, so a key of that length
    // cannot separate them. Others mix in non-ASCII letters, differ only in case, or repeat: "ab"
    // stands at positions 7 and 13.
    const QStringList texts = {
        QStringLiteral("abcdefgh1"), QStringLiteral("ABCDEFGH0"), QStringLiteral("abcdefgh"),
        QStringLiteral("Äpfel"),     QStringLiteral("apfel"),     QStringLiteral("APFEL"),
        QStringLiteral(""),          QStringLiteral("ab"),        QStringLiteral("ab\x01"),
        QStringLiteral("abcdefgÄ"),  QStringLiteral("abcdefgz"),  QStringLiteral("Zebra"),
        QStringLiteral("zebra"),     QStringLiteral("ab"),        QStringLiteral("éclair"),
        QStringLiteral("eclair"),
    };
    // The values near both ends of the range would overflow a comparison done by subtraction.
    const QList<qint64> numbers = {5, -3, 0, -9223372036854775807LL, 9223372036854775807LL, 5, 7};

    for (const bool desc : {false, true}) {
        TDbDataSet ds;
        // The pos column identifies a row, since equal texts or numbers could not show which of
        // two rows came first.
        ds.SetupColumns({{QStringLiteral("t"), ftString},
                         {QStringLiteral("n"), ftLargeint},
                         {QStringLiteral("pos"), ftInteger}});
        // The optional keeps a null apart from the empty text, which is also among the values.
        QList<std::pair<std::optional<QString>, int>> expectedText;
        for (int i = 0; i < texts.size(); ++i) {
            ds.AppendRecord({texts[i], numbers[i % numbers.size()], i});
            expectedText.append({texts[i], i});
        }
        ds.AppendRecord({QVariant(), 1, int(texts.size())});
        expectedText.append({std::nullopt, int(texts.size())});

        auto textLess = [&](const auto &a, const auto &b) {
            if (!a.first || !b.first) {
                if (bool(a.first) == bool(b.first))
                    return false;
                // A null is the smallest value, so ascending puts it first and descending puts it
                // last.
                return desc ? bool(a.first) : !a.first;
            }
            int r = a.first->compare(*b.first, Qt::CaseInsensitive);
            if (r == 0)
                r = a.first->compare(*b.first);
            // Descending swaps the comparison instead of reversing the sorted list, so the two
            // "ab" rows stay in the order 7, 13 both ways.
            return desc ? r > 0 : r < 0;
        };
        std::stable_sort(expectedText.begin(), expectedText.end(), textLess);
        ds.SetIndexFieldNames(
            SortText::AfterClick(QString(), QStringLiteral("t"), desc ? sdDesc : sdAsc, false));
        QList<int> got, want;
        for (int r = 1; r <= ds.RecordCount(); ++r) {
            ds.SetRecNo(r);
            got << ds.Fields(2)->AsInteger();
            want << expectedText[r - 1].second;
        }
        EXPECT_EQ(got, want) << "text, desc " << desc;

        // Integers: the full 64-bit range, ties in arrival order.
        ds.SetIndexFieldNames(
            SortText::AfterClick(QString(), QStringLiteral("n"), desc ? sdDesc : sdAsc, false));
        QList<std::pair<qint64, int>> expectedNumbers;
        for (int i = 0; i < texts.size(); ++i)
            expectedNumbers.append({numbers[i % numbers.size()], i});
        expectedNumbers.append({1, int(texts.size())});
        std::stable_sort(expectedNumbers.begin(), expectedNumbers.end(),
                         [&](const auto &a, const auto &b) {
                             return desc ? a.first > b.first : a.first < b.first;
                         });
        // Both lists still hold the text order and would otherwise be compared with it in front.
        got.clear();
        want.clear();
        for (int r = 1; r <= ds.RecordCount(); ++r) {
            ds.SetRecNo(r);
            got << ds.Fields(2)->AsInteger();
            want << expectedNumbers[r - 1].second;
        }
        EXPECT_EQ(got, want) << "integers, desc " << desc;
    }
}
