/*
 * Turns the metadata of one column into display text. The type text comes from the database's own
 * type name when there is one, completed with size or digits, and otherwise from the SQL type
 * group.
 */
#include "DBColumnInfo.h"

#include <algorithm>

QString TDBColumnInfo::GetDatatypeAsString() const
{
    if (!DatatypeName.isEmpty()) {
        QString result = DatatypeName.toLower();
        // A name that already carries its arguments, such as "varchar(40)", must not get a second
        // pair of brackets.
        if (result.contains(QLatin1Char('(')))
            return result;
        if (result == QLatin1String("char") || result == QLatin1String("nchar") ||
            result == QLatin1String("varchar") || result == QLatin1String("varchar2") ||
            result == QLatin1String("nvarchar2")) {
            result += QStringLiteral("(%1)").arg(ColSize);
        } else if (result == QLatin1String("time") || result == QLatin1String("timestamp") ||
                   result == QLatin1String("timestamptz")) {
            result += QStringLiteral("(%1)").arg(ColDecDigits);
        } else if (result == QLatin1String("timestamp with timezone")) {
            result = QStringLiteral("timestamptz(%1)").arg(ColDecDigits);
        } else if (result == QLatin1String("number") || result == QLatin1String("numeric") ||
                   result == QLatin1String("decimal")) {
            const int p = std::max(ColSize, ColNumPrec);
            const int s = ColDecDigits;
            // Without a positive precision the bare name is shown. A scale of 0 is left out:
            // precision 12 gives "number(12)" with scale 0 and "number(12,2)" with scale 2.
            if (p > 0) {
                result += QStringLiteral("(%1").arg(p);
                if (s > 0)
                    result += QStringLiteral(",%1").arg(s);
                result += QLatin1Char(')');
            }
        }
        return result;
    }

    // Indexed by the TZSQLType value, so the order must follow that enum. The two null entries sit
    // at stString and stUnicodeString, which the first branch below handles with their size.
    static const char *const names[] = {
        "unknown",  "boolean",    "byte",         "short",       "word",          "small",
        "longword", "integer",    "unsignedlong", "long",        "float",         "double",
        "currency", "bigdecimal", "date",         "time",        "timestamp",     "guid",
        nullptr,    nullptr,      "bytes",        "asciistream", "unicodestream", "binarystream",
        "array",    "resultset"};
    QString result;
    if (ZSQLType == stString || ZSQLType == stUnicodeString)
        result = QStringLiteral("varchar(%1)").arg(ColSize);
    else if (ZSQLType >= stUnknown && ZSQLType <= stResultSet)
        result = QString::fromLatin1(names[ZSQLType]);
    return result + QStringLiteral(" *");
}

QString TDBColumnInfo::GetNullableAsString() const
{
    return Nullable ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString TDBColumnInfo::GetPKOrdAsString() const
{
    return PKOrdNum <= 0 ? QString() : QStringLiteral("P%1").arg(PKOrdNum);
}
