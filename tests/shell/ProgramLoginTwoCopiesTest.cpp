// Two copies of the real program on a virtual display (xvfb-run, xdotool), driven through the
// login window with the mouse and keys as a user does. Copy A cannot write its settings (a
// file-size limit below the file's size, lifted later as a freed disk would be) when its user
// edits "Login X"; copy B, started with -s, then deletes that login with Delete and Yes. A's
// waiting edit once brought the deleted login back, with A's comment, when A could write
// again: B's deletion stands now, and A's user is told in a box.
//
// And without a held file: A shows its login window, B changes Login X (its password,
// database or auto script, its name, or deletes it) and ends; A's user then edits X's comment,
// logs in typing a password, or logs in with X as the window shows it. A once wrote its old
// login back over B's change (B's password erased, the old database and auto script back),
// brought a renamed or deleted login back, and logged in with the old database or with a
// login B had deleted, all without a word.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Shell functions of the scenarios below.
const char *const kBoxFunctions = R"sh(
# A box of the program $1 on the screen (not its windows titled "... - Tavrimoor", nor the
# login editor), if any.
box_of() {
    local x
    for x in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        case "$(xdotool getwindowname "$x" 2>/dev/null)" in
        *" - Tavrimoor"|"Stored Login Item Editor"*) ;;
        *) echo "$x"; return ;;
        esac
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
)sh";

// $1 the program, $2 the settings file. Prints "kept" when A's start showed the box saying
// its settings wait to be written, "told" when A showed a box after its limit was lifted.
// Without a window manager every window keeps the place Qt gives it on this screen: the
// login list's first row (188,304), Edit (283,578) and Delete (367,578) below it, the
// editor's Comment (439,387) and OK (569,586).
const char *kTwoCopiesScenario = R"sh(
set -u
prog=$1; settings=$2
export QT_QPA_PLATFORM=xcb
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
    const std::string scenario = std::string(kBoxFunctions) + kTwoCopiesScenario;
    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         scenario.c_str(), {settings});
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_FALSE(after.contains("\"Login X\"=")) << after.toStdString();
    EXPECT_FALSE(after.contains("changed_by_a")) << after.toStdString();
    EXPECT_TRUE(after.contains(QByteArray(8000, 'p')));
    EXPECT_TRUE(out.contains("kept\ntold")) << out.toStdString();
}

