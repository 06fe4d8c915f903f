#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Root of the program's own exceptions. Errors are exceptions with fixed English messages;
// the message is kept as QString and offered to std::exception as UTF-8.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Declares a subclass that only names a kind of error, e.g. TAVRIMOOR_EXCEPTION(EConvertError).
#define TAVRIMOOR_EXCEPTION(Name, Base)                                                       \
    class Name : public Base                                                                  \
    {                                                                                         \
    public:                                                                                   \
        using Base::Base;                                                                     \
    }

TAVRIMOOR_EXCEPTION(EConvertError, Exception);
TAVRIMOOR_EXCEPTION(ERegistryException, Exception);
TAVRIMOOR_EXCEPTION(EInOutError, Exception);
// A position or index outside the list or range it names.
TAVRIMOOR_EXCEPTION(EArgumentOutOfRange, Exception);
