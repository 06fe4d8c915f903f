// Copy forms and paste splitting of the result grid, without a widget.
#include "resultgrid/grid/GridCopyFormatter.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Cells of a 3 x 3 grid: "r<row>c<col>" except a few special texts.
TCopySource Source(std::vector<std::pair<int, int>> cols, std::vector<std::pair<int, int>> rows,
                   bool transposed = false)
{
    // The keys are {column, row}. Cell (1,2) holds a null text, while the blanks in (2,1) are real
    // content. The map is static, so the CellText lambda can use it without a capture after this
    // function has returned.
    static const QMap<QPair<int, int>, QString> special = {
        {{1, 1}, QStringLiteral("a,\"b\"")},      {{2, 1}, QStringLiteral("   ")},
        {{3, 1}, QStringLiteral("t\tab")},        {{1, 2}, QString()},
        {{2, 2}, QStringLiteral("two\r\nlines")},
    };
    TCopySource s;
    // Spans are inclusive pairs: {{1, 1}, {3, 3}} selects columns 1 and 3 without 2.
    s.ColSpans = std::move(cols);
    s.RowSpans = std::move(rows);
    s.Transposed = transposed;
    s.CellText = [](int c, int r) {
        return special.value({c, r}, QStringLiteral("r%1c%2").arg(r).arg(c));
    };
    // The index is a column normally and a row when transposed, so rows 1 to 2 then give Cap1 and
    // Cap2.
    s.Caption = [](int i) { return QStringLiteral("Cap%1").arg(i); };
    return s;
}

} // namespace

