// Where the rows of an SQLite result come from, asked of SQLite itself: the ODBC driver gives a
// column's label as its base column (an alias of another column reads as that column) and
// says nothing of a SELECT joined by UNION or of a view in between.
#include "OdbcSession.h"
#include "SqliteSentText.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbSessionSupport.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kSqliteOk = 0;
constexpr int kSqliteRead = 20; // SQLITE_READ

const char kNoOrigins[] =
    "The result cannot be modified: the SQLite driver does not tell which table column each "
    "result column comes from.";

// The rows of a query of SQLite's pragma functions with two text arguments.
QVector<QVector<QVariant>> PragmaRows(TOdbcSession &session, const char *sql, const QString &first,
                                      const QString &second)
{
    QVector<TDbBoundValue> args(2);
    args[0].Value = first;
    args[1].Value = second;
    std::unique_ptr<IDbCursor> c = session.Execute(QString::fromLatin1(sql), args, 0);
    QVector<QVector<QVariant>> out = TDbBufferedCursor::ReadAll(*c);
    c->Close();
    return out;
}

// The views and WITH queries the statement reads columns through.
int NoteView(void *arg, int action, const char *, const char *, const char *, const char *inner)
{
    auto *names = static_cast<QStringList *>(arg);
    if (action == kSqliteRead && inner && *inner && !names->contains(QString::fromUtf8(inner)))
        names->append(QString::fromUtf8(inner));
    return kSqliteOk;
}

} // namespace

QString TOdbcSession::ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns)
{
    if (!m_sqlite)
        return {};
    for (TDbColumnDesc &c : columns) {
        c.BaseCatalog.clear();
        c.BaseSchema.clear();
        c.BaseTable.clear();
        c.BaseColumn.clear();
    }
    if (const QString why = DbSessionSupport::CompoundResultReason(sql); !why.isEmpty())
        return why;
    if (!m_sqliteDb || !m_sqlitePrepare || !m_sqliteFinalize || !m_sqliteSetAuthorizer ||
        !m_sqliteColumnBase[0] || !m_sqliteColumnBase[1] || !m_sqliteColumnBase[2])
        return QString::fromLatin1(kNoOrigins);
    // The statement is prepared again, never run: SQLite names each column's database, table
    // and column as it resolved them, and the authorizer hears of every view and WITH query
    // that a column is read through.
    const QByteArray text = SqliteSentText(sql).toUtf8();
    QStringList through;
    void *stmt = nullptr;
    m_sqliteSetAuthorizer(m_sqliteDb, &NoteView, &through);
    const int rc = m_sqlitePrepare(m_sqliteDb, text.constData(), int(text.size()), &stmt, nullptr);
    m_sqliteSetAuthorizer(m_sqliteDb, nullptr, nullptr);
    if (rc != kSqliteOk || !stmt) {
        const QString why = m_sqliteErrmsg ? QString::fromUtf8(m_sqliteErrmsg(m_sqliteDb)) : QString();
        if (stmt)
            m_sqliteFinalize(stmt);
        return QStringLiteral("The result cannot be modified: %1").arg(why);
    }
    const bool sameColumns = m_sqliteColumnCount(stmt) == columns.size();
    for (int i = 0; sameColumns && i < columns.size(); ++i) {
        const char *db = m_sqliteColumnBase[0](stmt, i);
        const char *table = m_sqliteColumnBase[1](stmt, i);
        const char *column = m_sqliteColumnBase[2](stmt, i);
        if (!db || !table || !column)
            continue; // an expression
        // SQLite's database (main, temp, an attached name) is the table's schema.
        columns[i].BaseSchema = QString::fromUtf8(db);
        columns[i].BaseTable = QString::fromUtf8(table);
        columns[i].BaseColumn = QString::fromUtf8(column);
    }
    m_sqliteFinalize(stmt);
    if (!sameColumns)
        return QString::fromLatin1(kNoOrigins);
    // A WITH query's text is the statement's own (a UNION in it is seen above); a view's is
    // not, and SQLite names the first SELECT's table for every row of a UNION inside it.
    QString view;
    for (const QString &name : through) {
        QVector<TDbBoundValue> args(1);
        args[0].Value = name;
        std::unique_ptr<IDbCursor> c = Execute(
            QStringLiteral("SELECT 1 FROM pragma_table_list WHERE name = ? AND type = 'view'"),
            args, 0);
        const bool isView = !TDbBufferedCursor::ReadAll(*c).isEmpty();
        c->Close();
        if (isView) {
            view = name;
            break;
        }
    }
    if (!view.isEmpty()) {
        for (TDbColumnDesc &c : columns) {
            c.BaseSchema.clear();
            c.BaseTable.clear();
            c.BaseColumn.clear();
        }
        return QStringLiteral("The result cannot be modified: it is read through the view "
                              "\"%1\", whose rows the server does not trace to their tables.")
            .arg(view);
    }
    return {};
}

