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
# While the pages print: Print Results again, which the busy tab refuses with a box.
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key ctrl+F11
t0=$(ms)
b=
while [ $(( $(ms) - t0 )) -lt 30000 ]; do
    t1=$(ms)
    b=$(box)
    [ -n "$b" ] && break
    sleep 0.01
done
[ -n "$b" ] && echo "answered $((t1 - t0))" || echo "no answer"
[ -n "$b" ] && { xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.3; }
keys ctrl+F12
sleep 2
echo "stopped $(pdfs)"
print_results || { kill $pid; wait $pid; exit 0; }
t2=$(ms)
for i in $(seq 1 1800); do
    [ -n "$(pdfs)" ] && break
    sleep 0.1
done
# The file appears whole; the tab is free again once it is there.
echo "printed $(( $(ms) - t2 ))"
sleep 1
kill $pid; wait $pid 2>/dev/null
exit 0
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
