/*
 * Finds out which words the connected server reserves, as a set of upper-cased keys.
 * ReadServerKeywords picks a source by protocol: a query on the server's own keyword table, or a
 * built-in list where a probe shows that the table is not there. Either way the words pass through
 * MakeSet, which normalises them with KeywordKey, so a lookup in the set has to normalise its word
 * the same way.
 */
#include "ServerKeywords.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"

#include <exception>

namespace {

// Splits a list written as one long literal. The pieces of that literal are joined without a
// separator, so each line of it must end in a blank; otherwise its last word would fuse with the
// first word of the next line. Doubled blanks do no harm, as empty parts are skipped.
QStringList Words(const char *Text)
{
    return QString::fromLatin1(Text).split(u' ', Qt::SkipEmptyParts);
}

// The first column of every row of Sql.
QStringList ReadColumn(TDbConnection *Conn, const QString &Sql)
{
    TDbQuery q(Conn);
    q.SetParamCheck(false);
    q.SetSQL(Sql);
    q.Open();
    QStringList out;
    // Values are trimmed because a fixed-width column can come padded with blanks, and a padded
    // word would never equal a key.
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0)->AsString().trimmed();
    q.Close();
    return out;
}

// Lets the caller probe the catalogue for a table before selecting from it. Selecting from a
// missing table would throw, and ReadServerKeywords would then return null instead of the built-in
// list.
bool HasRow(TDbConnection *Conn, const QString &Sql)
{
    return !ReadColumn(Conn, Sql).isEmpty();
}

// Duplicates collapse in the set and empty words are dropped. An empty list gives an empty set,
// not null, and the two differ for the caller: null means that the general list applies.
TKeywordSet MakeSet(const QStringList &List)
{
    auto set = std::make_shared<QSet<QString>>();
    for (const QString &w : List)
        if (!w.isEmpty())
            set->insert(KeywordKey(w));
    return set;
}

} // namespace

// Each letter from a to z is moved down by 32, so "s" (115) becomes "S" (83) and "rdb$db_key"
// becomes "RDB$DB_KEY". Digits, "$", "_" and letters outside ASCII stay as they are.
QString KeywordKey(const QString &Word)
{
    QString key = Word;
    for (QChar &c : key)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return key;
}

