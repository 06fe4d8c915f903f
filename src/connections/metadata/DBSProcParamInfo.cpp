/*
 * Builds the display text of a parameter's type, from the database's type name with length or
 * precision added, or else from the SQL type group.
 */
#include "DBSProcParamInfo.h"

QString TDBSProcParamInfo::GetDataTypeAsString() const
{
    if (!DatatypeName.isEmpty()) {
        QString result = DatatypeName;
        // The upper-case copy serves only the comparison; the result keeps the database's
        // spelling, so "VarChar" with Length 20 gives "VarChar(20)".
        const QString upper = DatatypeName.toUpper();
        if (upper == QLatin1String("CHAR") || upper == QLatin1String("NCHAR") ||
            upper == QLatin1String("VARCHAR") || upper == QLatin1String("VARCHAR2") ||
            upper == QLatin1String("NVARCHAR2")) {
            result += QStringLiteral("(%1)").arg(Length);
        } else if (upper == QLatin1String("NUMBER") || upper == QLatin1String("NUMERIC") ||
                   upper == QLatin1String("DECIMAL")) {
            // Precision 0 leaves the bare name. Precision 10 gives "NUMERIC(10)" with Scale 0 and
            // "NUMERIC(10,2)" with Scale 2.
            if (Precision > 0) {
                result += QStringLiteral("(%1").arg(Precision);
                if (Scale > 0)
                    result += QStringLiteral(",%1").arg(Scale);
                result += QLatin1Char(')');
            }
        }
        return result;
    }

    // Indexed by the TZSQLType value, so entries must stay in the enum's order.
    static const char *const names[] = {
        "Unknown",  "Boolean",    "Byte",         "Short",       "Word",          "Small",
        "LongWord", "Integer",    "UnsignedLong", "Long",        "Float",         "Double",
        "Currency", "BigDecimal", "Date",         "Time",        "TimeStamp",     "GUID",
        "varchar",  "varchar",    "Bytes",        "AsciiStream", "UnicodeStream", "BinaryStream",
        "Array",    "ResultSet"};
    QString result;
    if (ZSQLType >= stUnknown && ZSQLType <= stResultSet)
        result = QString::fromLatin1(names[ZSQLType]);
    return result + QStringLiteral(" *");
}
