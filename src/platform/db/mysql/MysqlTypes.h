#pragma once

#include "platform/db/DbCharset.h"
#include "platform/db/DbColumnDesc.h"
#include "platform/db/DbRowStore.h"

#include <mariadb/mysql.h>

#include <QByteArray>
#include <functional>
#include <optional>

// Type mapping between MariaDB/MySQL (result field descriptions, text protocol values, type
// names of information_schema) and the layer's field types.
namespace MysqlTypes {

// Describes a result column.
void Describe(const MYSQL_FIELD &field, TDbColumnDesc &desc);
// Field type of a type name as information_schema gives it (DATA_TYPE "int", COLUMN_TYPE
// "int(10) unsigned").
TFieldType TypeOfName(const QString &dataType, const QString &columnType, int precision = 0,
                      int scale = 0);
// Decodes one value in text form into the store; an unreadable value is stored as null.
void Decode(TDbRowStore &store, int col, TDbStorage storage, TFieldType type, const char *data,
            unsigned long len);
// Decodes a BIT(n) value (big-endian raw bytes) into the store.
void DecodeBits(TDbRowStore &store, int col, TDbStorage storage, const char *data,
                unsigned long len);
// Literal of a text value that no character set of the session can end early. A plain quoted
// literal in the session's set wherever that set holds the text, since the grammar takes only
// such a literal in places (SHOW ... LIKE, INTO OUTFILE, XA): escaped by the set's characters,
// a backslash by the session's sql_mode (BackslashEscapes; unknown: not written so).
// Otherwise hexadecimal with a character set introducer (utf8mb4; where the text keeps bytes
// that are no UTF-8, the session's set, or binary).
QByteArray TextLiteral(const QString &text, const TDbCharset &session,
                       std::optional<bool> BackslashEscapes = std::nullopt);
// SQL literal of a parameter value; a text value's literal comes from text (TextLiteral with
// the session's character set). Null or invalid: NULL. A number that is not finite throws
// EDbUsageError. Decimal text sent as an exact decimal (type ftFMTBcd or ftBCD) is written
// as a number literal, so that the server keeps every digit.
QByteArray Literal(const QVariant &value,
                   const std::function<QByteArray(const QString &)> &text,
                   TFieldType type = ftUnknown);

} // namespace MysqlTypes
