#pragma once

#include <functional>

// Runs an export's slow part (walking the rows, writing the file) on a thread of its own and
// returns when it is over, throwing its exception again. Meanwhile the main thread serves every
// event, user input included, so the window paints and the Stop command reaches the export;
// the caller keeps what the work reads unchanged until then (a busy tab refuses the commands
// that would change it). Off the main thread, or without an application object, the work runs
// in place.
void RunExportOffMainThread(const std::function<void()> &Work);
