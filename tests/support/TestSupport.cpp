#include "TestSupport.h"

#include <QCoreApplication>
#include <QHash>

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

} // namespace TestSupport
