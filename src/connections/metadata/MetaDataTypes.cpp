/*
 * Translates the driver layer's field types into the coarser SQL type groups, and procedure column
 * kinds into display names. Several field types share one group, so the translation cannot be
 * reversed.
 */
#include "MetaDataTypes.h"


TZSQLType ZSQLTypeFromFieldType(int fieldType)
{
    switch (fieldType) {
    case ftBoolean:
        return stBoolean;
    case ftByte:
        return stByte;
    case ftShortint:
        return stShort;
    case ftWord:
        return stWord;
    case ftSmallint:
        return stSmallint;
    case ftLongWord:
        return stLongWord;
    case ftInteger:
    case ftAutoInc:
        return stInteger;
    case ftLargeint:
        return stLong;
    case ftSingle:
        return stFloat;
    // ftFloat goes to the double group; the float group is reached only from ftSingle.
    case ftFloat:
    case ftExtended:
        return stDouble;
    case ftCurrency:
        return stCurrency;
    case ftBCD:
    case ftFMTBcd:
        return stBigDecimal;
    case ftDate:
        return stDate;
    case ftTime:
        return stTime;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return stTimestamp;
    case ftGuid:
        return stGUID;
    case ftString:
    case ftFixedChar:
        return stString;
    case ftWideString:
    case ftFixedWideChar:
        return stUnicodeString;
    case ftBytes:
    case ftVarBytes:
        return stBytes;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return stAsciiStream;
    case ftWideMemo:
        return stUnicodeStream;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return stBinaryStream;
    case ftArray:
        return stArray;
    case ftDataSet:
    case ftCursor:
        return stResultSet;
    // A field type without a case becomes stUnknown rather than an error, so a load goes on past
    // types that are not listed here.
    default:
        return stUnknown;
    }
}

QString GetProcColumnTypeName(TProcedureColumnType kind)
{
    // Indexed by the enum value, so the order must match TProcedureColumnType. A kind outside the
    // range gives an empty text instead of a read past the table.
    static const char *const names[] = {"Unknown", "In", "InOut", "Out", "Result", "ResultSet"};
    if (kind < pctUnknown || kind > pctResultSet)
        return QString();
    return QString::fromLatin1(names[kind]);
}
