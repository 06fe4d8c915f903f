// The real program on a virtual display (xvfb-run, xdotool) against PostgreSQL: a result of
// 300,000 rows printed to a PDF file through the print dialog, with keys. The pages were drawn
// on the main thread: the window froze for seconds, and Stop could not be reached. Now the
// window answers while they print, Stop ends the print leaving no file, and a print left to
// run writes every row, read back by pdftotext.
#include "../support/PdfReadBack.h"
#include "../support/TestSupport.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prints "answered <ms>" (from a second Print Results, during the print, to the busy tab's
// box), "stopped <files>" (the folder's PDF files after Stop) and "printed <ms>" (until the PDF
// file of a print left to run was there).
const char *kPrintScenario = R"sh(
keys F5
# The run has ended when the Stop key's no longer needed: wait for the last row's count.
sleep 8
print_results || { kill $pid; wait $pid; exit 0; }
answer_stop_and_print print_results
)sh";

} // namespace

TEST(ProgramPrintStop, TheWindowAnswersWhileAResultPrintsAndStopLeavesNoFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int kRows = 300000;
    QTemporaryDir dir;
    // Texts of one width: the columns sized from the first rows hold the last ones whole.
    const TestSupport::TProgramRun run = TestSupport::PrepareProgramRun(
        dir, TestSupport::kTestBackends[0], "tvm_print",
        QStringLiteral("select lpad(g::text, 6, '0') as id, 'row ' || lpad(g::text, 6, '0') as "
                       "name from generate_series(1, %1) g;\n")
            .arg(kRows),
        {{"FilePrintResultsAction", 16506}, // Ctrl+F11
         {"ScriptStopAction", 16507}},      // Ctrl+F12
        TestSupport::TJobLength::Long);
    if (!run.Skip.isEmpty())
        GTEST_SKIP() << run.Skip.toStdString();
    const QString out = TestSupport::RunProgram(dir, run, kPrintScenario, {}, 400000);
    SCOPED_TRACE(out.toStdString());
    QMap<QString, QString> said;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        said[line.section(u' ', 0, 0)] = line.section(u' ', 1).trimmed();
    ASSERT_TRUE(said.contains(QStringLiteral("answered")));
    // A window drawing the pages itself answers only when they are done, many seconds on; a busy
    // machine may take a second or two over the box. How fast it answers is measured in bench/.
    EXPECT_LT(said[QStringLiteral("answered")].toInt(), 5000);
    ASSERT_TRUE(said.contains(QStringLiteral("stopped")));
    EXPECT_EQ(said[QStringLiteral("stopped")], QString()) << "a stopped print left a file";
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QDir(dir.path()).filePath(pdfs[0]);
    const int pages = TestSupport::PdfPageCount(pdf);
    ASSERT_GT(pages, 1000);
    const QString last = TestSupport::PdfPageText(pdf, pages);
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("\\b%1 +row %1\\b").arg(kRows))))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1 of %1").arg(pages))) << last.toStdString();
}
