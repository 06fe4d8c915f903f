// The real program on a virtual display (xvfb-run, xdotool), typed at as a person types: a
// script whose lines end in CR LF, LF and CR and which holds bytes that are not UTF-8 is
// edited, saved with Ctrl+S after each edit, after Undo and after Redo, and every saved file
// is compared byte for byte: keys pressed 50 ms apart, each acting on what the one before it
// did. Then a statement is run after an edit and its Undo, and SQLite stores the literal's own
// bytes. The editor once kept each line's break beside the text, where edits and Undo moved
// it onto other lines. Text another program holds on the clipboard or as the X selection,
// pasted beside a lone CR or LF, once made one CR LF of that break and its own.
#include "platform/KeptBytesUtf8.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Another program holding text: <clipboard|selection> <hex>. It says "ready" once it owns the
// text and serves it until another owner takes over or it is ended.
int holdClipboardText(const QStringList &args)
{
    if (args.size() != 2)
        return 2;
    QClipboard *clipboard = QApplication::clipboard();
    const QClipboard::Mode mode =
        args[0] == QLatin1String("selection") ? QClipboard::Selection : QClipboard::Clipboard;
    clipboard->setText(QString::fromUtf8(QByteArray::fromHex(args[1].toLatin1())), mode);
    QObject::connect(clipboard, &QClipboard::changed, qApp, [=](QClipboard::Mode changed) {
        const bool owned = mode == QClipboard::Selection ? clipboard->ownsSelection()
                                                         : clipboard->ownsClipboard();
        if (changed == mode && !owned)
            qApp->quit();
    });
    QTextStream(stdout) << "ready" << Qt::endl;
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return qApp->exec();
}
TAVRIMOOR_TEST_CHILD("hold-clipboard-text", holdClipboardText);

// The screen as a picture: <file>.
int grabScreen(const QStringList &args)
{
    if (args.size() != 1)
        return 2;
    return QGuiApplication::primaryScreen()->grabWindow(0).save(args[0]) ? 0 : 1;
}
TAVRIMOOR_TEST_CHILD("grab-screen", grabScreen);

// Lines "a<FF>" CR LF, "b" LF, "c<80>" CR, "d" CR LF.
const QByteArray kMixed("a\xFF\r\nb\nc\x80\rd\r\n");
// An LF file with a lone CR, a CR file with a lone LF.
const QByteArray kLfWithCr("x\na\rb\n");
const QByteArray kCrWithLf("x\ra\nb\r");
const QByteArray kLfEndingInCr("x\na\r");
// Comment markers indented, after text and doubled.
const QByteArray kIndentedComments("  --b\r\n\t--c\n--d--\r----e\r\n");
// Lines "s é;" CR LF, "b" LF, "c" CR, "d" CR LF.
const QByteArray kMoved("s \xC3\xA9;\r\nb\nc\rd\r\n");
const QByteArray kFourStatements("insert into t values (1, 'a');\nupdate t set b = 2 where a = 1;\n"
                                 "delete from t where a = 3;\nselect a, b from t where a = 1;\n");
// Laid out: one empty line between statements, no blank at a line's end.
const QByteArray kFourLaidOut("insert into t\nvalues\n  (1, 'a');\n\nupdate t\nset b = 2\nwhere\n"
                              "  a = 1;\n\ndelete from t\nwhere\n  a = 3;\n\nselect\n  a, b\n"
                              "from t\nwhere\n  a = 1;\n");

// U+10FFFF and U+FFFF, which Scintilla takes for stray bytes, between two letters.
const QByteArray kLastCharacter("a\xF4\x8F\xBF\xBFz\n");
const QByteArray kBmpEnd("a\xEF\xBF\xBFz\n");
// Lines of U+10FFFF, U+FFFF and U+FDD0 by turns, wider than the window: a click anywhere in
// the text lands on the byte boxes Scintilla draws for them.
const QByteArray kNonCharacters = [] {
    QByteArray line("a");
    for (int i = 0; i < 30; ++i)
        line += "\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xEF\xB7\x90";
    line += "\n";
    return line.repeated(12);
}();

// COPY data whose lines read like SQL, then a statement.
const QByteArray kCopy("create table c(a text, b text);\ncopy c (a, b) from stdin;\n"
                       "select\tx  y\nupdate\tp\t\tq\n\\.\nselect a, b from c;\n");

// No line break after the last statement: a run once added one to the editor's text.
const QByteArray kRunScript("create table v(s text);\ninsert into v values('x\r\ny\rz');");

// How a case's saved file is checked: byte for byte against After, or, where a click decides
// the place, as Before with whole characters only around the typed "z".
enum class TSaved
{
    Exact,
    TypedBetween, // "z" between two characters: without it the file is Before
    TypedOver     // "z" in place of a selection of whole characters
};

