#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

// What a later copy of the program hands to the running one: its arguments (without the
// program) and the folder it was started in. File arguments and the "-a" script arrive
// already absolute, made so against the sender's folder.
struct TInstanceHandOver
{
    QString WorkingFolder;
    QStringList Arguments;

    bool operator==(const TInstanceHandOver &) const = default;
};
Q_DECLARE_METATYPE(TInstanceHandOver)

// The running copy's hand-over procedure. It runs on the main thread, outside any socket
// signal, while the sender waits for its answer; it returns true when it opened something:
// the sender then ends. False lets the sender start as a copy of its own. senderPresent tells
// whether the sender still waits: once it has gone (killed, or ended) nothing more is opened
// or run for it, since it may be acting on the arguments itself.
//
// The main window sets it once it can open files and run scripts in tabs, and clears it
// (SetInstanceTriggerProc({})) before it is destroyed. Until it is set every hand-over is
// answered "not handled", so the later copy starts on its own and no file is lost.
using TInstanceSenderPresent = std::function<bool()>;
using TInstanceTriggerProc =
    std::function<bool(const TInstanceHandOver &, const TInstanceSenderPresent &senderPresent)>;

void SetInstanceTriggerProc(TInstanceTriggerProc proc);
bool InstanceTriggerProcSet();
// Calls the procedure; false when none is set or it throws (the exception goes to the
// application's exception handler).
bool CallInstanceTriggerProc(const TInstanceHandOver &handOver,
                             const TInstanceSenderPresent &senderPresent);
