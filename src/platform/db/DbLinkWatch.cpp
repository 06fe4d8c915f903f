/*
 * Polls one socket from a thread of its own and breaks the link once a waiting call has gone quiet
 * and the server reports the session idle twice in a row. Each 250 ms tick compares bytes
 * received, the progress count and the call count with the last values kept; a change in any of
 * them starts over. Run holds m_mutex except while it sleeps, so m_stop can be a plain bool.
 */
#include "DbLinkWatch.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>

// The kernel's tcp_info: the C library's lacks the count of bytes received.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
constexpr int kTickMs = 250;
constexpr int kAsked = 0, kWorking = 1, kIdle = 2, kUnknown = 3;
} // namespace

TDbLinkWatch::TDbLinkWatch(int socket, std::function<TServerSays()> ask,
                                 std::function<void()> cut, const std::atomic<quint64> &progress)
    : m_socket(socket), m_ask(std::move(ask)), m_cut(std::move(cut)), m_progress(progress)
{
    // Started in the body, once the members Run reads are set.
    m_thread = std::thread([this] { Run(); });
}

TDbLinkWatch::~TDbLinkWatch()
{
    {
        // Without the lock the notify could fall between the loop's test and its wait, and the
        // join would take up to a tick longer.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

quint64 TDbLinkWatch::Received() const
{
    tcp_info info{};
    socklen_t length = sizeof info;
    // A kernel with a shorter tcp_info reports a smaller length; then only m_progress shows
    // movement.
    if (::getsockopt(m_socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return 0;
    return info.tcpi_bytes_received;
}

bool TDbLinkWatch::BytesOnTheWay() const
{
    int unread = 0, unsent = 0;
    return (::ioctl(m_socket, FIONREAD, &unread) == 0 && unread > 0) ||
           (::ioctl(m_socket, SIOCOUTQ, &unsent) == 0 && unsent > 0);
}

void TDbLinkWatch::Run()
{
    std::unique_lock lock(m_mutex);
    quint64 seen = 0, call = 0;
    QElapsedTimer quiet;
    quiet.start();
    qint64 askAt = kQuietMs, wait = kQuietMs;
    int idleAnswers = 0;
    std::shared_ptr<std::atomic<int>> answer; // of the question on its way
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kTickMs));
        if (m_stop)
            break;
        // Anything read, a new call or a link still moving bytes starts the quiet time again.
        const bool waiting = m_depth.load() != 0;
        const quint64 now = waiting ? Received() + m_progress.load(std::memory_order_relaxed) : 0;
        const quint64 calls = m_calls.load();
        if (!waiting || now != seen || calls != call || BytesOnTheWay()) {
            seen = now;
            call = calls;
            quiet.restart();
            askAt = wait = kQuietMs;
            idleAnswers = 0;
            // A question still on its way keeps its own share of the old answer, so a late reply
            // is written there and ignored.
            answer.reset();
            continue;
        }
        if (quiet.elapsed() < askAt)
            continue;
        if (!answer) {
            // Detached: a server that does not answer holds that thread, never the watch.
            answer = std::make_shared<std::atomic<int>>(kAsked);
            std::thread([answer, ask = m_ask] {
                const TServerSays says = ask();
                answer->store(says == TServerSays::Idle      ? kIdle
                              : says == TServerSays::Working ? kWorking
                                                             : kUnknown);
            }).detach();
            continue;
        }
        const int said = answer->load();
        if (said == kAsked)
            continue;
        answer.reset();
        if (said == kIdle) {
            if (++idleAnswers >= 2) {
                // Runs with m_mutex held: the destructor waits for it, and it must not destroy the
                // watch.
                m_cut();
                m_stop = true; // the session is lost with its link
                break;
            }
            // Idle at 5 s is asked again at about 7 s.
            askAt = quiet.elapsed() + kConfirmMs;
            continue;
        }
        idleAnswers = 0;
        // Pauses grow from 5 s to 10, 20, 40, then 60 s. Unknown comes here too, so it never
        // counts towards a cut.
        wait = std::min<qint64>(wait * 2, kLongestQuietMs);
        askAt = quiet.elapsed() + wait;
    }
}