// Used when the server has no KEYWORDS table. The list is built on the first call and then shared,
// so the reference stays valid until the program ends.
const QStringList &BuiltInMariaDbReservedWords()
{
    // MariaDB's reserved words (10.5); later servers list their own.
    static const QStringList list = Words(
        "ACCESSIBLE ADD ALL ALTER ANALYZE AND AS ASC ASENSITIVE BEFORE BETWEEN BIGINT BINARY "
        "BLOB BOTH BY CALL CASCADE CASE CHANGE CHAR CHARACTER CHECK COLLATE COLUMN CONDITION "
        "CONSTRAINT CONTINUE CONVERT CREATE CROSS CURRENT_DATE CURRENT_ROLE CURRENT_TIME "
        "CURRENT_TIMESTAMP CURRENT_USER CURSOR DATABASE DATABASES DAY_HOUR DAY_MICROSECOND "
        "DAY_MINUTE DAY_SECOND DEC DECIMAL DECLARE DEFAULT DELAYED DELETE DELETE_DOMAIN_ID DESC "
        "DESCRIBE DETERMINISTIC DISTINCT DISTINCTROW DIV DO_DOMAIN_IDS DOUBLE DROP DUAL EACH "
        "ELSE ELSEIF ENCLOSED ESCAPED EXCEPT EXISTS EXIT EXPLAIN FALSE FETCH FLOAT FLOAT4 "
        "FLOAT8 FOR FORCE FOREIGN FROM FULLTEXT GENERAL GRANT GROUP HAVING HIGH_PRIORITY "
        "HOUR_MICROSECOND HOUR_MINUTE HOUR_SECOND IF IGNORE IGNORE_DOMAIN_IDS IGNORE_SERVER_IDS "
        "IN INDEX INFILE INNER INOUT INSENSITIVE INSERT INT INT1 INT2 INT3 INT4 INT8 INTEGER "
        "INTERSECT INTERVAL INTO IS ITERATE JOIN KEY KEYS KILL LEADING LEAVE LEFT LIKE LIMIT "
        "LINEAR LINES LOAD LOCALTIME LOCALTIMESTAMP LOCK LONG LONGBLOB LONGTEXT LOOP "
        "LOW_PRIORITY MASTER_HEARTBEAT_PERIOD MASTER_SSL_VERIFY_SERVER_CERT MATCH MAXVALUE "
        "MEDIUMBLOB MEDIUMINT MEDIUMTEXT MIDDLEINT MINUTE_MICROSECOND MINUTE_SECOND MOD "
        "MODIFIES NATURAL NOT NO_WRITE_TO_BINLOG NULL NUMERIC OFFSET ON OPTIMIZE OPTION "
        "OPTIONALLY OR ORDER OUT OUTER OUTFILE OVER PAGE_CHECKSUM PARSE_VCOL_EXPR PARTITION "
        "POSITION PRECISION PRIMARY PROCEDURE PURGE RANGE READ READS READ_WRITE REAL RECURSIVE "
        "REF_SYSTEM_ID REFERENCES REGEXP RELEASE RENAME REPEAT REPLACE REQUIRE RESIGNAL RESTRICT "
        "RETURN RETURNING REVOKE RIGHT RLIKE ROW_NUMBER ROWS SCHEMA SCHEMAS SECOND_MICROSECOND "
        "SELECT SENSITIVE SEPARATOR SET SHOW SIGNAL SLOW SMALLINT SPATIAL SPECIFIC SQL "
        "SQLEXCEPTION SQLSTATE SQLWARNING SQL_BIG_RESULT SQL_CALC_FOUND_ROWS SQL_SMALL_RESULT "
        "SSL STARTING STATS_AUTO_RECALC STATS_PERSISTENT STATS_SAMPLE_PAGES STRAIGHT_JOIN TABLE "
        "TERMINATED THEN TINYBLOB TINYINT TINYTEXT TO TRAILING TRIGGER TRUE UNDO UNION UNIQUE "
        "UNLOCK UNSIGNED UPDATE USAGE USE USING UTC_DATE UTC_TIME UTC_TIMESTAMP VALUES "
        "VARBINARY VARCHAR VARCHARACTER VARYING WHEN WHERE WHILE WINDOW WITH WRITE XOR "
        "YEAR_MONTH ZEROFILL");
    return list;
}

// Used when the probe finds no RDB$KEYWORDS relation. Names with "$" are ordinary entries here,
// since words are split at blanks only.
const QStringList &BuiltInFirebirdReservedWords()
{
    // Firebird 3's reserved words; Firebird 4 and later list theirs in RDB$KEYWORDS.
    static const QStringList list = Words(
        "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BIT_LENGTH BLOB BOOLEAN "
        "BOTH BY CASE CAST CHAR CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COLLATE "
        "COLUMN COMMIT CONNECT CONSTRAINT CORR COUNT COVAR_POP COVAR_SAMP CREATE CROSS CURRENT "
        "CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP "
        "CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC DECIMAL DECLARE DEFAULT DELETE "
        "DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP ELSE END ESCAPE EXECUTE EXISTS "
        "EXTERNAL EXTRACT FALSE FETCH FILTER FLOAT FOR FOREIGN FROM FULL FUNCTION GDSCODE "
        "GLOBAL GRANT GROUP HAVING HOUR IN INDEX INNER INSENSITIVE INSERT INSERTING INT INTEGER "
        "INTO IS JOIN LEADING LEFT LIKE LONG LOWER MAX MERGE MIN MINUTE MONTH NATIONAL NATURAL "
        "NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR ORDER OUTER OVER "
        "PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY PROCEDURE RDB$DB_KEY "
        "RDB$RECORD_VERSION REAL RECORD_VERSION RECREATE RECURSIVE REFERENCES REGR_AVGX "
        "REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY "
        "RELEASE RETURN RETURNING_VALUES RETURNS REVOKE RIGHT ROLLBACK ROW ROW_COUNT ROWS "
        "SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT SOME SQLCODE SQLSTATE "
        "START STDDEV_POP STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP TO TRAILING TRIGGER TRIM "
        "TRUE UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USER USING VALUE VALUES VAR_POP "
        "VAR_SAMP VARCHAR VARIABLE VARYING VIEW WHEN WHERE WHILE WITH YEAR");
    return list;
}