struct EditCase
{
    const char *Name;
    const char *Keys; // xdotool key names, from the top of the text (see press below)
    int UndoSteps;
    QByteArray After;
    QByteArray Before = kMixed;
    TSaved Saved = TSaved::Exact;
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
    // Replace All through the dialog's keys, regular expressions on: "." takes a stray byte
    // and the replacement's break goes in as written.
    {"replace-regex", "ctrl+Home @rx:.\\r\\n:;\\n", 1, QByteArray("a;\nb\nc\x80\r;\n")},
    // Find Next of each kind of break as a regular expression, then a letter typed over it:
    // Find finds what Replace All replaces.
    {"find-crlf", "ctrl+Home @find:\\r\\n z", 1, QByteArray("a\xFFzb\nc\x80\rd\r\n")},
    {"find-lf", "ctrl+Home Down @find:\\n z", 1, QByteArray("a\xFF\r\nbzc\x80\rd\r\n")},
    {"find-cr", "ctrl+Home Down Down @find:\\r z", 1, QByteArray("a\xFF\r\nb\nc\x80zd\r\n")},
    // The break Enter types never joins a lone CR before it or a lone LF after it.
    {"enter-after-cr", "ctrl+Home Down Down Return", 1, QByteArray("x\na\r\rb\n"), kLfWithCr},
    // The same for another program's text, each of its breaks otherwise the file's main one.
    {"other-paste-after-cr", "ctrl+Home Down Down @clip:0a666f6f0d0a", 1,
     QByteArray("x\na\r\rfoo\nb\n"), kLfWithCr},
    // The same for our own copied break, pasted or middle-clicked.
    {"own-paste-after-cr", "ctrl+Home End shift+Right ctrl+c ctrl+Home Down Down ctrl+v", 1,
     QByteArray("x\na\r\rb\n"), kLfWithCr},
    {"enter-before-lf", "ctrl+Home Down End Return", 1, QByteArray("x\ra\n\nb\r"), kCrWithLf},
    {"other-paste-before-lf", "ctrl+Home Down End @clip:666f6f0d0a", 1,
     QByteArray("x\rafoo\n\nb\r"), kCrWithLf},
    {"own-paste-before-lf", "ctrl+Home End shift+Right ctrl+c ctrl+Home Down End ctrl+v", 1,
     QByteArray("x\ra\n\nb\r"), kCrWithLf},
    {"other-middle-after-cr", "@sel:0a666f6f", 1, QByteArray("x\na\r\rfoo"), kLfEndingInCr},
    {"own-middle-after-cr", "ctrl+Home End shift+Right @middle", 1, QByteArray("x\na\r\r"),
     kLfEndingInCr},
    // Lines b and c pasted with the middle button below the text, then dragged there.
    {"middle-paste", "ctrl+Home Down shift+Down shift+Down @middle", 1,
     kMoved + QByteArray("b\nc\r"), kMoved},
    {"drag-move", "ctrl+Home Down shift+Down shift+Down @drag", 1,
     QByteArray("s \xC3\xA9;\r\nd\r\nb\nc\r"), kMoved},
    // Uncomment, by the main and the keypad minus, takes an indented marker where it stands.
    {"uncomment-minus", "ctrl+a ctrl+shift+minus", 1, QByteArray("  b\r\n\tc\nd--\r--e\r\n"),
     kIndentedComments},
    {"uncomment-keypad", "ctrl+a ctrl+shift+KP_Subtract", 1, QByteArray("  b\r\n\tc\nd--\r--e\r\n"),
     kIndentedComments},
    // Reformat of a script is one step to undo, and a second one changes nothing.
    {"reformat", "ctrl+shift+f", 1, kFourLaidOut, kFourStatements},
    {"reformat-twice", "ctrl+shift+f ctrl+shift+f", 2, kFourLaidOut, kFourStatements},
    // A selection's Reformat knows COPY data from the whole script: a selection from the data
    // lines on lays out the statement after them, and the data stays.
    {"reformat-from-data", "ctrl+Home Down Down shift+ctrl+End ctrl+shift+f", 1,
     QByteArray("create table c(a text, b text);\ncopy c (a, b) from stdin;\nselect\tx  y\n"
                "update\tp\t\tq\n\\.\nselect\n  a, b\nfrom c;\n"),
     kCopy},
    // A character is stepped over and deleted whole, whatever Scintilla takes it for.
    {"backspace-10ffff", "ctrl+Home Right Right BackSpace", 1, QByteArray("az\n"), kLastCharacter},
    {"delete-ffff", "ctrl+Home Right Delete", 1, QByteArray("az\n"), kBmpEnd},
};

