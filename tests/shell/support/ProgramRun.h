#pragma once

// The real program on a virtual display, logged on by "-u" to a test backend with a script
// open in its tab, for scenarios that drive it by keys. The window is found by the login's key.
#include "../../support/TestLogins.h"
#include "../../support/TestSupport.h"
#include "OnlyLogin.h"
#include "VirtualDisplayRun.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

namespace TestSupport {

struct TProgramRun
{
    QString Key, Password, Script;
    QString Skip; // why the program cannot be run here; empty when it can
};

// A job that must take seconds in a normal build, to be seen running, takes minutes in the
// sanitized one: past the test's time.
enum class TJobLength
{
    Short,
    Long
};

// Saves the only login, named from Name, to Backend, the commands' Keys in the settings, and
// Sql in the script rows.sql in Dir (the program's working and home folder).
inline TProgramRun PrepareProgramRun(const QTemporaryDir &Dir, const TTestBackend &Backend,
                                     const char *Name, const QString &Sql,
                                     std::initializer_list<std::pair<const char *, int>> Keys,
                                     TJobLength Job = TJobLength::Short)
{
    TProgramRun run;
    if (VirtualDisplayMissing()) {
        run.Skip = QStringLiteral("xvfb-run and xdotool are needed to press keys in the program");
        return run;
    }
    if (Job == TJobLength::Long && addressSanitizer) {
        run.Skip = QStringLiteral("a job of many seconds outlasts the test's time in the "
                                  "sanitized build");
        return run;
    }
    run.Key = DbTest::UniqueName(Name);
    TTestLogin login = MakeTestLogin(run.Key, Backend.protocol, Backend.variable, QDir(Dir.path()));
    if (!login.Item) {
        run.Skip = login.Skip;
        return run;
    }
    run.Password = login.Password;
    SaveOnlyLogin(login);
    SaveShortCuts(Keys);
    run.Script = QDir(Dir.path()).filePath(QStringLiteral("rows.sql"));
    QFile f(run.Script);
    if (!f.open(QIODevice::WriteOnly) || f.write(Sql.toUtf8()) < 0)
        ADD_FAILURE() << "cannot write " << run.Script.toStdString();
    return run;
}

// Shell lines before each scenario: the program started and its window found ($w, process
// $pid); the scenario's own arguments are $1.... Functions: keys <keys> pressed in the window,
// box (another window of the program than $w and $keep: a dialog or a message box), ms (the
// time now), clip (the clipboard's text in hex, read by this test executable), shot <name>
// (with TAVRIMOOR_SCREENSHOT_DIR set, the screen saved there to be looked at),
// accept_print_dialog (the print dialog, a box, accepted as it stands: a PDF file named after
// the document in the home folder), print_results (Print Results, its key Ctrl+F11, and the
// dialog accepted), pdfs (the PDF files there).
inline const char *const kProgramStart = R"sh(
set -u
prog=$1; me=$2; key=$3; password=$4; script=$5; shift 5
export QT_QPA_PLATFORM=xcb
HOME=$PWD "$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keep=$w
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 60 "$@"; sleep 0.2; }
box() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx -e "$w" -e "$keep" | head -1; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
clip() { "$me" --tavrimoor-child=clipboard-hex 2>/dev/null; }
shot() {
    [ -z "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] ||
        "$me" --tavrimoor-child=grab-screen "$TAVRIMOOR_SCREENSHOT_DIR/$1.png"
}
accept_print_dialog() {
    local d= i
    for i in $(seq 1 100); do d=$(box); [ -n "$d" ] && break; sleep 0.1; done
    [ -n "$d" ] || { echo "no print dialog"; return 1; }
    xdotool windowfocus --sync "$d" 2>/dev/null; xdotool key Return
}
print_results() { keys ctrl+F11; accept_print_dialog || return 1; sleep 1; }
pdfs() { ls *.pdf 2>/dev/null | tr '\n' ' '; }
# After a print started by <print>: the same print command again, which the busy tab refuses
# with a box ("answered <ms>" until it showed), Stop ("stopped <PDF files left>"), then <print>
# left to run ("printed <ms>" until its PDF file was there), and the program ended.
answer_stop_and_print() {
    local print=$1 t0 t1 t2 b= i
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key ctrl+F11
    t0=$(ms)
    while [ $(( $(ms) - t0 )) -lt 30000 ]; do
        t1=$(ms)
        b=$(box)
        [ -n "$b" ] && break
        sleep 0.01
    done
    [ -n "$b" ] && echo "answered $((t1 - t0))" || echo "no answer"
    [ -n "$b" ] && { xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.3; }
    keys ctrl+F12
    sleep 2
    echo "stopped $(pdfs)"
    $print || { kill $pid; wait $pid; exit 0; }
    t2=$(ms)
    for i in $(seq 1 1800); do
        [ -n "$(pdfs)" ] && break
        sleep 0.1
    done
    # The file appears whole; the tab is free again once it is there.
    echo "printed $(( $(ms) - t2 ))"
    sleep 1
    kill $pid; wait $pid 2>/dev/null
    exit 0
}
)sh";

// Runs Scenario after kProgramStart on a screen of 1280x1024 in Dir; its output.
inline QString RunProgram(const QTemporaryDir &Dir, const TProgramRun &Run, const char *Scenario,
                          const QStringList &Args, int TimeoutMs)
{
    const QByteArray script = QByteArray(kProgramStart) + Scenario;
    return RunOnVirtualDisplay(
        Dir.path(), QStringLiteral("1280x1024x24"), script.constData(),
        QStringList{executablePath(), Run.Key, Run.Password, Run.Script} + Args, TimeoutMs);
}

} // namespace TestSupport
