#pragma once

#include <QString>

class QThread;

// A process that cannot get the memory or a thread it needs ends at once with a line on
// stderr and status 1: a thread that never started leaves its waiters waiting for ever, and an
// exception nobody catches would abort.
namespace ResourceShortage {

// From now on an exception that escapes (std::bad_alloc, a thread that std::thread could not
// start) ends the process that way instead of aborting.
void EndOnUncaughtShortage();

// Under an address-space limit (ulimit -v), which counts what is reserved as well as what is
// used: one malloc arena per thread (64 MB reserved each) and the default 8 MB thread stacks
// would leave too little for the settings file. Before any thread is started.
void FitAddressSpaceLimit();

// Writes "tavrimoor: <what>" to stderr and ends with status 1.
[[noreturn]] void End(const QString &what);

// Starts thread; ends the process when it could not be started.
void StartOrEnd(QThread &thread);

// Starts the threads of Qt's global pool, which draws large areas in parts and waits for
// them, and keeps them for the process's life, so that no drawing later waits on a thread
// that could not be made. Ends the process when they cannot all be started.
void KeepDrawingThreads();

} // namespace ResourceShortage