// Wherever a click, a drag, a double-click or Shift+Right leaves the caret, "z" goes in beside
// a character. The clicks lie a third of a byte box apart, over one box.
const EditCase kCaretCases[] = {
    {"click-1", "@click:300:150 z", 1, {}, kNonCharacters, TSaved::TypedBetween},
    {"click-2", "@click:309:150 z", 1, {}, kNonCharacters, TSaved::TypedBetween},
    {"click-3", "@click:318:165 z", 1, {}, kNonCharacters, TSaved::TypedBetween},
    {"click-4", "@click:327:165 z", 1, {}, kNonCharacters, TSaved::TypedBetween},
    {"click-shift-right",
     "@click:309:150 shift+Right shift+Right z",
     1,
     {},
     kNonCharacters,
     TSaved::TypedOver},
    {"double-click", "@dclick:318:150 z", 1, {}, kNonCharacters, TSaved::TypedOver},
    {"drag-select", "@dragsel:309:150:400 z", 1, {}, kNonCharacters, TSaved::TypedOver},
};

// For each case: the keys, then Ctrl+S; Undo and Ctrl+S; Redo and Ctrl+S; Undo again, so the
// next case starts from the file. Each save is copied aside as <case>.<step>. Cases on the
// same file share one start of the program. Besides key names: @middle clicks the middle
// button below the text, @drag drags the selection there, @rx:<search>:<replacement> runs
// Replace All (Alt+A) with regular expressions from the Replace dialog (switched on at its
// first use), @clip:<hex> pastes (Ctrl+V) and @sel:<hex> middle-clicks below the text the
// text another program ($3) holds on the clipboard or as the selection, @find:<search> runs
// Find Next from the Replace dialog (regular expressions on) and leaves the match selected.
const char *kEditScenario = R"sh(
set -u
prog=$1; key=$2; other=$3; shift 3
export QT_QPA_PLATFORM=xcb
pid=
start() {
    "$prog" -u:"$key" "$PWD/$1" & pid=$!
    w=$(await_window --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
    sleep 2
    xdotool windowfocus --sync "$w"
}
stop() { kill $pid; wait $pid 2>/dev/null; }
# other_holds <clipboard|selection> <hex>: the other program holding the text, in $holder.
other_holds() {
    rm -f held.out
    "$other" --tavrimoor-child=hold-clipboard-text "$1" "$2" > held.out 2>/dev/null & holder=$!
    for i in $(seq 1 100); do
        grep -q ready held.out 2>/dev/null && break
        sleep 0.1
    done
}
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
# Below the text in the editor, which fills the window's upper part.
below_text() { eval "$(xdotool getwindowgeometry --shell "$w")"; echo $((X + 300)) $((Y + 200)); }
press() {
    local k
    for k in $1; do
        case $k in
        @middle) xdotool mousemove $(below_text) click 2 ;;
        @click:*|@dclick:*)
            eval "$(xdotool getwindowgeometry --shell "$w")"
            set -- ${k//:/ }
            xdotool mousemove $((X + $2)) $((Y + $3)) click --repeat $([ $1 = @click ] && echo 1 || echo 2) 1
            sleep 0.2 ;;
        @dragsel:*)
            eval "$(xdotool getwindowgeometry --shell "$w")"
            set -- ${k//:/ }
            xdotool mousemove $((X + $2)) $((Y + $3)) mousedown 1
            sleep 0.2
            xdotool mousemove $((X + ($2 + $4) / 2)) $((Y + $3)); sleep 0.2
            xdotool mousemove $((X + $4)) $((Y + $3)); sleep 0.2
            xdotool mouseup 1; sleep 0.2 ;;
        @drag)
            eval "$(xdotool getwindowgeometry --shell "$w")"
            xdotool mousemove $((X + 200)) $((Y + 160)) mousedown 1
            sleep 0.2
            xdotool mousemove $((X + 120)) $((Y + 150)); sleep 0.2
            xdotool mousemove $(below_text); sleep 0.3
            xdotool mouseup 1 ;;
        @rx:*)
            k=${k#@rx:}
            xdotool key ctrl+h; sleep 0.5
            xdotool key ctrl+a type "${k%%:*}"
            xdotool key Tab ctrl+a type "${k#*:}"
            # Regular Expressions has no letter: the third box after Replace.
            [ -n "${rx_on:-}" ] || { xdotool key Tab Tab Tab space; rx_on=1; }
            xdotool key alt+a; sleep 0.5
            xdotool key Escape; sleep 0.3
            # Without a window manager no window takes the focus back: a click gives it.
            xdotool mousemove $(below_text) click 1 ;;
        @find:*)
            xdotool key ctrl+h; sleep 0.5
            xdotool key ctrl+a type "${k#@find:}"
            [ -n "${rx_on:-}" ] || { xdotool key Tab Tab Tab Tab space; rx_on=1; }
            xdotool key alt+f; sleep 0.5
            xdotool key Escape; sleep 0.3
            xdotool windowfocus --sync "$w"; sleep 0.2 ;;
        @clip:*)
            other_holds clipboard "${k#@clip:}"
            xdotool key ctrl+v; sleep 0.3
            kill $holder; wait $holder 2>/dev/null ;;
        @sel:*)
            other_holds selection "${k#@sel:}"
            xdotool mousemove $(below_text) click 2; sleep 0.3
            kill $holder; wait $holder 2>/dev/null ;;
        *) xdotool key "$k" ;;
        esac
        sleep 0.05
    done
}
file=
while [ $# -ge 4 ]; do
    [ "$1" = "$file" ] || { [ -z "$file" ] || stop; file=$1; start "$file"; }
    name=$2; keys=$3; undo=$4; shift 4
    press "$keys"
    [ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
        "$other" --tavrimoor-child=grab-screen "$TAVRIMOOR_SCREENSHOT_DIR/editor-$name.png"
    sleep 0.5; save "$file" "$name.after"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+z; sleep 0.1; done
    sleep 0.3; save "$file" "$name.undo"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+shift+z; sleep 0.1; done
    sleep 0.3; save "$file" "$name.redo"
    for i in $(seq 1 "$undo"); do xdotool key ctrl+z; sleep 0.1; done
    sleep 0.3
done
stop
[ -f run.sql ] || exit 0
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
using TestSupport::FileHex;

} // namespace

namespace {

// Runs the cases on the program (and the run of run.sql where Dir holds it), then checks each
// case's saved files.
void runCases(const QTemporaryDir &dir, const QString &key, const std::vector<EditCase> &cases)
{
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QStringList args{key, TestSupport::executablePath()};
    QList<QByteArray> files;
    for (const EditCase &c : cases) {
        if (!files.contains(c.Before)) {
            files << c.Before;
            write(QStringLiteral("f%1.sql").arg(files.size()), c.Before);
        }
        args << QStringLiteral("f%1.sql").arg(files.indexOf(c.Before) + 1)
             << QString::fromLatin1(c.Name) << QString::fromLatin1(c.Keys)
             << QString::number(c.UndoSteps);
    }
    TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"), kEditScenario,
                                     args);
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString base = dir.filePath(QString::fromLatin1(c.Name));
        QByteArray after = c.After;
        if (c.Saved != TSaved::Exact) {
            QFile file(base + ".after");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            after = file.readAll();
            EXPECT_EQ(after.count('z'), 1);
            EXPECT_FALSE(KeptBytesUtf8::HoldsKeptBytes(KeptBytesUtf8::Decode(after)))
                << after.toHex(' ').toStdString();
            if (c.Saved == TSaved::TypedBetween)
                EXPECT_EQ(QByteArray(after).replace('z', QByteArray()), c.Before);
            else
                EXPECT_LT(after.size(), c.Before.size());
        }
        EXPECT_EQ(FileHex(base + ".after"), after.toHex(' ').toStdString());
        EXPECT_EQ(FileHex(base + ".undo"), c.Before.toHex(' ').toStdString());
        EXPECT_EQ(FileHex(base + ".redo"), after.toHex(' ').toStdString());
    }
}

} // namespace

TEST(ProgramEditorLineBreaks, EditsUndoRedoAndRunsKeepTheFilesBytes)
{
    if (TestSupport::VirtualDisplayMissing() ||
        QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "xvfb-run, xdotool and sqlite3 are needed";
    QTemporaryDir dir;
    const QString key = QStringLiteral("breaks_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    {
        QFile run(dir.filePath(QStringLiteral("run.sql")));
        ASSERT_TRUE(run.open(QIODevice::WriteOnly));
        run.write(kRunScript);
    }
    runCases(dir, key, std::vector<EditCase>(std::begin(kCases), std::end(kCases)));
    EXPECT_EQ(FileHex(dir.filePath("run.after")), kRunScript.toHex(' ').toStdString());

    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {dir.filePath(QStringLiteral("t.db")), QStringLiteral("select hex(s) from v;")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(sqlite.readAllStandardOutput(), QByteArray("780D0A790D7A\n"));
}

TEST(ProgramEditorLineBreaks, AClickDragOrStepNeverPutsTheCaretInsideACharacter)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    QTemporaryDir dir;
    const QString key = QStringLiteral("caret_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    runCases(dir, key, std::vector<EditCase>(std::begin(kCaretCases), std::end(kCaretCases)));
}
