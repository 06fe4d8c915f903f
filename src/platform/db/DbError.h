#pragma once

#include "platform/Exception.h"

// Error of the database layer: the server's (or the client library's) message with the
// SQLSTATE when the server gave one and the native error code.
class EDbError : public Exception
{
public:
    explicit EDbError(QString message, QString sqlState = QString(), int nativeCode = 0)
        : Exception(std::move(message)), m_sqlState(std::move(sqlState)), m_nativeCode(nativeCode)
    {}

    // Five-character SQLSTATE ("42P01", "08S01"), empty when unknown.
    const QString &SqlState() const noexcept { return m_sqlState; }
    int NativeCode() const noexcept { return m_nativeCode; }
    // Text for short error displays: the SQLSTATE, else the native code, else empty.
    QString StatusCode() const
    {
        return !m_sqlState.isEmpty() ? m_sqlState
                                     : (m_nativeCode ? QString::number(m_nativeCode) : QString());
    }

private:
    QString m_sqlState;
    int m_nativeCode;
};

// The session to the server is gone (closed by the server, network failure); the connection
// reports itself closed and can be reconnected.
TAVRIMOOR_EXCEPTION(EDbConnectionLost, EDbError);
// The client library of a protocol could not be loaded; the message names the file and why.
TAVRIMOOR_EXCEPTION(EDbDriverLoadError, EDbError);
// The protocol or the backend does not offer the requested operation.
TAVRIMOOR_EXCEPTION(EDbNotSupported, EDbError);
// Misuse of the layer: no connection, data set not open, unknown field or parameter name ...
TAVRIMOOR_EXCEPTION(EDbUsageError, EDbError);
