#pragma once

// Runs a bash scenario on a virtual display of its own (Xvfb), with a private runtime
// folder in `Folder`: the scenario gets the real program's path as $1 and `Args` after it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

inline bool VirtualDisplayMissing()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// kill, shadowed: a process is signalled only while it is still this shell's own child. The
// number of one that has ended is soon handed to a process started anew, such as another
// test's display server (the machine may have only 32768 numbers, and many tests run at once).
inline const char *const kOwnChildrenOnlyKill = R"sh(
kill() {
    local a s state ppid args=() asked=0
    for a; do
        case $a in
        -*) args+=("$a") ;;
        *)  asked=1
            s=$(cat "/proc/$a/stat" 2>/dev/null) || continue
            read -r state ppid _ <<<"${s##*) }"
            [ "$ppid" = "$$" ] && args+=("$a") ;;
        esac
    done
    [ $asked = 1 ] && [ "${#args[@]}" -gt 0 ] && [ "${args[-1]#-}" = "${args[-1]}" ] || return 1
    builtin kill "${args[@]}"
}
)sh";

// Shell functions every scenario may call.
// await_window <xdotool search options>: the first window found, waited for up to a minute;
// empty when none came.
inline const char *const kScenarioFunctions = R"sh(
await_window() {
    local w= i
    for i in $(seq 1 300); do
        w=$(xdotool search "$@" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.2
    done
    echo "$w"
}
)sh";

// The scenario's standard output; a scenario that fails or does not end within `TimeoutMs`
// fails the test.
inline QString RunOnVirtualDisplay(const QString &Folder, const QString &Screen,
                                   const char *Scenario, const QStringList &Args,
                                   int TimeoutMs = 240000)
{
    const QString runtime = QDir(Folder).filePath(QStringLiteral("runtime"));
    EXPECT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString script = QString::fromLatin1(kOwnChildrenOnlyKill) +
                           QString::fromLatin1(kScenarioFunctions) + QString::fromLatin1(Scenario);
    QProcess scenario;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    scenario.setProcessEnvironment(env);
    scenario.setWorkingDirectory(Folder);
    // Each display server is started on a number of its own with its lock file (/tmp/.X<n>-lock),
    // as xvfb-run starts them: a number whose lock another server holds is refused, and the
    // next one tried. ("-displayfd" takes no lock: a server picking the number another was just
    // leaving had its socket file unlinked by the one that left, and no program could reach it.)
    // Xvfb tells its parent it is ready with SIGUSR1 when it inherits the signal ignored.
    const QString launcher = QString::fromLatin1(kOwnChildrenOnlyKill) + QStringLiteral(R"sh(
screen=$1; shift
xvfblog=$(mktemp)
ready=0
trap 'ready=1' USR1
display=$((100 + $$ % 100))
for try in $(seq 1 100); do
    ready=0
    # -noreset: by default the server starts over when its last client leaves, and a program
    # started just then (the next one a scenario starts) cannot connect to it.
    (trap '' USR1; exec Xvfb :$display -nolisten tcp -noreset -screen 0 "$screen" 2>"$xvfblog") &
    xvfb=$!
    for i in $(seq 1 300); do
        [ $ready = 1 ] && break
        kill -0 $xvfb 2>/dev/null || break
        sleep 0.1
    done
    [ $ready = 1 ] && kill -0 $xvfb 2>/dev/null && break
    kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
    xvfb=; display=$((display + 1))
done
if [ -z "$xvfb" ]; then
    echo "Xvfb did not start" >&2; cat "$xvfblog" >&2; exit 1
fi
export DISPLAY=:$display
script=$1; shift
bash -c "$script" "$@"
rc=$?
# A scenario that failed says whether its display server was still there, and what it said.
if [ $rc != 0 ]; then
    kill -0 $xvfb 2>/dev/null || echo "the display server :$display had ended" >&2
    cat "$xvfblog" >&2
fi
kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
rm -f "$xvfblog"
exit $rc
)sh");
    scenario.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), launcher, QStringLiteral("launcher"), Screen,
                               script, QStringLiteral("scenario"),
                               QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor")} +
                       Args);
    EXPECT_TRUE(scenario.waitForStarted(30000));
    if (!scenario.waitForFinished(TimeoutMs)) {
        scenario.kill();
        scenario.waitForFinished();
        ADD_FAILURE() << "the scenario did not end";
    }
    const QString out = QString::fromUtf8(scenario.readAllStandardOutput());
    if (scenario.exitCode() != 0)
        ADD_FAILURE() << out.toStdString()
                      << QString::fromUtf8(scenario.readAllStandardError()).toStdString();
    return out;
}

// A file's bytes as hex text, so that a failure shows them readably.
inline std::string FileHex(const QString &Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing " + Path.toStdString();
    return f.readAll().toHex(' ').toStdString();
}

} // namespace TestSupport
