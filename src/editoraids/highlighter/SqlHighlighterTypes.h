#pragma once

#include <QtGlobal>

// Kinds of token the SQL scanner reports, in their fixed ordinal order.
enum TtkTokenKind : quint8
{
    tkComment,
    tkDatatype,
    tkDefaultPackage,
    tkException,
    tkFunction,
    tkIdentifier,
    tkKey,
    tkNull,
    tkNumber,
    tkSpace,
    tkPLSQL,
    tkSQLPlus,
    tkString,
    tkSymbol,
    tkTableName,
    tkUnknown,
    tkVariable,
    tkConditionalComment,
    tkDelimitedIdentifier,
    tkQString
};

// What is still open at the end of a line.
enum TRangeState : quint8
{
    rsUnknown,
    rsComment,
    rsString,
    rsConditionalComment,
    rsDString,
    rsQString
};

enum TSQLDialect : quint8
{
    sqlStandard,
    sqlInterbase6,
    sqlMSSQL7,
    sqlMySQL,
    sqlOracle,
    sqlSybase,
    sqlIngres,
    sqlMSSQL2K,
    sqlPostgres,
    sqlNexus
};

constexpr int SqlDialectCount = 10;
constexpr int SqlTokenKindCount = 20;

// Index of each display attribute of the highlighter; the order in which they are created.
enum TSqlAttributeIndex : quint8
{
    saComment,
    saConditionalComment,
    saDataType,
    saDefaultPackage,
    saDelimitedIdentifier,
    saException,
    saFunction,
    saIdentifier,
    saKey,
    saNumber,
    saPLSQL,
    saSpace,
    saSQLPlus,
    saString,
    saSymbol,
    saTableName,
    saVariable
};

constexpr int SqlAttributeCount = 17;
constexpr int SqlNoAttribute = -1;

// One scanned token: kind and its place in the line (0-based UTF-16 offset and length).
struct TSqlToken
{
    TtkTokenKind Kind = tkNull;
    int Start = 0;
    int Length = 0;

    bool operator==(const TSqlToken &) const = default;
};

// The range value carried from one line to the next: the low byte is the range state, bits
// 16 to 31 hold the closing delimiter of an open q-quoted string.
inline int MakeSqlRange(TRangeState state, char16_t qDelimiter = 0)
{
    return state == rsQString ? int(state) | (int(qDelimiter) << 16) : int(state);
}
inline TRangeState SqlRangeState(int range)
{
    return TRangeState(range & 0xFF);
}
inline char16_t SqlRangeDelimiter(int range)
{
    return SqlRangeState(range) == rsQString ? char16_t((unsigned(range) >> 16) & 0xFFFF) : 0;
}

// The display attribute a token kind is drawn with (SqlNoAttribute for the end-of-line token).
int SqlAttributeOfToken(TtkTokenKind kind);
