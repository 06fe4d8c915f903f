#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QHash>

#include <clocale>

namespace TestSupport {

static QHash<QString, ChildMain> &children()
{
    static QHash<QString, ChildMain> table;
    return table;
}

bool registerChild(const QString &name, ChildMain main)
{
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

QString serverText(const char *variable)
{
    return qEnvironmentVariable(variable);
}

ScopedCLocale::ScopedCLocale(const char *name)
{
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
