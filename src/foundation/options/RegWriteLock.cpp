#include "RegWriteLock.h"

#include "platform/mutex/NamedMutex.h"

bool RunRegWriteLocked(const std::function<void()> &work)
{
    TNamedMutex mutex(QStringLiteral("KorvaneRegWrite"));
    TNamedMutexLocker lock(mutex, RegWriteTimeoutMs);
    if (lock.Result() == wrError)
        return false;
    work();
    return true;
}
