// The real program on a virtual display (xvfb-run, xdotool): a file open in a tab is rewritten
// behind the tab's back, by another program (which keeps the file's time stamp, as a rewrite
// within the stamp's grain does) or by a second tab on the same file, and the tab saves with
// Ctrl+S. The save asks first; No and Esc keep the other writer's bytes, Yes writes the tab's
// text, and a save with nothing changed on disk asks nothing. The tab once wrote its old text
// over the other change without a word. A file renamed away while its tab is open is not made
// anew under the old name without a yes (it once was, without a word).
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each saved state is copied aside as <step>.
const char *kChangedScenario = R"sh(
set -u
prog=$1; key=$2
export QT_QPA_PLATFORM=xcb
pid=
start() {
    "$prog" -u:"$key" "$@" & pid=$!
    w=$(await_window --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
    sleep 2
    xdotool windowfocus --sync "$w"
}
stop() { kill $pid; wait $pid 2>/dev/null; }
# A box of the program other than its main window.
box() {
    local x
    for x in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$x" = "$w" ] || { echo "$x"; return; }
    done
}
# save <answer keys or -> <copy> <file>: Ctrl+S, then the box's answer; says "asked <copy>"
# when a box came.
save() {
    xdotool key ctrl+s; sleep 1
    local b
    b=$(box)
    if [ -n "$b" ]; then
        echo "asked $2"
        xdotool windowfocus --sync "$b" 2>/dev/null
        [ "$1" = - ] || xdotool key "$1"
        sleep 1
        xdotool windowfocus --sync "$w" 2>/dev/null
    fi
    cp "$3" "$2"
}

# Another program rewrites the file and sets its time stamp back.
start "$PWD/other.sql"
cp -p other.sql stamp
printf "select 'other \303\251';\n" > other.sql
touch -r stamp other.sql
xdotool key ctrl+Home z; sleep 0.3
save alt+n other.no other.sql
save Escape other.cancel other.sql
save alt+y other.yes other.sql
xdotool key z; sleep 0.3
save - other.again other.sql
stop

# The same file in two tabs: each types a letter and saves.
start "$PWD/twice.sql" "$PWD/twice.sql"
xdotool key ctrl+Home A; sleep 0.3
save - twice.first twice.sql
xdotool key ctrl+Tab; sleep 1
xdotool key ctrl+Home B; sleep 0.3
save alt+n twice.no twice.sql
save alt+y twice.yes twice.sql
stop

# The file is renamed away while its tab is open: a save would make a new file.
start "$PWD/gone.sql"
mv gone.sql moved.sql
xdotool key ctrl+Home z; sleep 0.3
save alt+n gone.no gone.sql
save alt+y gone.yes gone.sql
stop
exit 0
)sh";

using TestSupport::FileHex;

} // namespace

TEST(ProgramSaveChangedFile, AsksBeforeWritingOverAnotherWritersChange)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("changed_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    for (const char *name : {"other.sql", "twice.sql", "gone.sql"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select 1;\n");
    }
    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kChangedScenario, {key});
    // Asked on each save over the other change, never on a save over the tab's own.
    EXPECT_EQ(out.trimmed().toStdString(), "asked other.no\nasked other.cancel\nasked other.yes\n"
                                           "asked twice.no\nasked twice.yes\n"
                                           "asked gone.no\nasked gone.yes");
    // No made nothing under the old name; the renamed file keeps its text.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.no"))));

    const QByteArray other("select 'other \xC3\xA9';\n");
    const struct
    {
        const char *step;
        QByteArray bytes;
    } steps[] = {
        {"other.no", other},
        {"other.cancel", other},
        {"other.yes", "zselect 1;\n"},
        {"other.again", "zzselect 1;\n"},
        {"twice.first", "Aselect 1;\n"},
        {"twice.no", "Aselect 1;\n"},
        {"twice.yes", "Bselect 1;\n"},
        {"gone.yes", "zselect 1;\n"},
        {"moved.sql", "select 1;\n"},
    };
    for (const auto &s : steps)
        EXPECT_EQ(FileHex(dir.filePath(QString::fromLatin1(s.step))),
                  s.bytes.toHex(' ').toStdString())
            << s.step;
}
