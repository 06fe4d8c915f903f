#pragma once

#include <QString>

class TDbDataSet;
class TDbOperationLock;

// The session's turn for one record edit of the main thread: the connection's lock, taken only
// when it is free at once and no tab is running a script. The main thread never waits for
// another tab's run: it would freeze the window until that run ended, and the run's Stop could
// not be reached. The lock is recursive, so the driver layer takes it again inside; holding it
// keeps a run from starting between the edit's write and its read-back.
class TSessionTurn
{
public:
    // A data set that does not write through a connection is always given its turn.
    TSessionTurn(TDbDataSet *DataSet, bool AnyTabRunning);
    ~TSessionTurn();
    TSessionTurn(const TSessionTurn &) = delete;
    TSessionTurn &operator=(const TSessionTurn &) = delete;

    bool Held() const { return FRefusal.isEmpty(); }
    // Why the turn was not given, as told to the user; empty when it was.
    const QString &Refusal() const { return FRefusal; }

private:
    TDbOperationLock *FLock = nullptr; // held until destruction when set
    QString FRefusal;
};
