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

namespace {

// Runs write on the key (created) while holding the lock; skipped when the key cannot be opened
// or the lock was not obtained.
void writeLocked(const QString &keyPath, const std::function<void(TRegistry &)> &write)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(keyPath, true))
        return;
    TNamedMutexLocker locker(MRURegWriteLock(), MRURegWriteTimeoutMs);
    if (!locker.Obtained())
        return;
    try {
        write(reg);
    } catch (const ERegistryException &) {
        // Already among the registry warnings; a value that cannot be stored stays as it was.
    }
}

} // namespace

void WriteLockedRegString(const QString &keyPath, const QString &valueName, const QString &text)
{
    writeLocked(keyPath, [&](TRegistry &reg) { reg.WriteString(valueName, text); });
}

void UpdateLockedRegString(const QString &keyPath, const QString &valueName,
                           const std::function<QString(const QString &)> &change)
{
    writeLocked(keyPath, [&](TRegistry &reg) { reg.UpdateString(valueName, change); });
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
