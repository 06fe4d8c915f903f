#pragma once

#include "DbColumnDesc.h"

#include <QVariant>

// The value a record edit binds for a column, so that the server stores what the same text
// written in the client's UPDATE would: typed text reaches these rules unread.
namespace DbEditValue {

enum class TServer
{
    Other,
    Sqlite,
    Mysql
};

// A value of the column's type in the edit, as bound for this server: SQLite takes a text in
// a column of other than text affinity as its literal (SqliteLiteral), and the column's
// affinity then does the rest; a MariaDB BIT column takes decimal digits as the number.
QVariant ForColumn(TServer Server, const TDbColumnDesc &Column, const QVariant &Value);

// A text that SQLite reads as a number: the words shown for a real's infinities (`Inf`,
// `-Inf`) as the real; anything else stays the text (numeric literals are read by SQLite
// itself, see IsSqliteNumber).
QVariant SqliteLiteral(const QVariant &Value);

// The text is one numeric literal of SQL with any signs before it, blanks around: decimal
// digits with a point and an exponent, or 0x and hexadecimal digits. Nothing else can be
// written in such a text (no two minus signs together, which would begin a comment), so
// "SELECT " and the text runs nothing but SQLite's reading of that number.
bool IsSqliteNumber(const QString &Text);

// A key value as the fetch holds it (an integer, a real or a blob among texts is held as its
// text: "4", "2.5", "X'41'") turned back into the SQLite storage class its row holds it in
// ('i', 'r', 't', 'b'), with the name typeof() gives that class. Invalid when the value is no
// value of that class.
struct TSqliteKey
{
    QVariant Value;
    const char *TypeOf = nullptr;
};
TSqliteKey SqliteKeyInClass(char Class, const QVariant &Value);

} // namespace DbEditValue
