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

// A text as SQLite reads the same text written unquoted in SQL: an integer (decimal or
// 0x hexadecimal, blanks around it skipped, a sign applied), a real for any other number (one
// past 64 bits, or past a double's range as infinity; so are `Inf` and `-Inf`, the words
// shown for the infinities); anything else stays the text.
QVariant SqliteLiteral(const QVariant &Value);

} // namespace DbEditValue
