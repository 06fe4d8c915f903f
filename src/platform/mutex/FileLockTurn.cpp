#include "FileLockTurn.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Bytes 0 to 7 of a lock file may hold its owner's own data (the registry's write counter).
constexpr off_t kTicketOffset = 8;
constexpr off_t kTicketSize = 8;
// One byte per ticket, far beyond any data; the locks need no data behind them.
constexpr off_t kSlotBase = off_t(1) << 40;
constexpr quint64 kSlotMask = (quint64(1) << 40) - 1;

enum class RangeResult
{
    Obtained,
    Busy,
    Unusable
};

RangeResult rangeLock(int fd, short type, off_t start, off_t length, bool wait)
{
    struct flock request = {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0)
            return RangeResult::Obtained;
        if (errno == EINTR)
            continue;
        if (!wait && (errno == EAGAIN || errno == EACCES))
            return RangeResult::Busy;
        return RangeResult::Unusable;
    }
}

void rangeUnlock(int fd, off_t start, off_t length)
{
    rangeLock(fd, F_UNLCK, start, length, false);
}

off_t slotOffset(quint64 ticket)
{
    return kSlotBase + off_t(ticket & kSlotMask);
}

// One waiter's way through the queue, shared by the caller and its helper thread.
class Turn
{
public:
    enum Stage
    {
        Join,        // draw a ticket and hold its slot
        Predecessor, // wait until the waiter before has its lock (or has gone)
        Lock,        // take the flock itself
        Done,
        Failed
    };

    // Runs the stages from where they stand. Without block it returns the first stage that
    // would have to wait. A queue that cannot be used leads straight to the flock.
    Stage Advance(int fd, bool block)
    {
        for (;;) {
            if (m_abandoned && m_stage != Done && m_stage != Failed) {
                Leave(fd);
                m_stage = Failed;
            }
            switch (m_stage) {
            case Join: {
                const RangeResult guard = rangeLock(fd, F_WRLCK, kTicketOffset, kTicketSize, block);
                if (guard == RangeResult::Busy)
                    return m_stage;
                if (guard == RangeResult::Unusable) {
                    m_stage = Lock;
                    break;
                }
                quint64 ticket = 0;
                if (::pread(fd, &ticket, sizeof ticket, kTicketOffset) != ssize_t(sizeof ticket))
                    ticket = 0;
                const quint64 next = ticket + 1;
                const bool drawn =
                    ::pwrite(fd, &next, sizeof next, kTicketOffset) == ssize_t(sizeof next);
                const bool held = drawn && rangeLock(fd, F_WRLCK, slotOffset(ticket), 1, false) ==
                                               RangeResult::Obtained;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_ticket = ticket;
                    m_slotHeld = held;
                }
                rangeUnlock(fd, kTicketOffset, kTicketSize);
                m_stage = held && ticket > 0 ? Predecessor : Lock;
                break;
            }
            case Predecessor: {
                const off_t before = slotOffset(m_ticket - 1);
                const RangeResult turn = rangeLock(fd, F_WRLCK, before, 1, block);
                if (turn == RangeResult::Busy)
                    return m_stage;
                if (turn == RangeResult::Obtained)
                    rangeUnlock(fd, before, 1);
                m_stage = Lock;
                break;
            }
            case Lock:
                if (::flock(fd, LOCK_EX | (block ? 0 : LOCK_NB)) == 0) {
                    m_stage = Done;
                    Leave(fd); // the next waiter now waits for this flock
                    return m_stage;
                }
                if (errno == EINTR)
                    break;
                if (!block && errno == EWOULDBLOCK)
                    return m_stage;
                Leave(fd);
                m_stage = Failed;
                return m_stage;
            case Done:
            case Failed:
                return m_stage;
            }
        }
    }

    // Gives up the place in the queue: the waiter after this one stops waiting for it.
    void Leave(int fd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_slotHeld)
            rangeUnlock(fd, slotOffset(m_ticket), 1);
        m_slotHeld = false;
    }

    void Abandon() { m_abandoned = true; }
    bool Abandoned() const { return m_abandoned; }

private:
    std::mutex m_mutex; // the slot may be left from the caller while the helper advances
    Stage m_stage = Join;
    quint64 m_ticket = 0;
    bool m_slotHeld = false;
    std::atomic<bool> m_abandoned{false};
};

struct Waiter
{
    Turn turn;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Turn::Stage result = Turn::Failed;
};

} // namespace

bool LockFileInTurn(int fd, QDeadlineTimer deadline)
{
    auto waiter = std::make_shared<Waiter>();
    // No thread while nobody is in the way.
    const Turn::Stage stage = waiter->turn.Advance(fd, false);
    if (stage == Turn::Done || stage == Turn::Failed)
        return stage == Turn::Done;
    if (deadline.hasExpired()) {
        waiter->turn.Leave(fd);
        return false;
    }

    // The helper works on its own descriptor of the same open file, so that the caller may
    // close fd once it gives up; locks belong to the open file, not to the descriptor.
    const int helperFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (helperFd < 0) {
        waiter->turn.Leave(fd);
        return false;
    }
    try {
        std::thread([waiter, helperFd] {
            const Turn::Stage reached = waiter->turn.Advance(helperFd, true);
            {
                std::lock_guard<std::mutex> lock(waiter->mutex);
                if (waiter->turn.Abandoned()) {
                    if (reached == Turn::Done)
                        ::flock(helperFd, LOCK_UN);
                } else {
                    waiter->result = reached;
                    waiter->done = true;
                }
            }
            waiter->finished.notify_all();
            ::close(helperFd);
        }).detach();
    } catch (const std::system_error &) {
        ::close(helperFd);
        waiter->turn.Leave(fd);
        return false;
    }

    std::unique_lock<std::mutex> lock(waiter->mutex);
    const auto isDone = [&waiter] { return waiter->done; };
    if (deadline.isForever())
        waiter->finished.wait(lock, isDone);
    else
        waiter->finished.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), isDone);
    if (waiter->done)
        return waiter->result == Turn::Done;
    waiter->turn.Abandon();
    lock.unlock();
    waiter->turn.Leave(fd);
    return false;
}