namespace {

// $1 the program, $2 the settings file, $3 the folder of the database files, $4 what A does:
// "edit" (X's comment), "typed" (logs in typing a password) or "login" (logs in as the window
// shows X). For each change B makes, the settings file is kept as "<change>.b.reg" once B has
// ended and as "<change>.a.reg" once A has acted, and a line "<change> told" or "<change>
// silent" says whether A showed a box. A login window whose login changed is left with Login
// again, as the box asks. Places, as above, and in the editor: Comment (439,387); from there
// the password is 7 fields back, the database 6, the name 2, the auto script 3 ahead.
const char *kChangedElsewhereScenario = R"sh(
set -u
prog=$1; settings=$2; dir=$3; action=$4
export QT_QPA_PLATFORM=xcb
cp "$settings" start.reg
named() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1; }
# Waits for the editor of the program $1; true when it came.
editor_of() {
    local i
    for i in $(seq 1 30); do
        [ -n "$(named "$1" "Stored Login Item Editor")" ] && return 0
        [ -n "$(box_of "$1")" ] && return 1
        sleep 0.1
    done
    return 1
}
# In the editor: the Comment field clicked, then keys $1 (as many as $2), then text $3, OK.
edit_field() {
    xdotool mousemove 439 387 click 1; sleep 0.3
    eval "$(xdotool getmouselocation --shell)"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
    for i in $(seq 1 "$2"); do xdotool key "$1"; sleep 0.1; done
    [ "$1" = End ] || xdotool key ctrl+a
    xdotool type --delay 40 "$3"; sleep 0.3
    xdotool mousemove 569 586 click 1; sleep 1
}
end_copy() {
    kill -TERM "$1"
    for i in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$1" 2>/dev/null && { kill -KILL "$1"; echo "$2 hung"; }
    wait "$1" 2>/dev/null
}
# Login pressed in A's login window, with the password field chosen first (alt+p).
press_login() {
    local w
    w=$(named "$1" "Database Login")
    [ -n "$w" ] || return
    xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key alt+p; sleep 0.2
    [ -n "$2" ] && { xdotool key ctrl+a; xdotool type --delay 40 "$2"; }
    xdotool key Return; sleep 2
}
for change in password database autoscript rename delete; do
    cp start.reg "$settings"
    "$prog" -s 2>"$change.a.err" & a=$!
    [ -n "$(await_window --all --onlyvisible --pid $a --name 'Database Login')" ] || { echo "A shows no window"; kill $a; exit 1; }
    sleep 2
    "$prog" -s 2>"$change.b.err" & b=$!
    [ -n "$(await_window --all --onlyvisible --pid $b --name 'Database Login')" ] || { echo "B shows no window"; kill $a $b; exit 1; }
    sleep 2
    xdotool mousemove 188 304 click 1; sleep 0.3
    if [ $change = delete ]; then
        xdotool mousemove 367 578 click 1; sleep 1
        xdotool windowfocus --sync "$(box_of $b)" 2>/dev/null; xdotool key alt+y; sleep 1
    else
        xdotool mousemove 283 578 click 1
        editor_of $b || echo "B shows no editor"
        case $change in
        password) edit_field shift+Tab 7 fromB ;;
        database) edit_field shift+Tab 6 "DRIVER=SQLite3;Database=$dir/two.sqlite" ;;
        autoscript) edit_field Tab 3 "select 2" ;;
        rename) edit_field shift+Tab 2 "Login Y" ;;
        esac
    fi
    sleep 1
    end_copy $b B
    cp "$settings" "$change.b.reg"
    told=silent
    case $action in
    edit)
        xdotool mousemove 188 304 click 1; sleep 0.3; xdotool mousemove 283 578 click 1
        if editor_of $a; then
            edit_field End 1 changed_by_a
        fi
        close_boxes $a 10 && told=told ;;
    typed|login)
        typed=; [ $action = typed ] && typed=typedA
        press_login $a "$typed"
        if close_boxes $a 10; then
            told=told
            # Shown anew: Login again, as the box asks (a login gone is not there to press).
            case $change in rename|delete) ;; *) press_login $a "" ;; esac
        fi ;;
    esac
    close_boxes $a 5 && echo "$change box after"
    sleep 1
    cp "$settings" "$change.a.reg"
    echo "$change $told"
    end_copy $a A
done
exit 0
)sh";

// A saved login as a settings file holds it: none when it is not there.
struct TStoredLogin
{
    bool Stored = false;
    QString Password, Database, AutoScript, Comment;
};

