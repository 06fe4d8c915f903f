#pragma once

#include <QString>

// The one table of field types of the data-access layer. Sorting, cell formatting, export,
// INSERT generation and bind variables all read these values; the ordinals 0 to 51 and the
// names (without the "ft" prefix) are stable and may be stored.
enum TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
constexpr int FieldTypeCount = ftSingle + 1;

// Direction of a query or procedure parameter.
enum TParamType
{
    ptUnknown,
    ptInput,
    ptOutput,
    ptInputOutput,
    ptResult
};

// Kind of a procedure parameter in procedure-column metadata (column "COLUMN_TYPE").
enum TProcedureColumnType
{
    pctUnknown,
    pctIn,
    pctInOut,
    pctOut,
    pctReturn,
    pctResultSet
};

// Transaction isolation of a connection, ordinals 0 to 4 as stored with a saved login.
enum TTransactIsolationLevel
{
    tiNone,
    tiReadUncommitted,
    tiReadCommitted,
    tiRepeatableRead,
    tiSerializable
};

// Name of a field type without its "ft" prefix ("WideString"), empty for an invalid value.
QString FieldTypeName(TFieldType type);
// Field type whose name (without "ft") equals the text, ASCII case ignored; ftUnknown when none.
TFieldType FieldTypeFromName(const QString &name);

// Kind groups of the type table.
bool IsNumericFieldType(TFieldType type); // integers, floats, currency, BCD
bool IsIntegerFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);    // date, time, date-time, time stamps
bool IsTextFieldType(TFieldType type);        // strings and memos
bool IsBinaryFieldType(TFieldType type);      // bytes and large binary objects
bool IsLargeObjectFieldType(TFieldType type); // memos and blobs
