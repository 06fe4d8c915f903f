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
    w=$(await_window --name "$key")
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
w=$(await_window --name "$key")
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

namespace {

// While another process holds the settings file's lock (the program's waits made 12 s), the
// user saves in two dialogs, Options "Ok & Save as Defaults" and SQL Formatter Options "Ok &
// Save as Defaults" (given Ctrl+F9 and Ctrl+F10 as the user's own shortcuts), then hands a
// file to the running copy (a second start), which goes to the recent files. Each dialog must
// be gone at once after its save ("prompt"), each change is told in a box ("told"; a change
// made while an earlier one's failure was being retried was once told only after the next
// whole wait, or never), whatever the retry's state when it is made, and the window must
// open the dialog again at once ("answers"; the window's thread once waited for the lock).
// Once the lock is let go the handed file reaches the settings file ("stored"; the failed
// write was once dropped).
const char *kHeldLockSavesScenario = R"sh(
set -u
prog=$1; key=$2
export QT_QPA_PLATFORM=xcb TAVRIMOOR_MUTEX_TIMEOUT_MS=12000
echo "select 1;" > handed.sql
"$prog" -u:"$key" & pid=$!
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
waitfor() { # a window title, then how many tenths of a second
    local w
    for i in $(seq 1 "$2"); do
        w=$(shown "$1"); [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
press() { xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key "$2"; }
main=$(waitfor "$key" 600) || { echo "no window"; kill $pid; exit 1; }
sleep 2
exec 9>>"$TAVRIMOOR_REGISTRY/user.reg.lock"
flock 9
# "prompt" when the dialog is gone within 3 s of its save: a save that waited for the lock on
# the window's thread kept it up for the whole wait.
closed() {
    for i in $(seq 1 30); do
        [ -z "$(shown "$2")" ] && { echo "$1 prompt"; return; }
        sleep 0.1
    done
    echo "$1 waited"
}
told() {
    if b=$(waitfor '^Warning$' 200); then
        echo "$1 told"
        [ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
            import -window root "$TAVRIMOOR_SCREENSHOT_DIR/held-lock-$1.png" 2>/dev/null
        press "$b" Return; sleep 0.5
    else echo "$1 untold"; fi
}
for dialog in "options ctrl+F9 ^Options$" "formatter ctrl+F10 ^SQLFormatter Options$"; do
    set -- $dialog
    name=$1; keys=$2; shift 2
    press "$main" "$keys"
    d=$(waitfor "$*" 100) || { echo "$name: no dialog"; continue; }
    press "$d" alt+s
    closed "$name" "$*"
    told "$name"
    # The window answers at once while the writes still wait for the lock: the same dialog
    # opens again and is cancelled before the next wait is over (a save on the window's thread
    # froze it for the whole wait, also once its dialog was gone).
    press "$main" "$keys"
    if d=$(waitfor "$*" 30); then
        echo "$name answers"; press "$d" Escape
        for i in $(seq 1 30); do [ -z "$(shown "$*")" ] && break; sleep 0.1; done
    else echo "$name frozen"; fi
done
"$prog" "$PWD/handed.sql" >/dev/null 2>&1
told handed
exec 9>&- # lets go of the lock
for i in $(seq 1 50); do
    grep -q handed.sql "$TAVRIMOOR_REGISTRY/user.reg" && break
    sleep 0.1
done
grep -q handed.sql "$TAVRIMOOR_REGISTRY/user.reg" && echo stored
press "$main" alt+f; sleep 0.5; xdotool key x
for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill -0 $pid 2>/dev/null && { echo "still running"; kill -9 $pid; }
exit 0
)sh";

} // namespace

TEST(ProgramExitNotSaved, SavesWhileTheLockIsHeldAreToldAndKeptUntilWritten)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("saves_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\ShortCuts"), true));
    reg.WriteString(QStringLiteral("ToolsAppOptionsAction"), QStringLiteral("16504")); // Ctrl+F9
    reg.WriteString(QStringLiteral("EditSQLFormatOptionsAction"), QStringLiteral("16505"));

    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kHeldLockSavesScenario, {key});
    EXPECT_EQ(out.trimmed().toStdString(),
              "options prompt\noptions told\noptions answers\nformatter prompt\nformatter "
              "told\nformatter answers\nhanded told\nstored");
}
