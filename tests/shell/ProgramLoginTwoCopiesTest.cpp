// Two copies of the real program on a virtual display (xvfb-run, xdotool), driven through the
// login window with the mouse and keys as a user does. Copy A cannot write its settings (a
// file-size limit below the file's size, lifted later as a freed disk would be) when its user
// edits "Login X"; copy B, started with -s, then deletes that login with Delete and Yes. A's
// waiting edit once brought the deleted login back, with A's comment, when A could write
// again: B's deletion stands now, and A's user is told in a box.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// $1 the program, $2 the settings file. Prints "kept" when A's start showed the box saying
// its settings wait to be written, "told" when A showed a box after its limit was lifted.
// Without a window manager every window keeps the place Qt gives it on this screen: the
// login list's first row (188,304), Edit (283,578) and Delete (367,578) below it, the
// editor's Comment (439,387) and OK (569,586).
const char *kTwoCopiesScenario = R"sh(
set -u
prog=$1; settings=$2
export QT_QPA_PLATFORM=xcb
# A box of the program $1 on the screen (its main window and the login window are titled
# "... - Tavrimoor"), if any.
box_of() {
    local x
    for x in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        case "$(xdotool getwindowname "$x" 2>/dev/null)" in *" - Tavrimoor") ;; *) echo "$x"; return ;; esac
    done
}
# Waits up to $2 tenths of a second for a box of the program $1, then closes every box of it
# with Return as a user who read it; says whether there was one.
close_boxes() {
    local b i found=
    for i in $(seq 1 "$2"); do
        [ -n "$(box_of "$1")" ] && break
        sleep 0.1
    done
    for i in 1 2 3; do
        b=$(box_of "$1")
        [ -n "$b" ] || break
        found=1
        xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.5
    done
    [ -n "$found" ]
}
keys() { xdotool windowfocus --sync "$1" 2>/dev/null; shift; xdotool key --delay 80 "$@"; sleep 0.3; }
# A window of the program $1 on the screen, once there is one.
shown() { await_window --onlyvisible --pid "$1"; }

bash -c 'trap - XFSZ; ulimit -S -f 4; exec "$0"' "$prog" 2>a.err & a=$!
wa=$(shown $a)
[ -n "$wa" ] || { echo "A shows no window"; kill $a; exit 1; }
sleep 2
# The start's own settings cannot be written either: the box that says so.
close_boxes $a 100 && echo kept
# A: the only login selected in the list and edited: a comment typed, OK pressed.
xdotool mousemove 188 304 click 1; sleep 0.3; xdotool mousemove 283 578 click 1
sleep 1.5
# The editor, which the click on its Comment field finds under the mouse.
xdotool mousemove 439 387 click 1; sleep 0.3
eval "$(xdotool getmouselocation --shell)"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool type --delay 40 "changed_by_a"
xdotool mousemove 569 586 click 1
close_boxes $a 10
# B: another copy deletes the login and ends.
"$prog" -s & b=$!
wb=$(shown $b)
[ -n "$wb" ] || { echo "B shows no window"; kill $a $b; exit 1; }
sleep 2
xdotool mousemove 188 304 click 1; sleep 0.3; xdotool mousemove 367 578 click 1
sleep 1
keys "$(box_of $b)" alt+y
sleep 1
for i in $(seq 1 50); do
    grep -q '^"Login X"=' "$settings" || break
    sleep 0.2
done
kill $b; wait $b 2>/dev/null
# A can write again: its edit gets its next try, which finds the login gone and says so.
prlimit --pid $a --fsize=unlimited
close_boxes $a 100 && echo told
kill $a; wait $a 2>/dev/null
exit 0
)sh";

} // namespace

TEST(ProgramLoginTwoCopies, AWaitingEditNeverBringsBackALoginAnotherCopyDeleted)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(QStringLiteral("Login X"), dir));
    // More than the limit copy A writes under.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Unrelated"), true));
        reg.WriteString(QStringLiteral("Padding"), QString(8000, u'p'));
    }
    const QString settings = qEnvironmentVariable("TAVRIMOOR_REGISTRY") + "/user.reg";
    ASSERT_GT(QFileInfo(settings).size(), 8000);
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kTwoCopiesScenario, {settings});
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_FALSE(after.contains("\"Login X\"=")) << after.toStdString();
    EXPECT_FALSE(after.contains("changed_by_a")) << after.toStdString();
    EXPECT_TRUE(after.contains(QByteArray(8000, 'p')));
    EXPECT_TRUE(out.contains("kept\ntold")) << out.toStdString();
}
