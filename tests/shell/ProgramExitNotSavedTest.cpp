// The real program on a virtual display (xvfb-run, xdotool) ended with File > Exit while its
// settings cannot be written (a file-size limit fails the rewrite as a full disk does): the
// person who closed the window is told that the settings were not saved, in a box that holds
// the exit until it is answered. It once ended without a word.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A first run settles the settings; the second, under the limit, moves its window (a new
// placement to store at the exit) and exits: "box" when the program was still there, waiting,
// after the exit, then "ended" once the box is answered.
// With TAVRIMOOR_SCREENSHOT_DIR set, the screen with the box is saved, to be looked at.
const char *kExitScenario = R"sh(
set -u
prog=$1; key=$2
export QT_QPA_PLATFORM=xcb
run() {
    # The limit on the program alone: the screenshot is written past it.
    (if [ "$1" = moved ]; then ulimit -f 1; fi; exec "$prog" -u:"$key") & pid=$!
    w=
    for i in $(seq 1 300); do
        w=$(xdotool search --name "$key" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.2
    done
    [ -n "$w" ] || { echo "no window"; kill $pid; return 1; }
    sleep 1
    xdotool windowfocus --sync "$w"
    [ "$1" = moved ] && { xdotool windowmove "$w" 37 41; sleep 1; xdotool windowfocus --sync "$w"; }
    xdotool key alt+f; sleep 0.5; xdotool key x
    sleep 3
    if kill -0 $pid 2>/dev/null; then
        echo box
        [ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
            import -window root "$TAVRIMOOR_SCREENSHOT_DIR/exit-not-saved.png" 2>/dev/null
        xdotool key Return
    fi
    for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    kill -0 $pid 2>/dev/null && { echo "still running"; kill $pid; return 1; }
    echo ended
}
run settle
run moved
)sh";

TEST(ProgramExitNotSaved, TheUserIsToldAtTheExit)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("exit_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));

    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kExitScenario, {key});
    EXPECT_EQ(out.trimmed().toStdString(), "ended\nbox\nended");
}

// A settings write made while another process holds the settings file's lock (a file handed
// over by a second start goes to the recent files): the window still answers the next key
// (Ctrl+O opens the file dialog) while the lock is held, and the write reaches the file once
// the lock is let go. The program's waits are made to last minutes, so a write that waits on
// the window's thread shows as "frozen".
const char *kHeldLockScenario = R"sh(
set -u
prog=$1; key=$2
export QT_QPA_PLATFORM=xcb
echo "select 1;" > handed.sql
TAVRIMOOR_MUTEX_TIMEOUT_MS=600000 "$prog" -u:"$key" & pid=$!
w=
for i in $(seq 1 300); do
    w=$(xdotool search --name "$key" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.2
done
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
exec 9>>"$TAVRIMOOR_REGISTRY/user.reg.lock"
flock 9
sleep 1
"$prog" "$PWD/handed.sql" >/dev/null 2>&1
sleep 2
xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key ctrl+o
answer=frozen
for i in $(seq 1 100); do
    [ -n "$(xdotool search --onlyvisible --name '^Open' 2>/dev/null)" ] && { answer=responsive; break; }
    sleep 0.2
done
echo "$answer"
[ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
    import -window root "$TAVRIMOOR_SCREENSHOT_DIR/held-lock-open-dialog.png" 2>/dev/null
xdotool key Escape
exec 9>&- # lets go of the lock
for i in $(seq 1 100); do
    grep -q handed.sql "$TAVRIMOOR_REGISTRY/user.reg" && break
    sleep 0.2
done
grep -q handed.sql "$TAVRIMOOR_REGISTRY/user.reg" && echo stored
kill $pid
wait $pid 2>/dev/null
exit 0
)sh";

} // namespace

TEST(ProgramExitNotSaved, AHeldSettingsLockNeverFreezesTheWindow)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("held_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));

    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kHeldLockScenario, {key});
    EXPECT_EQ(out.trimmed().toStdString(), "responsive\nstored");
}
