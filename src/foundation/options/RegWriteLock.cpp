#include "RegWriteLock.h"

#include "platform/Exception.h"
#include "platform/mutex/NamedMutex.h"

bool RunRegWriteLocked(const std::function<void()> &work)
{
    TNamedMutex mutex(QStringLiteral("KorvaneRegWrite"));
    TNamedMutexLocker lock(mutex, RegWriteTimeoutMs);
    if (lock.Result() == wrError)
        return false;
    try {
        work();
    } catch (const ERegistryException &) {
        // A settings file that cannot be written ends the work, never the program; the
        // registry warnings say why.
    }
    return true;
}
