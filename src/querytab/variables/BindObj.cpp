/*
 * Translates the data type and direction of a bind variable between their enum values and the
 * texts used in declarations. Data types go through a table indexed by ordinal, with a list of
 * short names that is asked first; directions go through fixed comparisons. An unknown data type
 * text falls back to ftUnknown, whereas an unknown direction raises.
 */
#include "BindObj.h"

#include <array>

namespace {

// The position in the table is the enum's ordinal, so the order must follow TFieldType exactly:
// index 6 is "Float" and ftFloat is 6. A name left out would shift those behind it and leave a
// null pointer at the end.
constexpr std::array<const char16_t *, ftSingle + 1> FieldTypeNames{
    u"Unknown",      u"String",      u"Smallint", u"Integer",       u"Word",
    u"Boolean",      u"Float",       u"Currency", u"BCD",           u"Date",
    u"Time",         u"DateTime",    u"Bytes",    u"VarBytes",      u"AutoInc",
    u"Blob",         u"Memo",        u"Graphic",  u"FmtMemo",       u"ParadoxOle",
    u"DBaseOle",     u"TypedBinary", u"Cursor",   u"FixedChar",     u"WideString",
    u"Largeint",     u"ADT",         u"Array",    u"Reference",     u"DataSet",
    u"OraBlob",      u"OraClob",     u"Variant",  u"Interface",     u"IDispatch",
    u"Guid",         u"TimeStamp",   u"FMTBcd",   u"FixedWideChar", u"WideMemo",
    u"OraTimeStamp", u"OraInterval", u"LongWord", u"Shortint",      u"Byte",
    u"Extended",     u"Connection",  u"Params",   u"Stream",        u"TimeStampOffset",
    u"Object",       u"Single"};

bool Same(const QString &A, const char16_t *B)
{
    // The whole text has to match; a leading or trailing blank makes it a different name.
    return A.compare(QString::fromUtf16(B), Qt::CaseInsensitive) == 0;
}

} // namespace

TBindObj::~TBindObj() = default;

QString TBindObj::ParamTypeAsString() const
{
    switch (FParamType) {
    case ptInput:
        return QStringLiteral("In");
    case ptOutput:
        return QStringLiteral("Out");
    case ptInputOutput:
        return QStringLiteral("InOut");
    case ptResult:
        return QStringLiteral("Result");
    case ptUnknown:
        break;
    }
    return QStringLiteral("Unknown");
}

void TBindObj::SetParamTypeAsString(const QString &Value)
{
    // The conversion raises before the assignment, so a bad text leaves the old direction in
    // place.
    FParamType = GetParamTypeFromString(Value);
}

TFieldType TBindObj::GetDataTypeFromString(const QString &Value)
{
    struct Short
    {
        const char16_t *text;
        TFieldType type;
    };
    // These override the table below: "Integer" gives ftLargeint here, not ftInteger, and "String"
    // gives ftWideString, not ftString.
    static constexpr Short Shorts[] = {{u"Clob", ftWideMemo},    {u"Integer", ftLargeint},
                                       {u"Int", ftLargeint},     {u"BigInt", ftLargeint},
                                       {u"Number", ftFloat},     {u"PLSQLString", ftWideMemo},
                                       {u"REFCURSOR", ftCursor}, {u"String", ftWideString},
                                       {u"Memo", ftWideMemo},    {u"Text", ftWideMemo},
                                       {u"BigDecimal", ftFMTBcd}};
    for (const Short &s : Shorts) {
        if (Same(Value, s.text))
            return s.type;
    }
    // The index of the matching name is the type: "Date" stands at 9, which is ftDate.
    for (int i = 0; i < int(FieldTypeNames.size()); ++i) {
        if (Same(Value, FieldTypeNames[i]))
            return TFieldType(i);
    }
    return ftUnknown;
}

// The name does not always read back as the same type: ftString gives "String", which
// GetDataTypeFromString turns into ftWideString.
QString TBindObj::GetDataTypeAsString(TFieldType Value)
{
    const int i = int(Value);
    if (i < 0 || i >= int(FieldTypeNames.size()))
        throw EVarManagerError(QStringLiteral("Unknown Field Type."));
    return QString::fromUtf16(FieldTypeNames[i]);
}

TParamType TBindObj::GetParamTypeFromString(const QString &Value)
{
    // Each direction has two spellings; the first is the one ParamTypeAsString writes, so its
    // output can be read back.
    if (Same(Value, u"Unknown") || Same(Value, u"None"))
        return ptUnknown;
    if (Same(Value, u"In") || Same(Value, u"Input"))
        return ptInput;
    if (Same(Value, u"Out") || Same(Value, u"Output"))
        return ptOutput;
    if (Same(Value, u"InOut") || Same(Value, u"InputOutput"))
        return ptInputOutput;
    if (Same(Value, u"Result") || Same(Value, u"Res"))
        return ptResult;
    throw EVarManagerError(QStringLiteral("Invalid Parameter Type"));
}
