// The main window's larger dialogs opened by their commands on a 640x480 screen (offscreen, in a
// child process with a screen of that size): each lies inside the work area, and so do its
// buttons, whatever size it was designed at.
#include "support/MainWindowTestSetup.h"
#include "../support/TestSupport.h"
#include "../support/WindowShot.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "shell/actions/MainActionList.h"
#include "editoraids/editor/SqlEditor.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Walks up the parent chain from the child's parent and stops before Window, so a dialog that is
// itself a scroll area would not count. The caller skips buttons for which this is true, because a
// button in a scrolled view may lie outside the visible part and still be reached by scrolling.
bool InScrolledDialogView(const QWidget *Child, const QWidget *Window)
{
    for (const QWidget *p = Child->parentWidget(); p && p != Window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// One line per dialog: its name, its frame, and "fits" or what of it lies off the work area.
int openDialogsOnASmallScreen(const QStringList &)
{
    QTextStream out(stdout);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The test in the parent process requires the output to start with this line, so nothing may
    // be printed before it.
    out << "screen " << screen.width() << "x" << screen.height() << "\n";
    PrepareMainWindowTest();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    int failures = 0;
    {
        // The inner block destroys the main form before EndMainWindowTest runs, while the
        // connection manager and the dialog provider it was used with still exist.
        TMainForm form(cm);
        form.show();
        form.WMPostStartup(); // its login window is cancelled
        form.CreateTab(QString())->Editor().SetText(QStringLiteral("select 1;"));
        const struct
        {
            const char *action, *name;
        } commands[] = {{"ToolsAppOptionsAction", "options"},
                        {"EditSQLFormatOptionsAction", "formatter-options"},
                        {"ResultsAdvancedExportAction", "advanced-export"},
                        {"FilePrintPreviewAction", "print-preview"}};
        for (const auto &c : commands) {
            // Set only by the handler below. If the command opens no dialog, it stays false and
            // the command counts as a failure instead of passing unmeasured.
            bool opened = false;
            // The handler has to be in place before the action is triggered, because the dialog is
            // answered while trigger() is still running.
            dialogs.AnswerModal([&](QDialog &d) {
                opened = true;
                d.show(); // as its modal run shows it
                // Pending layout and move events have to be handled first, otherwise the geometry
                // read below could be that of a dialog not yet laid out.
                QApplication::processEvents();
                const QRect area = d.screen()->availableGeometry();
                const QRect frame = d.frameGeometry();
                QStringList off;
                // The whole frame, title bar and borders included, must lie inside. With a work
                // area of 640x480 at 0,0, a frame 470 high at y = 11 reaches row 480, one past the
                // last row 479, and is reported.
                if (!area.contains(frame))
                    off << QStringLiteral("frame");
                for (QPushButton *b : d.findChildren<QPushButton *>()) {
                    // Buttons hidden inside the dialog, such as those on a page not in front, are
                    // skipped because nobody can see or miss them at this size.
                    if (!b->isVisibleTo(&d) || InScrolledDialogView(b, &d))
                        continue;
                    // The button's corner is relative to its own parent, so it is mapped to global
                    // coordinates, the ones the work area is given in.
                    if (!area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                        off << b->text();
                }
                // The parent process counts the text ": fits", so the colon and space before the
                // verdict are part of the format. A dialog of 600x400 at 20,40 gives "options
                // 600x400 at 20,40: fits".
                out << c.name << " " << frame.width() << "x" << frame.height() << " at "
                    << frame.x() << "," << frame.y() << ": "
                    << (off.isEmpty() ? QStringLiteral("fits")
                                      : QStringLiteral("OFF ") + off.join(QLatin1Char('|')))
                    << "\n";
                // A dialog adds one failure however many of its parts are off; the names in the
                // line tell which ones.
                if (!off.isEmpty())
                    ++failures;
                SaveWindowShot(d, QByteArray("small-screen-").append(c.name).append(".png"));
                d.hide();
                return int(QDialog::Rejected);
            });
            form.ActionList->Action(QLatin1String(c.action))->trigger();
            if (!opened) {
                out << c.name << " did not open: " << dialogs.MessageTexts().join('|') << "\n";
                ++failures;
            }
        }
    }
    EndMainWindowTest();
    out.flush();
    return failures;
}
// The name has to equal the one the test passes to runChildOnSmallScreen.
TAVRIMOOR_TEST_CHILD("small-screen-dialogs", openDialogsOnASmallScreen);

// Qt's own printer dialogs, reached as a user reaches them: "Printer Settings..." in Page
// Settings, and Print in the print preview, with "Options >>" pressed (which makes it taller).
// One line each: its name and frame and "fits" or "OFF". Page Setup once stood 10 px below the
// screen, the Print dialog 1 px.
int openPrinterDialogsOnASmallScreen(const QStringList &)
{
    QTextStream out(stdout);
    PrepareMainWindowTest();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    int failures = 0;
    // Measures only the frame, not the single buttons, and leaves the dialog hidden. Both printer
    // dialogs go through it.
    const auto report = [&](const char *name, QDialog &d) {
        d.show(); // as its modal run shows it
        // Handling one event can post others, such as a relayout after a resize, so several rounds
        // run before the frame is read.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QRect area = d.screen()->availableGeometry();
        const QRect frame = d.frameGeometry();
        const bool fits = area.contains(frame);
        out << name << " " << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
            << frame.y() << ": " << (fits ? "fits" : "OFF") << "\n";
        failures += fits ? 0 : 1;
        SaveWindowShot(d, QByteArray("small-screen-").append(name).append(".png"));
        d.hide();
    };
    // Presses the first button whose label equals the text once the mnemonic mark is removed, so
    // "&Print" matches "Print" but "Print..." does not. The mark is taken from a copy, and the
    // button keeps its label.
    const auto click = [](QDialog &d, const QString &text) {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == text) {
                b->click();
                return true;
            }
        return false;
    };
    {
        TMainForm form(cm);
        form.show();
        form.WMPostStartup(); // its login window is cancelled
        form.CreateTab(QString())->Editor().SetText(QStringLiteral("select 1;"));
        int seen = 0;
        // Two answers are lined up before the trigger, outer dialog first. The click in this one
        // opens the printer dialog, which takes the second answer while this handler is still
        // running, so swapping the two would measure the wrong dialog.
        dialogs.AnswerModal([&](QDialog &d) {
            d.findChild<QPushButton *>(QStringLiteral("PrinterSettingsButton"))->click();
            return int(QDialog::Rejected);
        });
        dialogs.AnswerModal([&](QDialog &d) {
            ++seen;
            report("page-setup", d);
            return int(QDialog::Rejected);
        });
        form.ActionList->Action(QLatin1String("FilePageSettingsAction"))->trigger();
        // Nested in the same way: the preview takes this answer, and its Print button brings up
        // the dialog for the next one.
        dialogs.AnswerModal([&](QDialog &d) {
            click(d, QStringLiteral("Print"));
            return int(QDialog::Rejected);
        });
        dialogs.AnswerModal([&](QDialog &d) {
            ++seen;
            d.show();
            QApplication::processEvents();
            if (!click(d, QStringLiteral("Options >>")))
                out << "no Options >> button\n";
            // Measured after the click, so the frame is that of the expanded dialog.
            report("print-options", d);
            return int(QDialog::Rejected);
        });
        form.ActionList->Action(QLatin1String("FilePrintPreviewAction"))->trigger();
        // A dialog that never opened prints no line of its own, so it is noticed only through this
        // count.
        if (seen != 2) {
            out << "opened " << seen << " of 2: " << dialogs.MessageTexts().join('|') << "\n";
            ++failures;
        }
    }
    EndMainWindowTest();
    out.flush();
    return failures;
}
TAVRIMOOR_TEST_CHILD("small-screen-printer-dialogs", openPrinterDialogsOnASmallScreen);

} // namespace

TEST(SmallScreenDialogs, QtsPrinterDialogsFitA640x480Screen)
{
    int exitCode = 0;
    const QString seen = TestSupport::runChildOnSmallScreen(
        QStringLiteral("small-screen-printer-dialogs"), exitCode, 120000);
    // Counting the verdicts also catches a child that ended early with fewer lines than dialogs.
    EXPECT_EQ(seen.count(QStringLiteral(": fits")), 2) << seen.toStdString();
    EXPECT_EQ(exitCode, 0) << seen.toStdString();
}

TEST(SmallScreenDialogs, OptionsExportPreviewAndFormatterFitA640x480Screen)
{
    int exitCode = 0;
    const QString seen =
        TestSupport::runChildOnSmallScreen(QStringLiteral("small-screen-dialogs"), exitCode, 120000);
    // Makes sure the child really had the small screen; on a larger one the verdicts would prove
    // nothing.
    EXPECT_TRUE(seen.startsWith(QStringLiteral("screen 640x480"))) << seen.toStdString();
    EXPECT_EQ(seen.count(QStringLiteral(": fits")), 4) << seen.toStdString();
    EXPECT_EQ(exitCode, 0) << seen.toStdString();
}
