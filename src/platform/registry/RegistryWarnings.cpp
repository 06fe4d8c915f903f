/*
 * Collects warning texts under one mutex until a caller takes them, logs each accepted one and
 * then calls the listener. A plain warning is dropped once its text has been told; a failure is
 * dropped only while the same text still waits in the list.
 */
#include "platform/registry/RegistryHive.h"
#include "platform/ProgramLog.h"

#include <QMutex>
#include <QSet>
#include <QtGlobal>

#include <utility>

namespace {
QMutex g_warningsMutex;
QStringList g_warnings;
QSet<QString> g_told; // every warning of this process, so that each is told once
std::function<void()> g_listener;
} // namespace

namespace {
void addWarning(const QString &text, bool again)
{
    std::function<void()> listener;
    {
        QMutexLocker locker(&g_warningsMutex);
        if (g_told.contains(text) && (!again || g_warnings.contains(text)))
            return;
        g_told.insert(text);
        g_warnings << text;
        // Copied under the lock but called after it is released, since a listener that takes the
        // warnings locks this same non-recursive mutex.
        listener = g_listener;
    }
    qCWarning(lcProgram, "%s", qUtf8Printable(text));
    if (listener)
        listener();
}
} // namespace

void AddRegistryWarning(const QString &text)
{
    addWarning(text, false);
}

void AddRegistryFailure(const QString &text)
{
    addWarning(text, true);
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
    g_told.clear();
}

QStringList TakeRegistryWarnings()
{
    QMutexLocker locker(&g_warningsMutex);
    // Leaves g_told alone, so a plain warning taken here stays silent until ClearRegistryWarnings.
    return std::exchange(g_warnings, {});
}

void SetRegistryWarningListener(std::function<void()> listener)
{
    QMutexLocker locker(&g_warningsMutex);
    g_listener = std::move(listener);
}
