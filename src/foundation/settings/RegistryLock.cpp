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
    QString text;
    if (locker.Obtained())
        reg.ReadText(valueName, text); // a value of another type reads as missing
    return text;
}

void WriteLockedRegString(const QString &keyPath, const QString &valueName, const QString &text)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(keyPath, true))
        return;
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (!locker.Obtained())
        return;
    try {
        reg.WriteString(valueName, text);
    } catch (const ERegistryException &) {
        // Already among the registry warnings; a value that cannot be stored stays as it was.
    }
}

void UpdateLockedRegString(const QString &keyPath, const QString &valueName,
                           const std::function<QString(const QString &)> &change)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(keyPath, true))
        return;
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (!locker.Obtained())
        return;
    try {
        reg.UpdateString(valueName, change);
    } catch (const ERegistryException &) {
        // Already among the registry warnings; the value stays as it was.
    }
}

void RunLockedRegUpdate(const std::function<void()> &proc)
{
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (!locker.Obtained())
        return;
    try {
        proc();
    } catch (const ERegistryException &) {
        // A settings file that cannot be written ends the update, never the program; the
        // registry warnings say why.
    }
}
