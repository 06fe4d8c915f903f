#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The later copy's side of the hand-over: a plain local socket, usable before the application
// object exists (no event loop, no Qt networking).
class TInstanceClient
{
public:
    enum TConnectResult
    {
        crConnected,
        crNoServer, // no socket file
        crRefused,  // a socket file nobody listens on: left behind by a copy that died
        crFailed    // anything else (busy, no permission): do not touch the file
    };

    TInstanceClient() = default;
    ~TInstanceClient();
    TInstanceClient(const TInstanceClient &) = delete;
    TInstanceClient &operator=(const TInstanceClient &) = delete;

    TConnectResult Connect(const QString &path);
    // Sends the request and waits up to timeoutMs in all for the one-byte answer; empty when
    // the running copy does not answer in time, closes the connection or cannot be written to.
    std::optional<char> Exchange(const QByteArray &request, int timeoutMs);
    void Close();

private:
    int FFd = -1;
};

// Creates a listening local socket at path (mode 0600), for the running copy's server to take
// over; -1 with *error set on failure. An existing file at path makes it fail.
int ListenOnLocalSocket(const QString &path, QString *error = nullptr);
