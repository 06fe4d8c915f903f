#pragma once

#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <mariadb/mysql.h>

#include <vector>

class TMysqlSession;

// Rows of a prepared statement over the binary protocol, read from the connection as they are
// fetched: a query's own rows, or the first result with rows of a procedure call (its other
// results are read off and their counts noted). Single-precision columns arrive as the singles
// the server holds; every other column as the client library's text of its value, which is the
// text the text protocol gives, so those read as they always do.
class TMysqlStmtCursor : public IDbCursor
{
public:
    // Takes over the prepared statement and runs it; meta is its result description, or null
    // for a procedure call, whose results are known once it ran. A query (mayCancel) is stopped
    // on the server when closed with rows unread; a call runs to its end. Throws EDbError.
    TMysqlStmtCursor(TMysqlSession &session, MYSQL_STMT *stmt, MYSQL_RES *meta, bool mayCancel);
    ~TMysqlStmtCursor() override;

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    qint64 RowsDiscarded() const override { return m_discarded; }

private:
    struct TColumn
    {
        std::vector<char> text;
        float single = 0;
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
    };
    // Moves to the next result with rows, noting the counts of those without; false at the end.
    bool NextResultSet();
    // The columns of the result in m_meta, and the buffers they are read into.
    void Describe();
    void Bind();
    // Reads the texts that did not fit their buffers, growing those for the rows to come.
    void FetchTruncated();
    // Reads the results after the one shown; throws the error one of them carries.
    void ReadLaterResults();
    // Frees the statement (once all rows were read or dropped).
    void Release() noexcept;
    [[noreturn]] void FailStatement();

    TMysqlSession &m_session;
    MYSQL_STMT *m_stmt;
    MYSQL_RES *m_meta;
    bool m_mayCancel;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    QVector<bool> m_bits;
    std::vector<bool> m_single;
    std::vector<TColumn> m_values;
    std::vector<MYSQL_BIND> m_binds;
    bool m_done = false;
    qint64 m_discarded = 0;
    qint64 m_rowsAffected = -1;
};
