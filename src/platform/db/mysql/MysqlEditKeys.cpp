// What identifies the rows a record edit writes, asked of the session itself: the keys of the
// table it reads (a TEMPORARY table hides a base table of its name).
#include "MysqlSession.h"

std::optional<TDbTableKeys> TMysqlSession::TableKeys(const QString &catalog, const QString &schema,
                                                     const QString &table)
{
    const QString db = !catalog.isEmpty() ? catalog : schema;
    const QString target =
        (db.isEmpty() ? QString() : QuoteName(db) + QLatin1Char('.')) + QuoteName(table);
    // Table, Non_unique, Key_name, Seq_in_index, Column_name, Collation, Cardinality, Sub_part,
    // Packed, Null, ...: each index's columns in key order, the primary key first.
    TDbTableKeys keys;
    for (const auto &r : Query(QStringLiteral("SHOW KEYS FROM ") + target, {})) {
        if (r.value(1).toInt() != 0)
            continue;
        const QString index = r.value(2).toString();
        const QString column = r.value(4).toString(); // NULL: an expression
        if (!column.isEmpty() && r.value(9).toString().isEmpty())
            keys.NotNull.insert(column);
        if (index == QLatin1String("PRIMARY")) {
            keys.PrimaryKey.append(column);
            continue;
        }
        if (keys.UniqueIndexes.isEmpty() || keys.UniqueIndexes.last().Name != index)
            keys.UniqueIndexes.append({index, {}, {}});
        keys.UniqueIndexes.last().Columns.append(column);
    }
    return keys;
}
