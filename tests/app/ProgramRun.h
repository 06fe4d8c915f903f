#pragma once

// The real program run as a scheduler runs it: "-u:<login> -a:<script> -x", offscreen, in a
// home folder of its own, ending by itself.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ProgramRun {

// One whole program run on a loaded machine, sanitizers included: a generous bound.
constexpr int kRunBoundMs = 240000;

struct TResult
{
    bool Started = false;
    bool Ended = false; // by itself, within the bound
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Output; // stdout
    QString Errors; // stderr
};

inline TResult RunScript(const QString &loginKey, const QString &script)
{
    TResult r;
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("TAVRIMOOR_SAMPLE_LOGIN"));
    // The expected files hold the numbers and the client libraries' messages of one locale,
    // whatever the caller's.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(
        QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"),
        {QStringLiteral("-u:") + loginKey, QStringLiteral("-a:") + script, QStringLiteral("-x")});
    r.Started = program.waitForStarted(30000);
    if (!r.Started) {
        r.Errors = program.errorString();
        return r;
    }
    r.Ended = program.waitForFinished(kRunBoundMs);
    if (!r.Ended) {
        program.kill();
        program.waitForFinished(30000);
    }
    r.Status = program.exitStatus();
    r.ExitCode = program.exitCode();
    r.Output = QString::fromUtf8(program.readAllStandardOutput());
    r.Errors = QString::fromUtf8(program.readAllStandardError());
    return r;
}

} // namespace ProgramRun
