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
    out << "screen " << screen.width() << "x" << screen.height() << "\n";
    PrepareMainWindowTest();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    int failures = 0;
    {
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
            bool opened = false;
            dialogs.AnswerModal([&](QDialog &d) {
                opened = true;
                d.show(); // as its modal run shows it
                QApplication::processEvents();
                const QRect area = d.screen()->availableGeometry();
                const QRect frame = d.frameGeometry();
                QStringList off;
                if (!area.contains(frame))
                    off << QStringLiteral("frame");
                for (QPushButton *b : d.findChildren<QPushButton *>()) {
                    if (!b->isVisibleTo(&d) || InScrolledDialogView(b, &d))
                        continue;
                    if (!area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                        off << b->text();
                }
                out << c.name << " " << frame.width() << "x" << frame.height() << " at "
                    << frame.x() << "," << frame.y() << ": "
                    << (off.isEmpty() ? QStringLiteral("fits")
                                      : QStringLiteral("OFF ") + off.join(QLatin1Char('|')))
                    << "\n";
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
TAVRIMOOR_TEST_CHILD("small-screen-dialogs", openDialogsOnASmallScreen);

} // namespace

TEST(SmallScreenDialogs, OptionsExportPreviewAndFormatterFitA640x480Screen)
{
    int exitCode = 0;
    const QString seen =
        TestSupport::runChildOnSmallScreen(QStringLiteral("small-screen-dialogs"), exitCode, 120000);
    EXPECT_TRUE(seen.startsWith(QStringLiteral("screen 640x480"))) << seen.toStdString();
    EXPECT_EQ(seen.count(QStringLiteral(": fits")), 4) << seen.toStdString();
    EXPECT_EQ(exitCode, 0) << seen.toStdString();
}
