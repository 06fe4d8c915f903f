#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches a session's link while a call waits on it. The client library reads an answer without
// a time limit, so a stream that lost step (a length garbled on the way) waits for ever for bytes
// the server never sends; a read limit would cut long statements too. Instead, a link that has
// brought nothing for a while, with nothing unread and nothing unsent on it, has the server asked
// on a connection of its own what the session does. A session the server holds idle (twice, a
// little apart) or no longer holds is one whose answer has all been sent: its link is cut, so
// that the call returns. A server that works on it (a long statement, a slow row stream, a lock
// wait) is left alone, and so is a link whose server cannot be asked at all: the keepalive
// limits take that one.
class TDbLinkWatch
{
public:
    enum class TServerSays { Working, Idle, Unknown };
    // ask: may wait on the network; it runs on a thread of its own and may outlive the watch.
    // cut: breaks the link, from the watch's thread. progress: a count the session raises as it
    // reads rows, beside the bytes the socket received.
    TDbLinkWatch(int socket, std::function<TServerSays()> ask, std::function<void()> cut,
                    const std::atomic<quint64> &progress);
    ~TDbLinkWatch();
    TDbLinkWatch(const TDbLinkWatch &) = delete;
    TDbLinkWatch &operator=(const TDbLinkWatch &) = delete;

    // Held (by the session's thread) while a call waits on the link; nests.
    class TWaiting
    {
    public:
        explicit TWaiting(TDbLinkWatch *watch) : m_watch(watch)
        {
            if (m_watch && m_watch->m_depth.fetch_add(1) == 0)
                m_watch->m_calls.fetch_add(1);
        }
        ~TWaiting()
        {
            if (m_watch)
                m_watch->m_depth.fetch_sub(1);
        }
        TWaiting(const TWaiting &) = delete;
        TWaiting &operator=(const TWaiting &) = delete;

    private:
        TDbLinkWatch *m_watch;
    };

    // How long the link stays quiet before the server is asked, and the wait before an idle
    // answer is asked again to be sure.
    static constexpr int kQuietMs = 5000, kConfirmMs = 2000;
    // A working server is asked again less and less often, up to this.
    static constexpr int kLongestQuietMs = 60000;

private:
    void Run();
    // Bytes the socket received so far (0 where the kernel does not count them).
    quint64 Received() const;
    // Bytes wait unread, or sent bytes wait for the peer to take them.
    bool BytesOnTheWay() const;

    const int m_socket;
    const std::function<TServerSays()> m_ask;
    const std::function<void()> m_cut;
    const std::atomic<quint64> &m_progress;
    std::atomic<int> m_depth{0};
    std::atomic<quint64> m_calls{0}; // counts calls, so that two apart are never taken for one
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