TEST(GridCopy, FormsAndShapes)
{
    struct Case
    {
        const char *what;
        TCopySource source;
        TCopyOptions options;
        QString expected;
    };
    // A result of one line has no line break, but with several lines each ends in CR LF, including
    // the last. Spans are written in the order given, so {{3, 3}, {2, 2}} puts column 3 first. A
    // quoted cell has its inner quotes doubled: a,"b" becomes "a,""b""".
    const Case cases[] = {
        {"single cell: no line break", Source({{3, 3}}, {{3, 3}}), coData, "r3c3"},
        {"single empty cell, plain", Source({{1, 1}}, {{2, 2}}), coData, ""},
        {"single empty cell, CSV", Source({{1, 1}}, {{2, 2}}), coData | coCSVFormat, "\"\""},
        {"single empty cell, strict", Source({{1, 1}}, {{2, 2}}), coData | coStrictExcelFormat,
         "\"\""},
        {"2 x 2 with titles", Source({{2, 3}}, {{2, 3}}), coData | coTitles,
         "Cap2\tCap3\r\n\"two\r\nlines\"\tr2c3\r\nr3c2\tr3c3\r\n"},
        {"CSV quoting: comma and quote, spaces unchanged", Source({{1, 2}}, {{1, 1}}),
         coData | coCSVFormat, "\"a,\"\"b\"\"\",   "},
        {"CSV leaves a TAB alone, quotes a line break", Source({{3, 3}, {2, 2}}, {{1, 2}}),
         coData | coCSVFormat, "t\tab,   \r\nr2c3,\"two\r\nlines\"\r\n"},
        {"strict quotes TAB and quote, not comma", Source({{1, 3}}, {{1, 1}}),
         coData | coStrictExcelFormat, "\"a,\"\"b\"\"\"\t   \t\"t\tab\""},
        {"plain quotes quote and TAB, not comma or spaces", Source({{1, 3}}, {{1, 1}}), coData,
         "\"a,\"\"b\"\"\"\t   \t\"t\tab\""},
        {"titles only", Source({{1, 2}}, {{1, 3}}), coTitles, "Cap1\tCap2"},
        {"transposed titles only: one caption per row", Source({{2, 3}}, {{1, 2}}, true), coTitles,
         "Cap1\r\nCap2\r\n"},
        {"transposed data with row captions", Source({{3, 3}}, {{3, 3}}, true), coData | coTitles,
         "Cap3\tr3c3"},
        {"selected columns 1 and 3", Source({{1, 1}, {3, 3}}, {{3, 3}}), coData, "r3c1\tr3c3"},
        {"nothing asked", Source({{1, 1}}, {{1, 1}}), TCopyOptions(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatCopy(c.source, c.options), c.expected) << c.what;
}

// A null copies as nothing and an empty text as two double quotes; the paste reads them back
// as a null and an empty text, beside texts that hold quotes, TABs and breaks.
TEST(GridCopy, NullsAndEmptyTextsReadBackAsSuch)
{
    // The first text is null and the second is empty but not null, which is the difference this
    // test follows through copy and paste.
    const QStringList cells{QString(), QStringLiteral(""), QStringLiteral("\"x\"\t\r\n"),
                            QStringLiteral("y")};
    TCopySource s;
    // Columns count from 0 here because they index the list directly. The row is ignored, so both
    // lines hold the same cells.
    s.ColSpans = {{0, 3}};
    s.RowSpans = {{1, 2}};
    s.CellText = [&](int c, int) { return cells.at(c); };
    const QString copied = FormatCopy(s, coData);
    EXPECT_EQ(copied, "\t\"\"\t\"\"\"x\"\"\t\r\n\"\ty\r\n\t\"\"\t\"\"\"x\"\"\t\r\n\"\ty\r\n");
    // No options means cells are split at TABs, and quotes still protect the TAB and line break
    // inside the third cell.
    const TPasteData d = SplitPasteText(copied, {});
    ASSERT_EQ(d.RecordCount(), 2);
    for (const QStringList &line : d.Lines) {
        ASSERT_EQ(line.size(), cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(line.at(i), cells.at(i)) << i;
            // QString compares a null and an empty text as equal, so the check above cannot tell
            // them apart and isNull() is needed.
            EXPECT_EQ(line.at(i).isNull(), cells.at(i).isNull()) << i;
        }
    }
}

TEST(GridPaste, LinesAndCells)
{
    struct Case
    {
        const char *what;
        QString text;
        TPasteOptions options;
        std::vector<QStringList> lines;
        bool sameCount;
    };
    // A final line break ends its line and adds no empty one, while an empty line in the middle is
    // kept. A quoted cell counts only if its closing quote stands right before a separator or the
    // end. So "a" b keeps its quotes, and an unclosed quote does not stop the TAB from splitting.
    // No lines at all count as having equal column counts.
    const Case cases[] = {
        {"empty text", "", {}, {}, true},
        {"one line, final CR LF", "a\tb\r\n", {}, {{"a", "b"}}, true},
        {"CR LF, CR and LF", "a\r\nb\rc\nd", {}, {{"a"}, {"b"}, {"c"}, {"d"}}, true},
        {"empty cells and spaces stay", "\t x \t", {}, {{"", " x ", ""}}, true},
        {"quoted cells as a copy writes them", "\"a\tb\"\t\"two\r\nlines\"\t\"say \"\"hi\"\"\"\r\nx",
         {}, {{"a\tb", "two\r\nlines", "say \"hi\""}, {"x"}}, false},
        {"quotes not closing a cell are text", "\"a\" b\t\"c\td", {}, {{"\"a\" b", "\"c", "d"}},
         true},
        {"CSV honours quotes",
         "\"a,b\",\"say \"\"hi\"\"\",c",
         poCSVFormat,
         {{"a,b", "say \"hi\"", "c"}},
         true},
        {"empty line is one empty cell", "a\r\n\r\nb", {}, {{"a"}, {""}, {"b"}}, true},
        {"column counts differ", "a\tb\r\nc", {}, {{"a", "b"}, {"c"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TPasteData d = SplitPasteText(c.text, c.options);
        EXPECT_EQ(d.Lines, c.lines);
        EXPECT_EQ(d.SameColumnCount(), c.sameCount);
        EXPECT_EQ(d.RecordCount(), int(c.lines.size()));
    }
}

TEST(GridScrollBars, ProportionalThumbShowsTheVisibleShare)
{
    GridScroll::ProportionalBar bar;
    // 20 fixed pixels, 400 scrolling pixels of which 200 fit: the page is about half the bar.
    ASSERT_TRUE(GridScroll::CalcProportionalBar(220, 20, 400, 0, true, bar));
    // The largest position the thumb can reach is Maximum - Page + 1, here 255 - 129 + 1 = 127, so
    // positions keep the 0..127 scale whatever the page size.
    EXPECT_EQ(bar.Maximum, 255);
    EXPECT_EQ(bar.Page, 129);
    EXPECT_NEAR(double(bar.Page) / (bar.Maximum + 1), 0.5, 0.01);
    EXPECT_EQ(bar.Position, 0);
    // Half way through what can scroll: half way along the 0..127 scale.
    ASSERT_TRUE(GridScroll::CalcProportionalBar(220, 20, 400, 90, true, bar));
    // 90 is half of 400 - 220 = 180, and half of 127 is 63.5, which rounds up to 64.
    EXPECT_EQ(bar.Position, 64);
    // Everything fits: the bar is left alone; proportional off: the fixed 0..127 scale.
    EXPECT_FALSE(GridScroll::CalcProportionalBar(500, 20, 400, 0, true, bar));
    // Same sizes as the first call; only the proportional flag differs, and the page is then 0.
    ASSERT_TRUE(GridScroll::CalcProportionalBar(220, 20, 400, 0, false, bar));
    EXPECT_EQ(bar.Maximum, 127);
    EXPECT_EQ(bar.Page, 0);
    // Sums beyond 32 bits (100,000,000 rows of 25 pixels) stay exact.
    ASSERT_TRUE(GridScroll::CalcProportionalBar(1080, 25, int64_t(100000000) * 25,
                                                int64_t(50000000) * 25, true, bar));
    // 100,000,000 * 25 is 2,500,000,000, above the 32-bit signed limit of 2,147,483,647. The cast
    // sits on the first factor so that the multiplication itself is done in 64 bits.
    EXPECT_EQ(bar.Maximum, 127);
    // The visible share is far below one unit of the scale, yet the page stays at 1, and 127 - 1 +
    // 1 again gives 127 as the last position.
    EXPECT_EQ(bar.Page, 1);
    EXPECT_EQ(bar.Position, 64);
}