// The value Name of the key Path in the settings file File.
QString SettingOf(const QString &File, const QStringList &Path, const QString &Name, bool *found)
{
    QFile f(File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    const TRegParseResult parsed = ParseRegistryText(f.readAll(), "HKEY_CURRENT_USER");
    const TRegKeyNode *key = parsed.root.find(Path);
    const TRegValueData *value = key ? key->value(Name) : nullptr;
    *found = value != nullptr;
    return value ? value->text() : QString();
}

TStoredLogin LoginIn(const QString &File, const QString &Key)
{
    TStoredLogin login;
    const QString text =
        SettingOf(File, {"Software", "Korvane", "RivazA", "List"}, Key, &login.Stored);
    TLoginItem item;
    item.SetAsString(text);
    login.Password = item.Password();
    login.Database = item.Database.section(u'/', -1);
    login.AutoScript = item.AutoScript;
    login.Comment = item.Comment;
    return login;
}

// Runs one of A's actions after each of B's changes and checks the files kept.
void CheckChangedElsewhere(const char *Action)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    TestSupport::TTestLogin x =
        TestSupport::MakeTestLogin(QStringLiteral("Login X"), "ODBC", "", QDir(dir.path()));
    x.Item->SetPassword("old");
    x.Item->AutoScript = "select 1";
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(x));
    const QString settings = qEnvironmentVariable("TAVRIMOOR_REGISTRY") + "/user.reg";
    const std::string scenario = std::string(kBoxFunctions) + kChangedElsewhereScenario;
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), scenario.c_str(),
        {settings, dir.path(), QString::fromLatin1(Action)}, 600000);
    // What B leaves: Login X with its change, or Login Y, or nothing.
    struct TAfterB
    {
        const char *Change, *Key, *Password, *Database, *AutoScript;
    };
    const TAfterB afterB[] = {
        {"password", "Login X", "fromB", "t.db", "select 1"},
        {"database", "Login X", "old", "two.sqlite", "select 1"},
        {"autoscript", "Login X", "old", "t.db", "select 2"},
        {"rename", "Login Y", "old", "t.db", "select 1"},
        {"delete", nullptr, nullptr, nullptr, nullptr},
    };
    // What A leaves, by its action and B's change: told or not; Login X (none: X stays gone
    // and the login B left stands as B left it); the database A logged in with (none: none).
    struct TAfterA
    {
        const char *Action, *Change;
        bool Told;
        const char *Password, *Database, *AutoScript, *Comment, *LoggedInTo;
    };
    const TAfterA afterA[] = {
        {"edit", "password", false, "fromB", "t.db", "select 1", "changed_by_a", nullptr},
        {"edit", "database", false, "old", "two.sqlite", "select 1", "changed_by_a", nullptr},
        {"edit", "autoscript", false, "old", "t.db", "select 2", "changed_by_a", nullptr},
        {"edit", "rename", true, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"edit", "delete", true, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"typed", "password", true, "typedA", "t.db", "select 1", "", "t.db"},
        {"typed", "database", true, "typedA", "two.sqlite", "select 1", "", "two.sqlite"},
        {"typed", "autoscript", true, "typedA", "t.db", "select 2", "", "t.db"},
        {"typed", "rename", true, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"typed", "delete", true, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"login", "password", true, "fromB", "t.db", "select 1", "", "t.db"},
        {"login", "database", true, "old", "two.sqlite", "select 1", "", "two.sqlite"},
        {"login", "autoscript", true, "old", "t.db", "select 2", "", "t.db"},
        {"login", "rename", true, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"login", "delete", true, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const TAfterB &b : afterB) {
        SCOPED_TRACE(b.Change);
        const QString kept = dir.filePath(QString::fromLatin1(b.Change));
        const TStoredLogin byB = LoginIn(kept + ".b.reg", b.Key ? b.Key : "Login X");
        EXPECT_EQ(byB.Stored, b.Key != nullptr);
        if (b.Key) {
            EXPECT_EQ(byB.Password.toStdString(), b.Password);
            EXPECT_EQ(byB.Database.toStdString(), b.Database);
            EXPECT_EQ(byB.AutoScript.toStdString(), b.AutoScript);
        }
        if (QByteArray(b.Change) == "rename")
            EXPECT_FALSE(LoginIn(kept + ".b.reg", "Login X").Stored);
        for (const TAfterA &a : afterA) {
            if (QByteArray(a.Action) != Action || QByteArray(a.Change) != b.Change)
                continue;
            EXPECT_TRUE(
                out.contains(QStringLiteral("%1 %2\n").arg(b.Change, a.Told ? "told" : "silent")))
                << out.toStdString();
            const TStoredLogin byA = LoginIn(kept + ".a.reg", "Login X");
            EXPECT_EQ(byA.Stored, a.Password != nullptr);
            if (a.Password) {
                EXPECT_EQ(byA.Password.toStdString(), a.Password);
                EXPECT_EQ(byA.Database.toStdString(), a.Database);
                EXPECT_EQ(byA.AutoScript.toStdString(), a.AutoScript);
                EXPECT_EQ(byA.Comment.toStdString(), a.Comment);
            } else if (b.Key) {
                // The renamed login stands as B left it, once.
                const TStoredLogin y = LoginIn(kept + ".a.reg", b.Key);
                EXPECT_TRUE(y.Stored);
                EXPECT_EQ(y.Comment.toStdString(), "");
            }
            bool loggedIn = false;
            const QString last =
                SettingOf(kept + ".a.reg", {"Software", "Korvane", "Tavrimoor", "Login"},
                          "LastLogin", &loggedIn);
            EXPECT_EQ(loggedIn, a.LoggedInTo != nullptr) << last.toStdString();
            if (a.LoggedInTo) {
                TLoginItem item;
                item.SetAsString(last);
                EXPECT_EQ(item.Database.section(u'/', -1).toStdString(), a.LoggedInTo);
            }
        }
    }
    EXPECT_FALSE(out.contains("box after") || out.contains("hung") || out.contains("no editor"))
        << out.toStdString();
}

} // namespace

TEST(ProgramLoginTwoCopies, AnEditNeverWritesBackWhatAnotherCopyChanged)
{
    CheckChangedElsewhere("edit");
}

TEST(ProgramLoginTwoCopies, ALoginWithATypedPasswordNeverWritesBackWhatAnotherCopyChanged)
{
    CheckChangedElsewhere("typed");
}

TEST(ProgramLoginTwoCopies, ALoginNeverUsesWhatAnotherCopyChangedOrDeleted)
{
    CheckChangedElsewhere("login");
}
