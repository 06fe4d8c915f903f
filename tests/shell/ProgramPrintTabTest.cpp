// The real program on a virtual display (xvfb-run, xdotool) against each server: a wide result
// whose cells hold a TAB (`r<row>c<col> é"<TAB>x`, 66 rows of 301 columns built by the server)
// printed to a PDF file by the user's keys and read back by pdftotext. The columns are sized
// from the rows in view; the last rows' labels grow by a digit a row, so their cells are cut at
// every place. The printer expanded the TAB to a tab stop but measured it unexpanded: cells
// were cut at the TAB without the mark, or marked though the grid shows them whole. Now a cell
// the grid shows whole prints whole, the TAB as the grid's arrow; any other prints so or cut
// with the mark, and no `x` runs past its cell.
#include "../support/PdfReadBack.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

constexpr int kTabCols = 301;
// Rows 1 to 60, the first of them in view when the columns are sized, then rows whose labels
// grow by a digit each, 601 to 60111111: their cells are cut at every place.
constexpr int kTabInView = 60;
constexpr int kTabRows = kTabInView + 6;

// The rows' cells `r<row>c<col> é"<TAB>x`, built by the server.
QString TabCellRows(Kind kind)
{
    QString cells;
    for (int c = 1; c <= kTabCols; ++c) {
        const QString text = QStringLiteral("c%1 \u00e9\"").arg(c);
        QString cell;
        switch (kind) {
        case Kind::Mysql:
            cell = QStringLiteral("concat('r', x, '%1', char(9 using utf8mb4), 'x')").arg(text);
            break;
        case Kind::Firebird:
            cell = QStringLiteral("'r' || x || '%1' || ascii_char(9) || 'x'").arg(text);
            break;
        case Kind::OdbcSqlite:
            cell = QStringLiteral("'r' || x || '%1' || char(9) || 'x'").arg(text);
            break;
        default:
            cell = QStringLiteral("'r' || x || '%1' || chr(9) || 'x'").arg(text);
        }
        cells +=
            (c > 1 ? QStringLiteral(", ") : QString()) + cell + QStringLiteral(" as c%1").arg(c);
    }
    return QStringLiteral("with recursive s(x) as (%1 union all select case when x < %2 then x + 1 "
                          "else x * 10 + 1 end from s where x < 10000000) select %3 from s order "
                          "by x;\n")
        .arg(DbTest::Select(kind, QStringLiteral("1")))
        .arg(kTabInView)
        .arg(cells);
}

// What pdftotext reads in each cell of the pages: the text from a cell's start (`r` and the
// digits of its row, also when the rest of its label is cut) to the next one on its line or
// the line's end, less the spacing laid around a cell.
QStringList PrintedCells(const QString &Text)
{
    static const QRegularExpression start(QStringLiteral("\\br\\d"));
    QStringList cells;
    for (const QString &line : Text.split(u'\n')) {
        qsizetype at = line.indexOf(start);
        while (at >= 0) {
            const qsizetype next = line.indexOf(start, at + 1);
            cells << line.mid(at, next < 0 ? -1 : next - at).trimmed();
            at = next;
        }
    }
    return cells;
}

// $1 the first cell as copied, in hex. Prints "printed <file>" once the PDF is there.
const char *kTabPrintScenario = R"sh(
keys F5
# The result is there once its first cell is copied (no other row is scrolled into view:
# the columns stay sized from the first rows).
for i in $(seq 1 120); do
    sleep 1
    keys ctrl+r ctrl+Home ctrl+c
    [ "$(clip)" = "$1" ] && break
done
sleep 1
print_results || { kill $pid; wait $pid; exit 0; }
for i in $(seq 1 1200); do
    [ -n "$(pdfs)" ] && break
    sleep 0.1
done
echo "printed $(pdfs)"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

} // namespace

class ProgramPrintTab : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

TEST_P(ProgramPrintTab, ACellsTabIsPrintedAsTheGridShowsItOrItsCutTextHasTheMark)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const TestSupport::TProgramRun run =
        TestSupport::PrepareProgramRun(dir, GetParam(), "tvm_ptab", TabCellRows(GetParam().kind),
                                       {{"FilePrintResultsAction", 16506}}); // Ctrl+F11
    if (!run.Skip.isEmpty())
        GTEST_SKIP() << run.Skip.toStdString();
    // The first cell as the grid copies it: quoted, for it holds a quote and a TAB.
    const QString first = QString::fromLatin1(QByteArray("\"r1c1 \xc3\xa9\"\"\tx\"").toHex());
    const QString out = TestSupport::RunProgram(dir, run, kTabPrintScenario, {first}, 240000);
    SCOPED_TRACE(out.toStdString());
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QDir(dir.path()).filePath(pdfs[0]);
    QString text;
    for (int p = 1, pages = TestSupport::PdfPageCount(pdf); p <= pages; ++p)
        text += TestSupport::PdfPageText(pdf, p);
    const QStringList printed = PrintedCells(text);
    // Each cell shows its text with the TAB as the grid's arrow, or cut with the mark; an `x`
    // past its cell, or outside the page's table, is read into the cell before it.
    static const QRegularExpression whole(QStringLiteral("^r\\d+c\\d+ \u00e9\"\u2192x$"));
    QStringList wrong;
    int cut = 0;
    for (const QString &cell : printed) {
        if (cell.endsWith(QChar(0x2026)) && !cell.contains(u'x'))
            ++cut;
        else if (!whole.match(cell).hasMatch())
            wrong << cell;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << printed.size() << " cells: "
                                 << wrong.mid(0, 12).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(printed.size(), kTabRows * kTabCols);
    EXPECT_GT(cut, 0) << "the last rows' longer labels are cut";
    // The first row sized the columns: the grid shows its cells whole, and so are they printed.
    QStringList notWhole;
    for (int c = 1; c <= kTabCols; ++c) {
        if (!printed.contains(QStringLiteral("r1c%1 \u00e9\"\u2192x").arg(c)))
            notWhole << QStringLiteral("c%1").arg(c);
    }
    EXPECT_TRUE(notWhole.isEmpty()) << notWhole.size() << " of the first row's cells not printed "
                                    << "whole: " << notWhole.mid(0, 12).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramPrintTab, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
