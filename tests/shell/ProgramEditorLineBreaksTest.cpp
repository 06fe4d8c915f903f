// The real program on a virtual display (xvfb-run, xdotool), typed at as a person types: a
// script whose lines end in CR LF, LF and CR and which holds bytes that are not UTF-8 is
// edited, saved with Ctrl+S after each edit, after Undo and after Redo, and every saved file
// is compared byte for byte. Then a statement is run after an edit and its Undo, and SQLite
// stores the literal's own bytes. The editor once kept each line's break beside the text,
// where edits and Undo moved it onto other lines.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lines "a<FF>" CR LF, "b" LF, "c<80>" CR, "d" CR LF.
const QByteArray kMixed("a\xFF\r\nb\nc\x80\rd\r\n");

// No line break after the last statement: a run once added one to the editor's text.
const QByteArray kRunScript("create table v(s text);\ninsert into v values('x\r\ny\rz');");

struct EditCase
{
    const char *Name;
    const char *Keys; // xdotool key names, from the top of the text
    int UndoSteps;
    QByteArray After;
};

const EditCase kCases[] = {
    {"delete", "ctrl+Home Down End Delete", 1, QByteArray("a\xFF\r\nbc\x80\rd\r\n")},
    {"backspace", "ctrl+Home Down Down BackSpace", 1, QByteArray("a\xFF\r\nbc\x80\rd\r\n")},
    {"enter", "ctrl+Home Down Down End Return", 1, QByteArray("a\xFF\r\nb\nc\x80\r\n\rd\r\n")},
    {"cut-paste", "ctrl+Home Down shift+Down ctrl+x ctrl+Home ctrl+v", 2,
     QByteArray("b\na\xFF\r\nc\x80\rd\r\n")},
    {"copy-paste", "ctrl+Home shift+Down ctrl+c ctrl+End ctrl+v", 1,
     kMixed + QByteArray("a\xFF\r\n")},
    {"comment", "ctrl+Home Down shift+Down shift+Right ctrl+minus", 1,
     QByteArray("a\xFF\r\n--b\n--c\x80\rd\r\n")},
    {"indent", "ctrl+Home Down shift+Down shift+Right ctrl+i", 1,
     QByteArray("a\xFF\r\n  b\n  c\x80\rd\r\n")},
};

// For each case: the keys, then Ctrl+S; Undo and Ctrl+S; Redo and Ctrl+S; Undo again, so the
// next case starts from the file. Each save is copied aside as <case>.<step>.
const char *kEditScenario = R"sh(
set -u
prog=$1; key=$2; shift 2
export QT_QPA_PLATFORM=xcb
start() {
    "$prog" -u:"$key" "$PWD/$1" & pid=$!
    w=$(await_window --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
    sleep 2
    xdotool windowfocus --sync "$w"
}
stop() { kill $pid; wait $pid 2>/dev/null; }
save() {
    : > saved.flag
    sleep 0.05
    xdotool key ctrl+s
    for i in $(seq 1 50); do
        [ "$1" -nt saved.flag ] && break
        sleep 0.1
    done
    sleep 0.3
    cp "$1" "$2"
}
press() { local k; for k in $1; do xdotool key "$k"; sleep 0.05; done; }
start mixed.sql
while [ $# -ge 3 ]; do
    name=$1; keys=$2; undo=$3; shift 3
    press "$keys"
    sleep 0.5; save mixed.sql "$name.after"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+z; sleep 0.1; done
    sleep 0.3; save mixed.sql "$name.undo"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+shift+z; sleep 0.1; done
    sleep 0.3; save mixed.sql "$name.redo"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+z; sleep 0.1; done
    sleep 0.3
done
stop
# A run after a join and its Undo: the literal goes as the file holds it, and the run adds
# no line break to the text.
start run.sql
press "ctrl+Home End Delete ctrl+z F5"
for i in $(seq 1 150); do
    [ "$(sqlite3 t.db 'select count(*) from v' 2>/dev/null)" = 1 ] && break
    sleep 0.2
done
sleep 1
press "ctrl+End Return BackSpace"
save run.sql run.after
stop
exit 0
)sh";
// Hex text, so that a failure shows the bytes readably.
std::string Hex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing " + path.toStdString();
    return f.readAll().toHex(' ').toStdString();
}

} // namespace

TEST(ProgramEditorLineBreaks, EditsUndoRedoAndRunsKeepTheFilesBytes)
{
    if (TestSupport::VirtualDisplayMissing() ||
        QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "xvfb-run, xdotool and sqlite3 are needed";
    // Keys typed by xdotool with fixed pauses: on a loaded machine a key can reach the window
    // before the one before it took effect, so this runs on request only. The same edits run
    // in process in EditorLineBreakEdits on every build.
    if (qEnvironmentVariableIsEmpty("TAVRIMOOR_DESKTOP_KEYS"))
        GTEST_SKIP() << "set TAVRIMOOR_DESKTOP_KEYS=1 to type the edits into the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("breaks_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("mixed.sql", kMixed);
    write("run.sql", kRunScript);

    QStringList args{key};
    for (const EditCase &c : kCases)
        args << QString::fromLatin1(c.Name) << QString::fromLatin1(c.Keys)
             << QString::number(c.UndoSteps);
    TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"), kEditScenario,
                                     args);
    for (const EditCase &c : kCases) {
        SCOPED_TRACE(c.Name);
        const QString base = dir.filePath(QString::fromLatin1(c.Name));
        EXPECT_EQ(Hex(base + ".after"), c.After.toHex(' ').toStdString());
        EXPECT_EQ(Hex(base + ".undo"), kMixed.toHex(' ').toStdString());
        EXPECT_EQ(Hex(base + ".redo"), c.After.toHex(' ').toStdString());
    }
    EXPECT_EQ(Hex(dir.filePath("run.after")), kRunScript.toHex(' ').toStdString());

    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {dir.filePath(QStringLiteral("t.db")), QStringLiteral("select hex(s) from v;")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(sqlite.readAllStandardOutput(), QByteArray("780D0A790D7A\n"));
}
