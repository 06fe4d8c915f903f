#include "MysqlStoredCalls.h"

#include <QRegularExpression>
#include <QSet>

namespace {
QSet<QString> Names(std::initializer_list<const char *> names)
{
    QSet<QString> s;
    for (const char *n : names)
        s.insert(QString::fromLatin1(n));
    return s;
}

// Keywords a "(" may follow. Not here: LATERAL, OF, AGAINST and ESCAPE, which the server takes
// for a stored function's name before "(" (so MATCH ... AGAINST (...) counts as a call).
const QSet<QString> &Keywords()
{
    static const QSet<QString> names = Names(
        {"ALL",      "AND",       "ANY",      "AS",        "BETWEEN", "BY",        "CASE",
         "DISTINCT", "DIV",       "ELSE",     "EXCEPT",    "EXISTS",  "FROM",      "HAVING",
         "IN",       "INTERSECT", "INTERVAL", "IS",        "JOIN",    "LIKE",      "LIMIT",
         "MOD",      "NOT",       "ON",       "OR",        "OVER",    "PARTITION", "RECURSIVE",
         "REGEXP",   "RLIKE",     "ROW",      "SELECT",    "SOME",    "THEN",      "UNION",
         "USING",    "VALUE",     "VALUES",   "WHEN",      "WHERE",   "WINDOW",    "WITH",
         "XOR",      "INTO",      "OFFSET",   "RETURNING", "SET",     "FOR",       "MATCH",
         "BINARY",   "COLLATE"});
    return names;
}

// Functions the server builds in that are common in queries. A built-in function missing here
// only makes a statement count as calling a stored one.
const QSet<QString> &Functions()
{
    static const QSet<QString> names =
        Names({// aggregates and window functions
               "AVG", "BIT_AND", "BIT_OR", "BIT_XOR", "COUNT", "GROUP_CONCAT", "JSON_ARRAYAGG",
               "JSON_OBJECTAGG", "MAX", "MIN", "STD", "STDDEV", "STDDEV_POP", "STDDEV_SAMP", "SUM",
               "VARIANCE", "VAR_POP", "VAR_SAMP", "CUME_DIST", "DENSE_RANK", "FIRST_VALUE", "LAG",
               "LAST_VALUE", "LEAD", "NTH_VALUE", "NTILE", "PERCENT_RANK", "RANK", "ROW_NUMBER",
               // control flow and conversion
               "CAST", "COALESCE", "CONVERT", "GREATEST", "IF", "IFNULL", "ISNULL", "LEAST",
               "NULLIF", "NVL", "NVL2",
               // text
               "ASCII", "BIN", "CHAR", "CHARACTER_LENGTH", "CHAR_LENGTH", "CONCAT", "CONCAT_WS",
               "ELT", "FIELD", "FIND_IN_SET", "FORMAT", "FROM_BASE64", "HEX", "INSTR", "LCASE",
               "LEFT", "LENGTH", "LOCATE", "LOWER", "LPAD", "LTRIM", "MD5", "MID", "OCT",
               "POSITION", "QUOTE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "REPEAT", "REPLACE",
               "REVERSE", "RIGHT", "RPAD", "RTRIM", "SHA1", "SHA2", "SPACE", "STRCMP", "SUBSTR",
               "SUBSTRING", "SUBSTRING_INDEX", "TO_BASE64", "TRIM", "UCASE", "UNHEX", "UPPER",
               // numbers
               "ABS", "CEIL", "CEILING", "CRC32", "EXP", "FLOOR", "LN", "LOG", "LOG10", "LOG2",
               "PI", "POW", "POWER", "RAND", "ROUND", "SIGN", "SQRT", "TRUNCATE",
               // dates and times
               "ADDDATE", "ADDTIME", "CONVERT_TZ", "CURDATE", "CURRENT_DATE", "CURRENT_TIME",
               "CURRENT_TIMESTAMP", "CURTIME", "DATE", "DATEDIFF", "DATE_ADD", "DATE_FORMAT",
               "DATE_SUB", "DAY", "DAYNAME", "DAYOFMONTH", "DAYOFWEEK", "DAYOFYEAR", "EXTRACT",
               "FROM_DAYS", "FROM_UNIXTIME", "HOUR", "LAST_DAY", "LOCALTIME", "LOCALTIMESTAMP",
               "MAKEDATE", "MAKETIME", "MICROSECOND", "MINUTE", "MONTH", "MONTHNAME", "NOW",
               "SECOND", "SEC_TO_TIME", "STR_TO_DATE", "SUBDATE", "SUBTIME", "SYSDATE", "TIME",
               "TIMEDIFF", "TIMESTAMP", "TIMESTAMPADD", "TIMESTAMPDIFF", "TIME_FORMAT",
               "TIME_TO_SEC", "TO_DAYS", "TO_SECONDS", "UNIX_TIMESTAMP", "UTC_DATE", "UTC_TIME",
               "UTC_TIMESTAMP", "WEEK", "WEEKDAY", "WEEKOFYEAR", "YEAR", "YEARWEEK",
               // the session and JSON
               "CONNECTION_ID", "CURRENT_USER", "DATABASE", "SCHEMA", "USER", "UUID", "VERSION",
               "JSON_ARRAY", "JSON_CONTAINS", "JSON_EXTRACT", "JSON_OBJECT", "JSON_UNQUOTE",
               "JSON_VALUE", "JSON_LENGTH", "JSON_TYPE", "JSON_VALID"});
    return names;
}
} // namespace

bool MysqlStoredCalls::MayCall(const QString &sql)
{
    // The search costs about 50 ms a megabyte, on every statement of a script.
    if (sql.size() > 64 * 1024)
        return true;
    // The server runs what a /*! ... */ or /*M! ... */ comment holds.
    static const QRegularExpression executable(QStringLiteral("/\\*M?!\\d*(.*?)\\*/"),
                                               QRegularExpression::DotMatchesEverythingOption);
    const QString code = QString(sql).replace(executable, QStringLiteral(" \\1 "));
    // A name, bare or quoted ("..." under ANSI_QUOTES; a bare one may begin with digits) and
    // possibly after "db.", then "(" (blanks and comments of each kind between are allowed for
    // a stored function).
    static const QRegularExpression call(
        QStringLiteral("(\\.\\s*)?(`(?:[^`]|``)*`|\"(?:[^\"]|\"\")*\"|"
                       "(?<![\\w$\\x{80}-\\x{FFFF}])[\\w$\\x{80}-\\x{FFFF}]+)"
                       "((?:\\s|/\\*.*?\\*/|--(?=\\s)[^\\n]*+|#[^\\n]*+)*)\\("),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toUpper();
        if (m.capturedLength(1) > 0 || name.startsWith(u'`') || name.startsWith(u'"'))
            return true;
        // A built-in name with a blank or a comment before its "(" is a stored function's
        // for many of them (NOW, COUNT, SUBSTRING, ...) unless sql_mode has IGNORE_SPACE.
        if (!Keywords().contains(name) && (!Functions().contains(name) || m.capturedLength(3) > 0))
            return true;
    }
    return false;
}
