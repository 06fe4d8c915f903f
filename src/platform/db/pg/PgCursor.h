#pragma once

#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <postgresql/libpq-fe.h>

#include <QByteArray>

#include <optional>

class TPgSession;

// Rows of one statement arriving in libpq's single-row mode.
class TPgCursor : public IDbCursor
{
public:
    // The statement has been sent; reads up to its first row or its end. copyIn: the data a
    // COPY ... FROM STDIN reads (none: such a COPY fails). Throws EDbError.
    TPgCursor(TPgSession &session, bool mayCancel, std::optional<QByteArray> copyIn = {});
    ~TPgCursor() override;

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    qint64 RowsDiscarded() const override { return m_discarded; }
    bool RowsStandBeforeError() const override { return m_copyOut; }
    // The server's count of a COPY leaves out its header line; the lines fetched hold it.
    qint64 HeaderRows() const override
    {
        return m_copyOut && m_done && m_rowsAffected >= 0 && m_copyLines > m_rowsAffected
                   ? m_copyLines - m_rowsAffected
                   : 0;
    }

private:
    void Describe(PGresult *res);
    // Reads and drops what is left; afterCancel: the server was asked to stop, and a result
    // that still goes on past kDrainLimit rows is left unread by renewing the session.
    void Drain(bool afterCancel = false) noexcept;
    // Ends a COPY through the client's standard input or output, which libpq would otherwise
    // return for good: COPY FROM STDIN gets m_copyIn as its data (without it the server ends
    // it with an error); the rows of a COPY TO STDOUT met while draining are read and dropped.
    void EndCopy(PGresult *res) noexcept;
    // The first COPY TO STDOUT of the statement: its lines become the rows of one text
    // column, fetched as a query's rows are.
    void BeginCopyOut(PGresult *res);
    int FetchCopyOut(TDbRowStore &store, int maxRows);
    // After the last line: the statement's own results (its row count, or its error).
    void EndCopyOut();

    TPgSession &m_session;
    bool m_mayCancel;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    QVector<bool> m_single; // real (float4) columns
    PGresult *m_pending = nullptr; // a row not yet stored
    bool m_done = false;
    qint64 m_rowsAffected = -1;
    qint64 m_discarded = 0;
    std::optional<QByteArray> m_copyIn;
    bool m_copyOut = false; // rows come from a COPY TO STDOUT
    qint64 m_copyLines = 0; // lines of it fetched
};
