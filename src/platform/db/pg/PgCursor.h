#pragma once

#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <postgresql/libpq-fe.h>

class TPgSession;

// Rows of one statement arriving in libpq's single-row mode.
class TPgCursor : public IDbCursor
{
public:
    // The statement has been sent; reads up to its first row or its end. Throws EDbError.
    TPgCursor(TPgSession &session, bool mayCancel);
    ~TPgCursor() override;

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    qint64 RowsDiscarded() const override { return m_discarded; }

private:
    void Describe(PGresult *res);
    // Reads and drops what is left; afterCancel: the server was asked to stop, and a result
    // that still goes on past kDrainLimit rows is left unread by renewing the session.
    void Drain(bool afterCancel = false) noexcept;
    // Ends a COPY through the client's standard input or output, which this program does not
    // serve: libpq would return the same result for good. COPY FROM STDIN is ended with an
    // error from the server; the rows of COPY TO STDOUT are read and dropped and the statement
    // fails with m_copyRefusal.
    void EndCopy(PGresult *res) noexcept;

    TPgSession &m_session;
    bool m_mayCancel;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    QVector<bool> m_single; // real (float4) columns
    PGresult *m_pending = nullptr; // a row not yet stored
    bool m_done = false;
    qint64 m_rowsAffected = -1;
    qint64 m_discarded = 0;
    QString m_copyRefusal;
};
