// The real program on a virtual display (xvfb-run, xdotool): Save Workspace (Ctrl+Shift+W) over
// a workspace file that another writer changed since this window read or wrote it. Two copies
// open one workspace and each types a letter and saves; another program adds a tab to the file.
// The later save asks first; No leaves the other writer's file as it is, Yes writes this
// window's tabs, and a save over the window's own write asks nothing. The second copy once wrote
// its tabs over the first one's without a word, and a tab another program added was dropped.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// $1 the program, $2 the login key. Each saved state is copied aside as <step>.
const char *kWorkspaceScenario = R"sh(
set -u
prog=$1; key=$2
export QT_QPA_PLATFORM=xcb
# start <variable> <arguments>: a copy of its own (-s) with ws.hwf open; its pid and window.
start() {
    local var=$1 p w; shift
    "$prog" -u:"$key" "$@" "$PWD/ws.hwf" & p=$!
    w=$(await_window --all --onlyvisible --pid $p --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $p; exit 1; }
    sleep 2
    eval "${var}_pid=$p ${var}_win=$w"
}
# A box of the program $1 other than its main window $2.
box() {
    local x
    for x in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [ "$x" = "$2" ] || { echo "$x"; return; }
    done
}
# typein <copy> <letter>: typed at the start of the copy's tab.
typein() {
    local w=${1}_win
    xdotool windowfocus --sync "${!w}"; xdotool key ctrl+Home "$2"; sleep 0.3
}
# save <copy> <answer keys or -> <step>: Ctrl+Shift+W in the copy, then the box's answer; says
# "asked <step>" when a box came.
save() {
    local p=${1}_pid w=${1}_win b
    xdotool windowfocus --sync "${!w}"; xdotool key ctrl+shift+w; sleep 1.5
    b=$(box "${!p}" "${!w}")
    if [ -n "$b" ]; then
        echo "asked $3"
        xdotool windowfocus --sync "$b" 2>/dev/null
        [ "$2" = - ] || xdotool key "$2"
        sleep 1
    fi
    cp ws.hwf "$3"
}

start A
start B -s
typein A a
save A - a.first
typein B b
save B alt+n b.no
save B alt+y b.yes
typein B c
save B - b.again
kill $B_pid; wait $B_pid 2>/dev/null

# Another program adds a tab to the file B wrote; A, which read it before, saves.
python3 - <<'EOF'
with open("ws.hwf", "ab") as f:
    f.write(b'"REM WORKSPACETAB1",Other,,1\r\nselect 2;\r\n')
EOF
save A alt+n other.no
save A alt+y other.yes
kill $A_pid; wait $A_pid 2>/dev/null
exit 0
)sh";

QByteArray Workspace(const char *Text)
{
    return QByteArray("\"REM WORKSPACETAB0\",ws,,1\r\n") + Text + "\r\n";
}

} // namespace

TEST(ProgramSaveWorkspaceChanged, AsksBeforeWritingOverAnotherWritersWorkspace)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("workspace_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    {
        QFile file(dir.filePath(QStringLiteral("ws.hwf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Workspace("select 1;"));
    }
    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kWorkspaceScenario, {key});
    // Asked on each save over the other writer's file, never over the window's own.
    EXPECT_EQ(out.trimmed().toStdString(), "asked b.no\nasked b.yes\nasked other.no\n"
                                           "asked other.yes");

    const QByteArray fromA = Workspace("aselect 1;");
    const QByteArray other = Workspace("cbselect 1;") + "\"REM WORKSPACETAB1\",Other,,1\r\n"
                                                        "select 2;\r\n";
    const struct
    {
        const char *step;
        QByteArray bytes;
    } steps[] = {
        {"a.first", fromA},
        {"b.no", fromA},
        {"b.yes", Workspace("bselect 1;")},
        {"b.again", Workspace("cbselect 1;")},
        {"other.no", other},
        {"other.yes", fromA},
    };
    for (const auto &s : steps)
        EXPECT_EQ(TestSupport::FileHex(dir.filePath(QString::fromLatin1(s.step))),
                  s.bytes.toHex(' ').toStdString())
            << s.step;
}
