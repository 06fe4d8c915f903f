/*
 * Counts lost transactions atomically, so any thread may note or read one.
 */
#include "LostTransactions.h"

#include <atomic>

namespace {

std::atomic<quint64> g_lostTransactions{0};

} // namespace

quint64 LostTransactionCount()
{
    return g_lostTransactions.load();
}

void NoteLostTransaction()
{
    ++g_lostTransactions;
}
