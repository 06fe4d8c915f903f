#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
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
    enum TExchangeResult
    {
        erAnswered, // the running copy took the request and answered (reply set)
        erNotTaken, // not taken within the time limit, refused or unreachable: nothing acts
        erLost      // taken, then the connection ended without an answer
    };

    // The later copy's side of the exchange (InstanceMessage.h): sends the request, waits up
    // to takenTimeoutMs in all for Taken, confirms and then waits for the answer without a
    // time limit while the running copy keeps the connection.
    TExchangeResult HandOver(const QByteArray &request, int takenTimeoutMs, char &reply);
    void Close();

private:
    bool SendAll(const QByteArray &bytes, const QDeadlineTimer &deadline);
    std::optional<char> ReceiveByte(const QDeadlineTimer &deadline);

    int FFd = -1;
};

// Creates a listening local socket at path (mode 0600), for the running copy's server to take
// over; -1 with *error set on failure. An existing file at path makes it fail.
int ListenOnLocalSocket(const QString &path, QString *error = nullptr);
