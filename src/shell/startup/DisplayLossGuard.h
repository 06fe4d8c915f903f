#pragma once

class TSignalWatcher;

// Qt's X11 platform ends the process with exit(1) when its connection to the display breaks,
// which runs the client libraries' exit handlers while their threads still work (Firebird's
// crashes there) and hides a signal that came with it: a signal to the whole process group
// under xvfb-run ends the display server too. While a guard is installed, a broken display
// ends a run as a stopped run ends instead: the signal's line and 128 + n when one came, one
// line of its own and status 1 otherwise; the server rolls back what the closed sessions had
// not committed.
class TDisplayLossGuard
{
public:
    TDisplayLossGuard(TSignalWatcher &signalWatcher, bool commandLineRun);
    ~TDisplayLossGuard();
    TDisplayLossGuard(const TDisplayLossGuard &) = delete;
    TDisplayLossGuard &operator=(const TDisplayLossGuard &) = delete;
};