// Chosen by the product name the connection reports, not by the protocol, since SQLite is reached
// through a general driver.
const QStringList &BuiltInSqliteKeywords()
{
    // SQLite's keywords (3.40); it lists them to its C interface only.
    static const QStringList list = Words(
        "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE "
        "BEGIN BETWEEN BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT "
        "CREATE CROSS CURRENT CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT "
        "DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP EACH ELSE END ESCAPE EXCEPT "
        "EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM FULL "
        "GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY "
        "INNER INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH "
        "MATERIALIZED NATURAL NO NOT NOTHING NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS "
        "OUTER OVER PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY RAISE RANGE RECURSIVE "
        "REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK ROW "
        "ROWS SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION TRIGGER "
        "UNBOUNDED UNION UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH "
        "WITHOUT");
    return list;
}

// Queries the server, so it can block; ReadConnectionInfo calls it away from the main thread. A
// missing or closed connection gives null without a query.
TKeywordSet ReadServerKeywords(TDbConnection *Conn, const QString &Protocol)
{
    if (!Conn || !Conn->Connected())
        return nullptr;
    // Lower-cased once, so the comparisons below ignore the case in which the caller spells the
    // protocol.
    const QString p = Protocol.toLower();
    try {
        // The category code 'U' marks the unreserved words, which PostgreSQL accepts as plain
        // names. The partly reserved categories stay in the set, so such names get quoted as well.
        if (p == u"postgresql")
            return MakeSet(ReadColumn(
                Conn, QStringLiteral("select word from pg_get_keywords() where catcode <> 'U'")));
        // Both MySQL and MariaDB servers come through this protocol. The probe asks
        // information_schema about itself, so an older server answers with no row rather than with
        // an error.
        if (p == u"mysql") {
            // information_schema.KEYWORDS came with MariaDB 10.6 (and MySQL 8).
            if (HasRow(Conn, QStringLiteral("select 1 from information_schema.TABLES where "
                                            "TABLE_SCHEMA = 'information_schema' and "
                                            "TABLE_NAME = 'KEYWORDS'")))
                return MakeSet(ReadColumn(
                    Conn, QStringLiteral("select WORD from information_schema.KEYWORDS")));
            return MakeSet(BuiltInMariaDbReservedWords());
        }
        // The relation name is compared in capitals because Firebird stores unquoted names that
        // way. The last condition is a boolean column used directly, which keeps only the reserved
        // words.
        if (p == u"firebird") {
            if (HasRow(Conn, QStringLiteral("select 1 from rdb$relations where "
                                            "rdb$relation_name = 'RDB$KEYWORDS'")))
                return MakeSet(ReadColumn(Conn, QStringLiteral("select rdb$keyword_name from "
                                                               "rdb$keywords where "
                                                               "rdb$keyword_reserved")));
            return MakeSet(BuiltInFirebirdReservedWords());
        }
        // Reached for protocols not handled above, as each of those branches returns. Any other
        // product falls through to the null at the end.
        if (Conn->DatabaseInfo().ProductName.contains(QLatin1String("SQLite"),
                                                      Qt::CaseInsensitive))
            return MakeSet(BuiltInSqliteKeywords());
    } catch (const std::exception &) {
        // A server that cannot answer keeps the general list; the login goes on.
    }
    return nullptr;
}
