// The real program started on a virtual display (xvfb-run, xdotool) with a settings value of
// the wrong type, read while the main window is made: the warning box comes first and alone,
// its OK closes it, and only then does the login window open.
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "support/VirtualDisplayRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prints "box login=<shown>" once the warning box has been up a while, Return is pressed in
// it, then "after box=<shown> login=<shown>"; the login window is closed and File > Exit ends
// the program. With TAVRIMOOR_SCREENSHOT_DIR set, the screen is saved with the box up.
const char *kStartWarningScenario = R"sh(
set -u
prog=$1
export QT_QPA_PLATFORM=xcb
"$prog" & pid=$!
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
box=$(await_window --onlyvisible --name '^Warning$')
[ -n "$box" ] || { echo "no warning box"; kill -9 $pid; exit 1; }
sleep 2
login=$(shown 'Database Login')
echo "box login=$([ -n "$login" ] && echo 1 || echo 0)"
[ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
    import -window root "$TAVRIMOOR_SCREENSHOT_DIR/start-warning.png" 2>/dev/null
xdotool windowfocus --sync "$box"; xdotool key Return
for i in $(seq 1 50); do
    login=$(shown 'Database Login')
    [ -n "$login" ] && break
    sleep 0.2
done
sleep 0.5
echo "after box=$([ -n "$(shown '^Warning$')" ] && echo 1 || echo 0)" \
    "login=$([ -n "$login" ] && echo 1 || echo 0)"
[ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
    import -window root "$TAVRIMOOR_SCREENSHOT_DIR/start-warning-after.png" 2>/dev/null
# Whatever is left open is closed, so the program can end.
for w in $(shown '^Warning$') $login; do
    xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key Escape; sleep 0.5
done
main=$(xdotool search --onlyvisible --name "Tavrimoor" 2>/dev/null | head -1)
[ -n "$main" ] && { xdotool windowfocus --sync "$main"; xdotool key alt+f; sleep 0.5; xdotool key x; }
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill -0 $pid 2>/dev/null && kill -9 $pid
exit 0
)sh";

// Stores a number as the local setting Name, which holds text, and runs the scenario; Out is
// what it printed.
void RunWithAWrongTypeSetting(const char *Name, const char *Scenario, QString &Out)
{
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\LocalSettings"), true));
    reg.WriteInteger(QLatin1String(Name), 1);
    QTemporaryDir dir;
    Out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1024x768x24"), Scenario, {},
                                           120000)
              .trimmed();
}

} // namespace

TEST(ProgramStartWarning, TheWarningBoxComesBeforeTheLoginWindow)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to look at the program's windows";
    QString out;
    // The start-up folder is read as the main window is made, after the start's own check.
    ASSERT_NO_FATAL_FAILURE(RunWithAWrongTypeSetting("LocalDir", kStartWarningScenario, out));
    EXPECT_EQ(out.toStdString(), "box login=0\nafter box=0 login=1");
}

namespace {

// SIGTERM while the start-up warning box is up: the program ends with status 0, as a desktop
// copy does at SIGTERM anywhere else, and within the grace time. It once ended with 143.
const char *kTermAtWarningScenario = R"sh(
set -u
prog=$1
export QT_QPA_PLATFORM=xcb
"$prog" & pid=$!
box=$(await_window --onlyvisible --name '^Warning$')
[ -n "$box" ] || { echo "no warning box"; kill -9 $pid; exit 1; }
kill -TERM $pid
for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "still running"; kill -9 $pid; fi
wait $pid
echo "status $?"
exit 0
)sh";

} // namespace

TEST(ProgramStartWarning, SigtermWhileTheBoxIsUpEndsWithStatusZero)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to look at the program's windows";
    // The theme's name is read before the main window is made, so its box is the start's own
    // (a wrong LocalDir is told once the window is up, where SIGTERM always gave 0).
    QString out;
    ASSERT_NO_FATAL_FAILURE(RunWithAWrongTypeSetting("ThemeName", kTermAtWarningScenario, out));
    EXPECT_EQ(out.toStdString(), "status 0");
}