std::optional<TDbTableKeys> TOdbcSession::TableKeys(const QString &, const QString &schema,
                                                    const QString &table)
{
    if (!m_sqlite)
        return std::nullopt;
    // The driver's catalog functions read the first table of that name whatever the schema,
    // and give a unique column that may hold NULL as the primary key.
    auto rows = [&](const char *sql, const QString &name) {
        return PragmaRows(*this, sql, name, schema.isEmpty() ? QStringLiteral("main") : schema);
    };
    TDbTableKeys keys;
    QVector<QPair<int, QString>> primary;
    for (const auto &r :
         rows("SELECT name, pk, \"notnull\", hidden FROM pragma_table_xinfo(?, ?)", table)) {
        if (r[1].toInt() > 0)
            primary.append({r[1].toInt(), r[0].toString()});
        if (r[2].toInt() != 0)
            keys.NotNull.insert(r[0].toString());
        if (r[3].toInt() == 2 || r[3].toInt() == 3) // a generated column, virtual or stored
            keys.Generated.insert(r[0].toString());
    }
    std::sort(primary.begin(), primary.end());
    for (const auto &p : primary)
        keys.PrimaryKey.append(p.second);
    // Each key column is compared as its index compares it: a column declared NOCASE under a
    // BINARY unique index holds 'a' and 'A', which the column's own rule finds equal.
    auto keyColumns = [&](const QString &index) {
        return rows("SELECT name, coll FROM pragma_index_xinfo(?, ?) WHERE key = 1 "
                    "ORDER BY seqno",
                    index);
    };
    const auto pkIndex =
        rows("SELECT name FROM pragma_index_list(?, ?) WHERE origin = 'pk'", table);
    if (!pkIndex.isEmpty()) {
        QHash<QString, QString> byColumn;
        for (const auto &c : keyColumns(pkIndex[0][0].toString()))
            byColumn.insert(c[0].toString(), c[1].toString());
        for (const QString &column : keys.PrimaryKey)
            keys.PrimaryKeyCollations.append(byColumn.value(column));
    }
    // A partial index leaves the rows outside its WHERE free to repeat.
    const auto indexes = rows("SELECT name FROM pragma_index_list(?, ?) "
                              "WHERE \"unique\" = 1 AND partial = 0 AND origin <> 'pk'",
                              table);
    for (const auto &ix : indexes) {
        TDbTableKeys::TUnique u;
        u.Name = ix[0].toString();
        for (const auto &c : keyColumns(u.Name)) {
            u.Columns.append(c[0].isNull() ? QString() : c[0].toString());
            u.Collations.append(c[1].toString());
        }
        keys.UniqueIndexes.append(u);
    }
    return keys;
}

QString TOdbcSession::InsertedRowCondition(const QString &, const QString &schema,
                                           const QString &table)
{
    if (!m_sqlite)
        return {};
    const QString db = schema.isEmpty() ? QStringLiteral("main") : schema;
    // A WITHOUT ROWID table has no rowid.
    if (PragmaRows(*this,
                   "SELECT 1 FROM pragma_table_list WHERE schema = ? AND name = ? COLLATE "
                   "NOCASE AND type = 'table' AND wr = 0",
                   db, table)
            .isEmpty())
        return {};
    // Each of these names the rowid unless a column of the table takes it.
    QSet<QString> columns;
    for (const auto &r :
         PragmaRows(*this, "SELECT lower(name) FROM pragma_table_xinfo(?, ?)", table, db))
        columns.insert(r.value(0).toString());
    for (const char *name : {"rowid", "_rowid_", "oid"})
        if (!columns.contains(QLatin1String(name)))
            return QStringLiteral("%1 = last_insert_rowid()").arg(QLatin1String(name));
    return {};
}
