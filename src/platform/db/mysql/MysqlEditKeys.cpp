// What identifies the rows a record edit writes, asked of the session itself: the keys of the
// table it reads (a TEMPORARY table hides a base table of its name), and whether its rows are
// current rows at all (a system-versioned table's history shares its key with them).
#include "MysqlSession.h"

#include "platform/db/DbError.h"
#include "platform/db/DbSessionSupport.h"
#include "platform/db/DbStatementNames.h"

#include <QSet>

using DbSessionSupport::Text;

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

QString TMysqlSession::HistoryRowsReason(const QString &sql, const QVector<TDbColumnDesc> &columns)
{
    if (!m_serverVersion.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return {};
    const QString asOf = QStringLiteral(
        "The result cannot be modified: the session reads system-versioned tables as of %1 "
        "(system_versioning_asof), so its rows may be history rows, which share their key "
        "with the current row.");
    // SET STATEMENT system_versioning_asof = ... FOR SELECT: the setting ended with the statement.
    if (TDbStatementNames::TextMentions(sql, QStringLiteral("system_versioning_asof")) != 0)
        return asOf.arg(QStringLiteral("the time the statement sets"));
    try {
        const auto rows = Query(QStringLiteral("SELECT @@system_versioning_asof"), {});
        const QString now = rows.value(0).value(0).toString();
        if (!rows.isEmpty() && now.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) != 0)
            return asOf.arg(now);
    } catch (const EDbConnectionLost &) {
        throw;
    } catch (const EDbError &e) {
        if (e.NativeCode() != 1193) // unknown system variable: a server without versioning
            throw;
    }
    // A partition of history named in the statement (PARTITION (p_hist)) holds only old rows.
    QSet<QString> seen;
    for (const TDbColumnDesc &c : columns) {
        const QString db = !c.BaseCatalog.isEmpty() ? c.BaseCatalog : c.BaseSchema;
        if (c.BaseTable.isEmpty() || seen.contains(db + QLatin1Char('.') + c.BaseTable))
            continue;
        seen.insert(db + QLatin1Char('.') + c.BaseTable);
        const auto parts =
            Query(QStringLiteral("SELECT PARTITION_NAME, SUBPARTITION_NAME FROM "
                                 "information_schema.PARTITIONS WHERE TABLE_SCHEMA = "
                                 "COALESCE(NULLIF(?, ''), DATABASE()) AND TABLE_NAME = ? AND "
                                 "PARTITION_METHOD = 'SYSTEM_TIME' AND "
                                 "COALESCE(PARTITION_DESCRIPTION, '') <> 'CURRENT'"),
                  {Text(db), Text(c.BaseTable)});
        for (const auto &part : parts)
            for (const QVariant &name : part)
                if (!name.toString().isEmpty() &&
                    TDbStatementNames::TextMentions(sql, name.toString()) != 0)
                    return QStringLiteral("The result cannot be modified: it reads the history "
                                          "partition \"%1\" of the table \"%2\", whose rows "
                                          "share their key with the current row.")
                        .arg(name.toString(), c.BaseTable);
    }
    return {};
}
