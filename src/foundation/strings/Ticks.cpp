/*
 * Reads the monotonic clock in milliseconds; the 32-bit counter is its truncated value.
 */
#include "Ticks.h"

#include <time.h>

quint64 GetTickCount64()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
}

quint32 GetTickCount()
{
    return quint32(GetTickCount64());
}
