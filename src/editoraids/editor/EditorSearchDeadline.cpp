/*
 * Measures elapsed milliseconds against a limit; each deadline copies its clock at construction,
 * so a later replacement leaves it untouched.
 */
#include "EditorSearchDeadline.h"

#include <chrono>

namespace {

TEditorSearchDeadline::Clock &replacedClock()
{
    static TEditorSearchDeadline::Clock clock;
    return clock;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TEditorSearchDeadline::TEditorSearchDeadline(int limitMs)
    : m_clock(replacedClock() ? replacedClock() : Clock(steadyMs)), m_limit(limitMs)
{
    m_start = m_clock();
}

bool TEditorSearchDeadline::Expired()
{
    // Strictly greater: with a limit of 100, exactly 100 ms has not expired yet, 101 has.
    if (!m_expired && m_clock() - m_start > m_limit)
        m_expired = true;
    return m_expired;
}

void TEditorSearchDeadline::SetClock(Clock clock)
{
    replacedClock() = std::move(clock);
}
