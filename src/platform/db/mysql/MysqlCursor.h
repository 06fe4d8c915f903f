#pragma once

#include "platform/db/DbCharset.h"
#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <mariadb/mysql.h>

class TMysqlSession;
struct TMysqlApi;

// Rows of one statement streamed from the server (unbuffered result: rows are read from the
// connection as they are fetched, never all at once).
class TMysqlCursor : public IDbCursor
{
public:
    // The statement has been sent; reads up to its first result set or its end. Throws EDbError.
    // A reading statement (mayCancel) is stopped on the server when closed with rows unread.
    TMysqlCursor(TMysqlSession &session, bool mayCancel);
    ~TMysqlCursor() override;

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    qint64 RowsDiscarded() const override { return m_discarded; }

    // The columns of a result, how the store keeps each, and which are BIT(n) (raw bytes);
    // names arrive in the session's results character set. TIMESTAMP columns note the zone
    // their values are shown in (TMysqlSession::ResultTimeZone).
    static void Describe(const TMysqlApi &api, MYSQL_RES *res, QVector<TDbColumnDesc> &columns,
                         QVector<TDbStorage> &storage, QVector<bool> &bits,
                         const TDbCharset &charset, const QString &timeZone);

private:
    // Moves to the next result with rows, noting the counts of results without; false at the end.
    bool NextResultSet();
    // Reads and drops every result still pending on the connection.
    void Drain() noexcept;

    TMysqlSession &m_session;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    QVector<bool> m_bits; // BIT(n) columns arrive as raw bytes
    MYSQL_RES *m_res = nullptr;
    bool m_mayCancel;
    bool m_done = false;
    qint64 m_discarded = 0;
    qint64 m_rowsAffected = -1;
};
