#pragma once

#include <functional>

// Runs a call that waits on the network (a login, a commit, a ping) on a short-lived thread of
// its own while the main thread goes on painting and serving its timers and queued calls. User
// input waits until the call is over, so nothing the user does runs in between. An exception of
// the call is thrown again here. Off the main thread, or without an application object, the
// call simply runs in place.
void CallOffMainThread(const std::function<void()> &call);

// The same for long work the user may stop (an export walking its rows): user input is served
// meanwhile too, so the window answers and the Stop command reaches the work. The caller keeps
// what the work reads unchanged until it is over (a busy tab refuses what would change it).
void RunOffMainThreadServingInput(const std::function<void()> &work);

// True where CallOffMainThread hands its call to another thread (on the main thread of an
// application), false where it runs the call in place.
bool CallGoesOffMainThread();

// True while the main thread waits in CallOffMainThread: a timer's optional network call (the
// keep-alive ping) skips rather than stacking a second wait inside the first.
bool OffMainThreadCallActive();
