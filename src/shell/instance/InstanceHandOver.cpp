#include "InstanceHandOver.h"

#include "platform/ApplicationExceptions.h"

namespace {

TInstanceTriggerProc &triggerProc()
{
    static TInstanceTriggerProc proc;
    return proc;
}

} // namespace

void SetInstanceTriggerProc(TInstanceTriggerProc proc)
{
    triggerProc() = std::move(proc);
}

bool InstanceTriggerProcSet()
{
    return bool(triggerProc());
}

bool CallInstanceTriggerProc(const TInstanceHandOver &handOver,
                             const TInstanceSenderPresent &senderPresent)
{
    // A copy: the procedure may replace itself (the main window closing inside it).
    const TInstanceTriggerProc proc = triggerProc();
    if (!proc)
        return false;
    bool handled = false;
    GuardedCall([&] { handled = proc(handOver, senderPresent); });
    return handled;
}
