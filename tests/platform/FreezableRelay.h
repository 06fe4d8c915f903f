#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 in front of a server that can stop relaying, so that to its clients
// the server looks frozen: their connections stay open and nothing more arrives either way (as
// with a server process stopped by SIGSTOP, whose host still answers TCP). With the new
// connections frozen too, a connection made meanwhile is accepted and never served.
class TFreezableRelay
{
public:
    TFreezableRelay(const QString &host, int port) : m_host(host), m_port(port)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_localPort = ntohs(a.sin_port);
        m_accept = std::thread([this] { Accept(); });
    }

    ~TFreezableRelay()
    {
        m_stop = true;
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_fds)
                ::shutdown(fd, SHUT_RDWR);
        }
        if (m_accept.joinable())
            m_accept.join(); // no pumps start after this
        for (std::thread &t : m_threads)
            t.join();
        for (int fd : m_fds)
            ::close(fd);
        ::close(m_listen);
    }

    // 0 when the relay could not listen.
    int Port() const { return m_localPort; }
    // Bytes relayed towards the server so far.
    qint64 BytesToServer() const { return m_toServer; }
    // Connections accepted while the new ones were frozen.
    int HeldConnections() const { return m_held; }
    // Called (on the relay's thread) when a connection is held unserved.
    void OnHeld(std::function<void()> f) { m_onHeld = std::move(f); }

    // Connections open now stop relaying; newConnectionsToo: later ones are held unserved,
    // else they are served (a frozen server process whose listener still works). Without
    // toServerToo only what the server sends is held: it gets the client's requests, its
    // answers are lost on the way (a stalled path back).
    void Freeze(bool newConnectionsToo, bool toServerToo = true)
    {
        m_freezeNew = newConnectionsToo;
        m_freezeToServer = toServerToo;
        ++m_epoch;
        m_frozen = true;
    }
    // New connections are accepted but wait, unserved, until Thaw; then they are served (a
    // server slow to take a login).
    void DelayNewConnections() { m_delayNew = true; }
    // What the server sends reaches the clients at most bytesPerTick every 10 ms (0: at once),
    // as over a slow link or to a busy client.
    void Slow(int bytesPerTick) { m_slow = bytesPerTick; }
    // Down: the server is gone (restarting): open connections are cut, new ones closed at
    // once. Up again: new connections are served.
    void Down(bool down)
    {
        m_down = down;
        if (!down)
            return;
        std::lock_guard lock(m_mutex);
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The first piece a client sends that holds text is held back, and every connection
    // frozen from then on, as if the server froze on receiving it (a COMMIT without an answer).
    void FreezeAtClientText(const QByteArray &text) { m_freezeAt = text; }
    // How many pieces FreezeAtClientText has held back (or HoldAnswerToClientText let through).
    int FrozenAtText() const { return m_frozenAtText; }
    // The first piece a client sends that holds text reaches the server, and every connection
    // is frozen from then on: the server runs the statement, its answer is held back.
    void HoldAnswerToClientText(const QByteArray &text)
    {
        m_freezeAt = text;
        m_passFrozenText = true;
    }
    // What the server sends on each connection from its byte `offset` on is garbled, a stretch
    // of `length` bytes each turned to its complement, as a faulty path would (0: intact).
    void CorruptFromServer(qint64 offset, int length)
    {
        m_corruptAt = offset;
        m_corruptLength = length;
    }
    void Thaw()
    {
        m_frozen = false;
        m_freezeNew = false;
        m_delayNew = false;
    }

private:
    bool Wait(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }

    void Keep(int fd)
    {
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
    }

    void Accept()
    {
        while (Wait(m_listen)) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            Keep(client);
            if (m_down) {
                ::shutdown(client, SHUT_RDWR);
                continue;
            }
            while (m_delayNew && !m_stop)
                ::usleep(10000);
            if (m_frozen && m_freezeNew) {
                ++m_held;
                if (m_onHeld)
                    m_onHeld();
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            Keep(server);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(m_port));
            ::inet_pton(AF_INET, m_host.toLatin1().constData(), &a.sin_addr);
            if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::shutdown(client, SHUT_RDWR);
                continue;
            }
            const int born = m_epoch;
            std::lock_guard lock(m_mutex);
            m_threads.emplace_back([=, this] { Pump(client, server, false, born); });
            m_threads.emplace_back([=, this] { Pump(server, client, true, born); });
        }
    }

    void Pump(int from, int to, bool fromServer, int born)
    {
        char buf[65536];
        qint64 passed = 0; // bytes this pump has relayed
        while (Wait(from)) {
            while (m_frozen && born < m_epoch && (fromServer || m_freezeToServer) && !m_stop)
                ::usleep(10000);
            const ssize_t n = ::read(from, buf, sizeof buf);
            if (n <= 0)
                break;
            if (!fromServer)
                m_toServer += n;
            if (fromServer && m_corruptLength > 0) {
                const qint64 first = std::max(passed, m_corruptAt.load());
                const qint64 last = std::min(passed + n, m_corruptAt + m_corruptLength);
                for (qint64 i = first; i < last; ++i)
                    buf[i - passed] = char(~buf[i - passed]);
            }
            passed += n;
            if (!fromServer && !m_freezeAt.isEmpty() &&
                QByteArray::fromRawData(buf, int(n)).contains(m_freezeAt)) {
                Freeze(true);
                ++m_frozenAtText;
                while (!m_passFrozenText && m_frozen && !m_stop)
                    ::usleep(10000);
            }
            for (ssize_t done = 0; done < n && !m_stop;) {
                const int slow = fromServer ? m_slow.load() : 0;
                const size_t piece = slow > 0 ? std::min(size_t(slow), size_t(n - done))
                                              : size_t(n - done);
                const ssize_t w = ::send(to, buf + done, piece, MSG_NOSIGNAL);
                if (w <= 0)
                    return;
                done += w;
                if (slow > 0)
                    ::usleep(10000);
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    QString m_host;
    int m_port = 0;
    int m_listen = -1;
    int m_localPort = 0;
    std::atomic<bool> m_stop{false}, m_frozen{false}, m_freezeNew{false}, m_delayNew{false},
        m_down{false}, m_freezeToServer{true};
    std::atomic<qint64> m_toServer{0};
    std::atomic<int> m_held{0};
    QByteArray m_freezeAt; // set before any connection
    bool m_passFrozenText = false;
    std::atomic<int> m_frozenAtText{0};
    std::atomic<int> m_epoch{0};
    std::atomic<int> m_slow{0};
    std::atomic<qint64> m_corruptAt{0};
    std::atomic<int> m_corruptLength{0};
    std::function<void()> m_onHeld;
    std::mutex m_mutex;
    std::vector<int> m_fds;
    std::thread m_accept;
    std::vector<std::thread> m_threads;
};
