#pragma once

// Runs a bash scenario on a virtual display of its own (xvfb-run), with a private runtime
// folder in `Folder`: the scenario gets the real program's path as $1 and `Args` after it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace TestSupport {

inline bool VirtualDisplayMissing()
{
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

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
    const QString script = QString::fromLatin1(kScenarioFunctions) + QString::fromLatin1(Scenario);
    QProcess scenario;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    scenario.setProcessEnvironment(env);
    scenario.setWorkingDirectory(Folder);
    // The first display number xvfb-run tries ("-a" goes on from there) is this test
    // process's own: test processes started together would otherwise all try :99 at once, and
    // the scenario of the one whose server lost the race finds no display.
    static int started = 0;
    const QString firstDisplay = QString::number(
        3200 + int(QCoreApplication::applicationPid() % 300) * 10 + started++ % 10);
    scenario.start(QStringLiteral("xvfb-run"),
                   QStringList{QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay,
                               QStringLiteral("-s"),
                               QStringLiteral("-screen 0 ") + Screen, QStringLiteral("bash"),
                               QStringLiteral("-c"), script, QStringLiteral("scenario"),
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

} // namespace TestSupport
