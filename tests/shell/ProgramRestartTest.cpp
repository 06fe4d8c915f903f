// The real program started, used through its keys on a virtual display (xvfb-run, xdotool),
// ended with File > Exit and started again: what it stores at the exit is what the next start
// finds.
#include "../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run per argument group: the program logs in with the saved login, the keys are pressed
// in its window, File > Exit ends it, and the stored pane state is printed.
const char *kScenario = R"sh(
set -u
prog=$1; key=$2; shift 2
export QT_QPA_PLATFORM=xcb
run() {
    "$prog" -u:"$key" & pid=$!
    w=
    for i in $(seq 1 300); do
        w=$(xdotool search --name "$key" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.2
    done
    [ -n "$w" ] || { echo "no window"; kill $pid; return 1; }
    sleep 1
    xdotool windowfocus --sync "$w"
    for k in "$@"; do xdotool key "$k"; sleep 1; done
    xdotool key alt+f; sleep 0.5; xdotool key x
    for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    kill -0 $pid 2>/dev/null && { echo "still running"; kill $pid; return 1; }
    echo "stored $(grep -o '"SQLBuilderShowing"="[01]"' "$TAVRIMOOR_REGISTRY/user.reg")"
}
run F9
run
)sh";

// The schema browser shown with F9 at File > Exit comes back at the next start of the program,
// and is still shown at that start's exit.
TEST(ProgramRestart, TheSchemaBrowserOpenAtExitComesBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    QTemporaryDir dir;
    const QString key = QStringLiteral("restart_sqlite");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, "ODBC", "", QDir(dir.path()));
    TLoginListManager store;
    store.Load();
    ASSERT_TRUE(store.Add(login.Item.release()));
    TOptionHandler &o = *GetOptionHandler();
    o.SetupOptions();
    o.SetOption(QStringLiteral("RememberSQLBuilderOpen"), QStringLiteral("1"));
    o.WriteSingleOptionToRegistry(QStringLiteral("RememberSQLBuilderOpen"));

    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess scenario;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    scenario.setProcessEnvironment(env);
    scenario.setWorkingDirectory(dir.path());
    scenario.start(QStringLiteral("xvfb-run"),
                   {QStringLiteral("-a"), QStringLiteral("-s"),
                    QStringLiteral("-screen 0 1280x1024x24"), QStringLiteral("bash"),
                    QStringLiteral("-c"), QString::fromLatin1(kScenario), QStringLiteral("scenario"),
                    QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"), key});
    ASSERT_TRUE(scenario.waitForStarted(30000));
    if (!scenario.waitForFinished(240000)) {
        scenario.kill();
        scenario.waitForFinished();
        FAIL() << "the runs did not end";
    }
    const QString out = QString::fromUtf8(scenario.readAllStandardOutput());
    EXPECT_EQ(out.trimmed().toStdString(),
              "stored \"SQLBuilderShowing\"=\"1\"\nstored \"SQLBuilderShowing\"=\"1\"")
        << QString::fromUtf8(scenario.readAllStandardError()).toStdString();
}

} // namespace
