/*
 * Helpers that let a test run part of itself in a second process, switch the C locale for a scope,
 * or act on a modal dialog. A child is this same executable started with a name argument: its
 * entry must be registered before runChild looks it up, and runChildOnSmallScreen builds that
 * command line and collects the output.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QHash>

#include <clocale>

namespace TestSupport {

static QHash<QString, ChildMain> &children()
{
    // Created on first use, so registrations made during static initialisation work in whatever
    // order the source files are initialised.
    static QHash<QString, ChildMain> table;
    return table;
}

bool registerChild(const QString &name, ChildMain main)
{
    // A second registration under the same name replaces the first. The constant result lets a
    // static variable's initialiser make the call.
    children().insert(name, std::move(main));
    return true;
}

int runChild(const QString &name, const QStringList &args)
{
    auto it = children().constFind(name);
    if (it == children().constEnd())
        return 127;
    return (*it)(args);
}

QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}

QString runChildOnSmallScreen(const QString &name, int &ExitCode, int TimeoutMs)
{
    // Stays -1 when the screen file cannot be written or the child does not start or finish in
    // time.
    ExitCode = -1;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("the screen file cannot be written");
    f.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640, "height": 480,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path()); // an earlier test may have removed the current one
    child.start(executablePath(), {QStringLiteral("--tavrimoor-child=") + name});
    if (!child.waitForFinished(TimeoutMs)) {
        child.kill();
        child.waitForFinished();
    } else {
        ExitCode = child.exitCode();
    }
    return QString::fromUtf8(child.readAllStandardOutput()) +
           QString::fromUtf8(child.readAllStandardError());
}

QString serverText(const char *variable)
{
    return qEnvironmentVariable(variable);
}

ScopedCLocale::ScopedCLocale(const char *name)
{
    // Copied before the next call, since setlocale may overwrite the string it returned. An
    // unknown name leaves the locale as it was and m_active false.
    if (const char *current = std::setlocale(LC_ALL, nullptr))
        m_saved = current;
    m_active = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedCLocale::~ScopedCLocale()
{
    if (!m_saved.empty())
        std::setlocale(LC_ALL, m_saved.c_str());
}

void WhenModalOpens(std::function<void(QWidget *)> act)
{
    // Polling works inside the dialog's own event loop, so this is called before the dialog
    // blocks. The timer stops before act, which therefore runs once even if it spins an event loop
    // itself.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace TestSupport
