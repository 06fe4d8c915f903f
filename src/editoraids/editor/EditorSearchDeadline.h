#pragma once

#include <QtGlobal>

#include <functional>

// A time limit for searches that run on the main thread (bracket matching), so that no search
// in a long script freezes the window. The searches look at it before each line they read.
class TEditorSearchDeadline
{
public:
    // Milliseconds from any fixed start; steady.
    using Clock = std::function<qint64()>;

    explicit TEditorSearchDeadline(int limitMs = 100);

    // Looks at the clock: true once more than the limit has passed since construction, and
    // from then on.
    bool Expired();
    bool HasExpired() const { return m_expired; } // without looking at the clock

    // Replaces the clock of the deadlines created afterwards (tests); an empty one restores
    // the steady clock.
    static void SetClock(Clock clock);

private:
    Clock m_clock;
    qint64 m_start = 0;
    int m_limit = 0;
    bool m_expired = false;
};
