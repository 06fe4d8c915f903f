#pragma once

#include "DbTypes.h"

#include <QString>
#include <QStringList>

// Formats for the text of date and time values (display text of fields and the edit text of
// record edits). Qt format strings (QDate::toString); empty means ISO 8601.
struct TDbFormatSettings
{
    QString DisplayDateFormat;
    QString DisplayTimeFormat;
    QString DisplayDateTimeFormat;
    QString EditDateFormat;
    QString EditTimeFormat;
    QString EditDateTimeFormat;
    // Fractions of a second are shown only as far as they are not zero ("12:00:01.5").
    bool TrimFractionZeros = true;
};

// Everything a connection is opened with.
struct TDbConnectionProperties
{
    QString Protocol; // "postgresql", "odbc_w", "mysql", "firebird", "oracle", "OleDB"
    QString HostName;
    int Port = 0;     // 0: the client library's default
    QString Database; // database name; for "odbc_w" a DSN or a full connect string
    QString User;
    QString Password;
    QString LibraryLocation; // client library file; empty: the protocol's default name
    QStringList Properties;  // driver properties as "name=value" lines
    bool AutoCommit = true;
    bool ReadOnly = false;
    TTransactIsolationLevel TransactIsolationLevel = tiNone;

    // Value of a driver property (name compared ignoring ASCII case), empty when absent.
    QString Property(const QString &name) const;
    void SetProperty(const QString &name, const QString &value);
};
