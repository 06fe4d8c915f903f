#pragma once

#include "DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// A result column as the backend describes it.
struct TDbColumnDesc
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters for text, bytes for binary, 0 when unbounded
    int Precision = 0; // digits of numbers
    int Scale = 0;     // digits after the point
    bool Nullable = true;
    bool ReadOnly = false;
    // A driver that rewrites this column's values before the program sees them (psqlODBC
    // drops a date's era and a time stamp's zone offset): a value read names no row for sure.
    bool InexactKey = false;
    // Texts a driver writes in place of values it cannot give (psqlODBC's infinity as
    // "9999-12-31 23:59:59"): a key read as one of them may be another row's.
    QStringList StandInKeys;
    QString TypeName; // the database's own type name
    // SQLite: a table column declared without a type, which keeps the storage class a value
    // is written with (a number typed as text would stay text).
    bool AnyClass = false;
    // A date or time stamp column of a session that writes them in another style than ISO
    // (PostgreSQL's DateStyle "SQL, DMY"), and that session's time zone: DbDateStyleText reads
    // its texts back. Empty for ISO. MariaDB's TIMESTAMP columns note the zone their values
    // are shown in without a style (TMysqlSession::ResultTimeZone).
    QString DateStyle;
    QString TimeZone;
    // The same style for a column of another type whose text may hold dates written in it (an
    // array or a range of dates, a row, a type of the database's own). Empty for ISO.
    QString InnerDateStyle;
    // Where the column comes from, when the backend knows (used to write record edits back).
    QString BaseCatalog;
    QString BaseSchema;
    QString BaseTable;
    QString BaseColumn;
};

// A parameter value handed to the backend, in placeholder order.
struct TDbBoundValue
{
    TParamType Direction = ptInput;
    TFieldType DataType = ftUnknown; // ftUnknown: let the server infer it
    QVariant Value;                  // null or invalid: SQL NULL
    QString Name;
};
