#include "resultgrid/findgrid/GridFindWalk.h"
#include "resultgrid/findgrid/FindTextHistory.h"
#include "resultgrid/findgrid/GridTextMatch.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

namespace {

// A 4 x 4 grid in display coordinates; "x" marks the cells that hold the text.
//   col: 1   2   3   4
// row 1: .   .   x   .
// row 2: x   .   .   .
// row 3: .   x   x   .
// row 4: .   .   .   x
QString Cell(int col, int row)
{
    static const QStringList rows = {"..x.", "x...", ".xx.", "...x"};
    return rows[row - 1][col - 1] == QLatin1Char('x') ? QStringLiteral("x") : QStringLiteral("");
}

std::optional<QPoint> Walk(QPoint start, QPoint last, TFindInGridSearchMethod method,
                           int firstCol = 1)
{
    TGridFindWalk::TArea area;
    area.FirstCol = firstCol;
    area.LastCol = 4;
    area.LastRow = 4;
    const TGridTextMatch match(QStringLiteral("x"), false, true);
    return TGridFindWalk::Find(area, start, last, method, match, Cell);
}

TEST(GridFindWalkTest, VisitsCellsInTheOrderOfTheMethod)
{
    struct Case
    {
        const char *name;
        QPoint start, last;
        TFindInGridSearchMethod method;
        std::optional<QPoint> expected;
    };
    const QPoint none(0, 0);
    const Case cases[] = {
        {"columns from the top", {1, 1}, none, figSearchByColumns, QPoint(1, 2)},
        {"rows from the top", {1, 1}, none, figSearchByRows, QPoint(3, 1)},
        // The start cell itself is tested when it is not the last match.
        {"start cell matches", {3, 3}, none, figSearchByColumns, QPoint(3, 3)},
        {"last match skipped", {3, 3}, {3, 3}, figSearchByColumns, QPoint(4, 4)},
        // Mid-column start: later columns begin at row 1.
        {"next column from row 1", {2, 4}, none, figSearchByColumns, QPoint(3, 1)},
        // Mid-row start: later rows begin at column 1.
        {"next row from column 1", {4, 1}, none, figSearchByRows, QPoint(1, 2)},
        {"current column stays", {2, 4}, none, figSearchCurrentColOnly, std::nullopt},
        {"current column finds below", {3, 2}, none, figSearchCurrentColOnly, QPoint(3, 3)},
        {"current column skips last", {3, 3}, {3, 3}, figSearchCurrentColOnly, std::nullopt},
        {"nothing after the last match", {4, 4}, {4, 4}, figSearchByRows, std::nullopt},
        // A start on the caption row or the row-number column begins at the data's edge.
        {"start outside the data", {0, 0}, none, figSearchByRows, QPoint(3, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Walk(c.start, c.last, c.method), c.expected) << c.name;
}

TEST(GridFindWalkTest, RepeatedFindNextVisitsEveryMatchOnce)
{
    for (auto method : {figSearchByColumns, figSearchByRows}) {
        QPoint at(1, 1), last(0, 0);
        QList<QPoint> seen;
        while (auto hit = Walk(at, last, method)) {
            seen << *hit;
            at = last = *hit;
        }
        EXPECT_EQ(seen.size(), 5) << method;
        const QList<QPoint> byColumns = {{1, 2}, {2, 3}, {3, 1}, {3, 3}, {4, 4}};
        const QList<QPoint> byRows = {{3, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 4}};
        EXPECT_EQ(seen, method == figSearchByColumns ? byColumns : byRows);
    }
}

TEST(GridFindWalkTest, EmptyGridFindsNothing)
{
    TGridFindWalk::TArea area; // no rows, no columns
    const TGridTextMatch match(QStringLiteral("x"), false, false);
    int reads = 0;
    EXPECT_FALSE(TGridFindWalk::Find(area, {1, 1}, {0, 0}, figSearchByRows, match, [&](int, int) {
        ++reads;
        return QString();
    }));
    EXPECT_EQ(reads, 0);
}

TEST(GridTextMatchTest, CaseWholeCellAndNormalisation)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    struct Case
    {
        QString text, cell;
        bool matchCase, wholeCell, expected;
    };
    const Case cases[] = {
        {"abc", "ABC", false, true, true},
        {"abc", "ABC", true, true, false},
        {"abc", "xABCx", false, true, false}, // holds the text and more
        {"abc", "xABCx", false, false, true},
        {"abc", "xABCx", true, false, false},
        {"", "", false, true, true},
        {"", "anything", false, true, false},
        {composed, decomposed, true, true, true},
        {decomposed.toLower(), composed, false, false, true},
        // Locale-free folding: "I" folds to "i" whatever the locale; dotless "ı" stays apart.
        {QStringLiteral("i"), QStringLiteral("I"), false, true, true},
        {QStringLiteral("\u0131"), QStringLiteral("I"), false, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGridTextMatch(c.text, c.matchCase, c.wholeCell).Matches(c.cell), c.expected)
            << c.text.toStdString() << " / " << c.cell.toStdString();
}

TEST(GridTextMatchTest, SameResultUnderTurkishLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_TRUE(TGridTextMatch(QStringLiteral("title"), false, true).Matches("TITLE"));
    EXPECT_FALSE(TGridTextMatch(QStringLiteral("t\u0131tle"), false, true).Matches("TITLE"));
    QLocale::setDefault(saved);
}

TEST(FindTextHistoryTest, NewestFirstOneEntryPerTextAndALimit)
{
    TFindTextHistory history;
    history.Add("alpha");
    history.Add("beta");
    history.Add("ALPHA"); // same text in other case: moves up, written as searched last
    EXPECT_EQ(history.Items(), QStringList({"ALPHA", "beta"}));

    for (int i = 1; i <= 20; ++i)
        history.Add(QStringLiteral("t%1").arg(i));
    ASSERT_EQ(history.Items().size(), TFindTextHistory::MaxEntries);
    EXPECT_EQ(history.Items().first(), "t20");
    EXPECT_EQ(history.Items().last(), "t1"); // "ALPHA" and "beta" dropped, oldest first
}

} // namespace
