/*
 * Classifies the field types and converts them to and from their names. The names live in one
 * table indexed by the enum's ordinal, which both conversions use. The group tests are plain
 * membership lists and may overlap: a memo is text and also a large object, a blob is binary and
 * also a large object.
 */
#include "DbTypes.h"

namespace {
// The position in this list is the ordinal of the type, so an entry added or moved here needs the
// same change in TFieldType. A list that is too short still compiles and leaves null pointers at
// its end.
const char *const kNames[FieldTypeCount] = {
    "Unknown",    "String",          "Smallint",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "DBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "Largeint",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "Shortint",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};
} // namespace

QString FieldTypeName(TFieldType type)
{
    // An enum variable can hold a number cast from elsewhere, so the range is tested before it
    // becomes an index.
    if (type < 0 || type >= FieldTypeCount)
        return QString();
    return QString::fromLatin1(kNames[type]);
}

TFieldType FieldTypeFromName(const QString &name)
{
    for (int i = 0; i < FieldTypeCount; ++i)
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    return ftUnknown;
}

bool IsIntegerFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

// The fractional types are listed here and the rest is left to IsIntegerFieldType, so a new
// integer type has to be added only there.
bool IsNumericFieldType(TFieldType type)
{
    switch (type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return IsIntegerFieldType(type);
    }
}

bool IsDateTimeFieldType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
           type == ftOraTimeStamp || type == ftTimeStampOffset;
}

bool IsTextFieldType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
    case ftFixedWideChar:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
        return true;
    default:
        return false;
    }
}

bool IsLargeObjectFieldType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}
