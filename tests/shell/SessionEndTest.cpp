// The end of the desktop session: the session manager's request gets the close request of
// Exit (through the program's own wiring of the main window), and SIGTERM to the real program
// keeps the window's state before it ends.
#include "shell/startup/SessionEnd.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"
#include "support/MainWindowTestSetup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray userSettings(const QString &folder)
{
    QFile f(folder + "/user.reg");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SessionEnd, TheSessionManagersRequestAsksAsExitDoes)
{
    PrepareMainWindowTest();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    auto form = std::make_unique<TMainForm>(cm);
    form->TerminateApplication = [] {};
    form->show();
    form->CreateTab(QString())->Editor().SetText("select 1; -- not saved");
    TSessionEnd sessionEnd(TSessionEnd::StepsFor(*form));

    // Nobody may be asked: the window state is kept, the tab is left alone.
    EXPECT_TRUE(sessionEnd.CommitData(false));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_TRUE(userSettings(qEnvironmentVariable("TAVRIMOOR_REGISTRY")).contains("\"MainForm\""));
    EXPECT_EQ(form->TabCount(), 1);

    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(sessionEnd.CommitData(true));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().at(0).text.startsWith("Save Tab"))
        << dialogs.Messages().at(0).text.toStdString();
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_TRUE(form->isVisible());

    dialogs.AnswerMessage(mrNo);
    EXPECT_TRUE(sessionEnd.CommitData(true));
    EXPECT_EQ(form->TabCount(), 0);
    EXPECT_FALSE(form->isVisible());
    form.reset();
    EndMainWindowTest();
}

// SIGTERM to the real program keeps the window's state and ends it, also while a message box
// waits for an answer (a saved login named on the command line that is not there) or the login
// window is open. (Offscreen, where no placement is kept, the folder it was in shows it.)
TEST(SessionEnd, SigtermKeepsTheWindowStateOfTheProgram)
{
    const struct
    {
        const char *Name;
        QStringList Arguments;
    } cases[] = {{"LoginWindowOpen", {}},
                 {"MessageBoxOpen", {QStringLiteral("-u:tvm_no_such_login")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("TAVRIMOOR_REGISTRY", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TAVRIMOOR_STARTUP_PROBE", "1");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"), c.Arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("tavrimoor-startup: painted") && waited.elapsed() < 60000 &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(500);
            out += program.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("painted")) << program.readAllStandardError().toStdString();
        EXPECT_FALSE(userSettings(dir.path()).contains("\"LocalDir\""));
        // The start-up step (and its message box) follows the first paint.
        program.waitForFinished(1500);
        ASSERT_EQ(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the program did not end after SIGTERM";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(userSettings(dir.path()).contains("\"LocalDir\""));
    }
}

} // namespace
