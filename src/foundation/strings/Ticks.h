#pragma once

#include <QtGlobal>

// A monotonic millisecond tick counter (since an arbitrary start; never goes back).
quint64 GetTickCount64();
// The same counter on 32 bits: wraps around after about 49.7 days.
quint32 GetTickCount();
// Milliseconds from OldTick to NewTick on the 32-bit counter, a wrap-around included.
constexpr quint32 GetTickDiff(quint32 OldTick, quint32 NewTick)
{
    return NewTick - OldTick;
}
