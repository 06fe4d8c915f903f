#include "platform/registry/RegistryHive.h"
#include "platform/ProgramLog.h"

#include <QMutex>
#include <QtGlobal>

#include <utility>

namespace {
QMutex g_warningsMutex;
QStringList g_warnings;
} // namespace

void AddRegistryWarning(const QString &text)
{
    qCWarning(lcProgram, "%s", qUtf8Printable(text));
    QMutexLocker locker(&g_warningsMutex);
    g_warnings << text;
}

QStringList RegistryWarnings()
{
    QMutexLocker locker(&g_warningsMutex);
    return g_warnings;
}

void ClearRegistryWarnings()
{
    QMutexLocker locker(&g_warningsMutex);
    g_warnings.clear();
}

QStringList TakeRegistryWarnings()
{
    QMutexLocker locker(&g_warningsMutex);
    return std::exchange(g_warnings, {});
}
