#pragma once

#include "platform/db/DbTypes.h"

#include <QString>

// The SQL type groups in which column and parameter types are shown when the database gives
// no type name of its own (0 stUnknown to 25 stResultSet).
enum TZSQLType
{
    stUnknown,
    stBoolean,
    stByte,
    stShort,
    stWord,
    stSmallint,
    stLongWord,
    stInteger,
    stULong,
    stLong,
    stFloat,
    stDouble,
    stCurrency,
    stBigDecimal,
    stDate,
    stTime,
    stTimestamp,
    stGUID,
    stString,
    stUnicodeString,
    stBytes,
    stAsciiStream,
    stUnicodeStream,
    stBinaryStream,
    stArray,
    stResultSet
};

// The SQL type group of one of the driver layer's field types (the DATA_TYPE of its metadata).
TZSQLType ZSQLTypeFromFieldType(int fieldType);

// "Unknown", "In", "InOut", "Out", "Result", "ResultSet".
QString GetProcColumnTypeName(TProcedureColumnType kind);
