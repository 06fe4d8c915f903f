#pragma once

#include <functional>

// Runs a call that waits on the network (a login, a commit, a ping) on a short-lived thread of
// its own while the main thread goes on painting and serving its timers and queued calls. User
// input waits until the call is over, so nothing the user does runs in between. An exception of
// the call is thrown again here. Off the main thread, or without an application object, the
// call simply runs in place.
void CallOffMainThread(const std::function<void()> &call);

// True while the main thread waits in CallOffMainThread: a timer's optional network call (the
// keep-alive ping) skips rather than stacking a second wait inside the first.
bool OffMainThreadCallActive();
