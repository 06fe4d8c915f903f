/*
 * Keeps the session's rules packed in one atomic value, so a reader on another thread gets a whole
 * set, not a mixture.
 */
#include "SqlLiteralRules.h"

#include <atomic>

namespace {

std::atomic<quint32> g_sessionRules{TSqlLiteralRules::Default().Bits()};

} // namespace

TSqlLiteralRules SessionLiteralRules()
{
    return TSqlLiteralRules::FromBits(g_sessionRules.load(std::memory_order_relaxed));
}

void SetSessionLiteralRules(const TSqlLiteralRules &Rules)
{
    g_sessionRules.store(Rules.Bits(), std::memory_order_relaxed);
}
