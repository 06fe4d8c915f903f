#include "RegistryLock.h"

#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"

TNamedMutex &MRURegWriteLock()
{
    static TNamedMutex lock(QStringLiteral("KorvaneMRURegWrite"));
    return lock;
}

QString ReadLockedRegString(const QString &keyPath, const QString &valueName)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(keyPath))
        return QString();
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (!locker.Obtained())
        return QString();
    return reg.ReadString(valueName);
}

void WriteLockedRegString(const QString &keyPath, const QString &valueName, const QString &text)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(keyPath, true))
        return;
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (locker.Obtained())
        reg.WriteString(valueName, text);
}

void RunLockedRegUpdate(const std::function<void()> &proc)
{
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (locker.Obtained())
        proc();
}
