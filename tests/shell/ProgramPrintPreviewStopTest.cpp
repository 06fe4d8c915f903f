// The real program on a virtual display (xvfb-run, xdotool): a script of 5 MB printed to a PDF
// file from the preview that Print SQL opens, with keys. The preview stayed open over the main
// window while the pages printed on the main thread, so nothing answered and Stop could not be
// reached. Now the preview closes once the print dialog is accepted, the window answers while
// the pages print, Stop ends the print leaving no file, and a print left to run writes the
// whole script, read back by pdftotext.
#include "../support/PdfReadBack.h"
#include "../support/TestSupport.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prints "closed <yes|no>" after each print from the preview, "answered <ms>" (from a second
// Print SQL, during the print, to the busy tab's box), "stopped <files>" (the folder's PDF
// files after Stop) and "printed <ms>" (until the PDF file of a print left to run was there).
const char *kPreviewPrintScenario = R"sh(
# Print SQL (its key given in the settings) opens the preview; its Print button, which has the
# focus, opens the print dialog, accepted as it stands.
print() {
    keys ctrl+F11
    keep=$(await_window --onlyvisible --name '^Print Preview$')
    [ -n "$keep" ] || { echo "no preview"; return 1; }
    sleep 1
    shot print-preview
    xdotool windowfocus --sync "$keep" 2>/dev/null; xdotool key space
    accept_print_dialog || return 1
    keep=$w
    local i
    for i in $(seq 1 30); do [ -z "$(box)" ] && break; sleep 0.1; done
    [ -z "$(box)" ] && echo "closed yes" || echo "closed no"
}
print || { kill $pid; wait $pid; exit 0; }
shot print-from-preview
answer_stop_and_print print
)sh";

} // namespace

TEST(ProgramPrintPreviewStop, APrintFromThePreviewLeavesTheWindowAnsweringAndStopLeavesNoFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    int lines = 0;
    QString sql;
    while (sql.size() < 5000000)
        sql += QStringLiteral("select %1 as line_no, 'some text of the line' from dual;\n")
                   .arg(++lines);
    QTemporaryDir dir;
    const TestSupport::TProgramRun run =
        TestSupport::PrepareProgramRun(dir, TestSupport::kTestBackends[0], "tvm_pvprint", sql,
                                       {{"FilePrintSQLAction", 16506}, // Ctrl+F11
                                        {"ScriptStopAction", 16507}},  // Ctrl+F12
                                       TestSupport::TJobLength::Long);
    if (!run.Skip.isEmpty())
        GTEST_SKIP() << run.Skip.toStdString();
    const QString out = TestSupport::RunProgram(dir, run, kPreviewPrintScenario, {}, 400000);
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(out.count(QStringLiteral("closed yes")), 2) << "the preview stayed over the window";
    QMap<QString, QString> said;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        said[line.section(u' ', 0, 0)] = line.section(u' ', 1).trimmed();
    ASSERT_TRUE(said.contains(QStringLiteral("answered")));
    // A window drawing the pages itself answers only when they are done, many seconds on; a busy
    // machine may take a second or two over the box. How fast it answers is measured in bench/.
    EXPECT_LT(said[QStringLiteral("answered")].toInt(), 5000);
    ASSERT_TRUE(said.contains(QStringLiteral("stopped")));
    EXPECT_EQ(said[QStringLiteral("stopped")], QString()) << "a stopped print left a file";
    // The second print opened its preview: the tab was free again, the first print ended.
    ASSERT_TRUE(said.contains(QStringLiteral("printed")));
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QDir(dir.path()).filePath(pdfs[0]);
    const int pages = TestSupport::PdfPageCount(pdf);
    ASSERT_GT(pages, 500);
    const QString last = TestSupport::PdfPageText(pdf, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("select %1 as line_no").arg(lines)))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1 of %1").arg(pages))) << last.toStdString();
}
