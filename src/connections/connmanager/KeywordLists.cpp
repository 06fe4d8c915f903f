/*
 * Supplies the SQL keyword list for completion in two spellings. The capitals are the single
 * source, and the lower-case list is derived from them entry by entry, so the two cannot drift
 * apart. Both lists are built once, on first call, and handed out by reference after that.
 */
#include "KeywordLists.h"

// The reference points to a function-local static, so it stays valid until the program ends, and
// callers may keep it.
const QStringList &UpperCaseKeywords()
{
    static const QStringList words = {
        QStringLiteral("ADD"),        QStringLiteral("ALL"),      QStringLiteral("ALTER"),
        QStringLiteral("AND"),        QStringLiteral("ANY"),      QStringLiteral("AS"),
        QStringLiteral("ASC"),        QStringLiteral("BETWEEN"),  QStringLiteral("BY"),
        QStringLiteral("CASE"),       QStringLiteral("CHECK"),    QStringLiteral("COLUMN"),
        QStringLiteral("CONSTRAINT"), QStringLiteral("COUNT"),    QStringLiteral("CREATE"),
        QStringLiteral("DATABASE"),   QStringLiteral("DEFAULT"),  QStringLiteral("DELETE"),
        QStringLiteral("DESC"),       QStringLiteral("DISTINCT"), QStringLiteral("DROP"),
        QStringLiteral("EXEC"),       QStringLiteral("EXISTS"),   QStringLiteral("FOR"),
        QStringLiteral("FOREIGN"),    QStringLiteral("FROM"),     QStringLiteral("FULL"),
        QStringLiteral("GROUP"),      QStringLiteral("HAVING"),   QStringLiteral("IN"),
        QStringLiteral("INDEX"),      QStringLiteral("INNER"),    QStringLiteral("INSERT"),
        QStringLiteral("INTO"),       QStringLiteral("IS"),       QStringLiteral("JOIN"),
        QStringLiteral("KEY"),        QStringLiteral("LEFT"),     QStringLiteral("LIKE"),
        QStringLiteral("LIMIT"),      QStringLiteral("NATURAL"),  QStringLiteral("NOT"),
        QStringLiteral("NULL"),       QStringLiteral("OR"),       QStringLiteral("ORDER"),
        QStringLiteral("OUTER"),      QStringLiteral("PRIMARY"),  QStringLiteral("PROCEDURE"),
        QStringLiteral("REPLACE"),    QStringLiteral("RIGHT"),    QStringLiteral("ROWNUM"),
        QStringLiteral("SELECT"),     QStringLiteral("SET"),      QStringLiteral("SUM"),
        QStringLiteral("TABLE"),      QStringLiteral("TOP"),      QStringLiteral("TRUNC"),
        QStringLiteral("TRUNCATE"),   QStringLiteral("UNION"),    QStringLiteral("UNIQUE"),
        QStringLiteral("UPDATE"),     QStringLiteral("VALUES"),   QStringLiteral("VIEW"),
        QStringLiteral("WHERE"),      QStringLiteral("WITH")};
    return words;
}

const QStringList &LowerCaseKeywords()
{
    // The lambda runs once, when the static is first initialised. It goes through the capitals in
    // order, so index n here is the same word as index n there: entry 0 is "ADD" in one and "add"
    // in the other. A word added to the capitals appears here too.
    static const QStringList words = [] {
        QStringList lower;
        for (const QString &w : UpperCaseKeywords())
            lower << w.toLower();
        return lower;
    }();
    return words;
}
