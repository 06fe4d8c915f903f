#pragma once

// The real program run as a scheduler runs it: "-u:<login> -a:<script> -x", offscreen, in a
// home folder of its own, ending by itself.
#include <QDir>
#include <QElapsedTimer>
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

// A home of its own for the program: settings folders, a private runtime folder (where the
// single-instance socket lives), one locale. Copies started with the same home meet there.
struct THome
{
    QTemporaryDir Dir;
    QProcessEnvironment Env;

    THome()
    {
        QDir().mkpath(Dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(Dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("HOME"), Dir.path());
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir.filePath(QStringLiteral("runtime")));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
        Env.insert(QStringLiteral("XDG_CACHE_HOME"), Dir.filePath(QStringLiteral("cache")));
        Env.remove(QStringLiteral("TAVRIMOOR_SAMPLE_LOGIN"));
        // The expected files hold the numbers and the client libraries' messages of one
        // locale, whatever the caller's.
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        Env.remove(QStringLiteral("LANGUAGE"));
    }
    QString Path() const { return Dir.path(); }
};

inline QString ProgramPath()
{
    return QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor");
}

// Runs the program with `arguments` in `folder` until it ends by itself, at most boundMs.
inline TResult Run(const QProcessEnvironment &env, const QString &folder,
                   const QStringList &arguments, int boundMs = kRunBoundMs)
{
    TResult r;
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.start(ProgramPath(), arguments);
    r.Started = program.waitForStarted(30000);
    if (!r.Started) {
        r.Errors = program.errorString();
        return r;
    }
    r.Ended = program.waitForFinished(boundMs);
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

// Starts the program and waits until its main window has painted; false when it did not.
inline bool StartUntilPainted(QProcess &program, QProcessEnvironment env, const QString &folder,
                              const QStringList &arguments)
{
    env.insert(QStringLiteral("TAVRIMOOR_STARTUP_PROBE"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.start(ProgramPath(), arguments);
    if (!program.waitForStarted(30000))
        return false;
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("tavrimoor-startup: painted") && waited.elapsed() < 60000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        out += program.readAllStandardOutput();
    }
    return out.contains("tavrimoor-startup: painted");
}

inline TResult RunScript(const QString &loginKey, const QString &script)
{
    THome home;
    return Run(home.Env, home.Path(),
               {QStringLiteral("-u:") + loginKey, QStringLiteral("-a:") + script,
                QStringLiteral("-x")});
}

} // namespace ProgramRun
