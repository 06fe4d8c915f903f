#pragma once

#include "FbSqlda.h"

#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <memory>

class TFbSession;

// The result of one Firebird statement: an open cursor whose rows are fetched as asked, the
// single row of an EXECUTE PROCEDURE, or only a count of changed rows.
class TFbCursor : public IDbCursor
{
public:
    enum class Mode
    {
        Stream,
        SingleRow,
        NoRows
    };
    // Takes over the statement handle (freed at Close; 0 when already freed).
    TFbCursor(TFbSession &session, isc_stmt_handle stmt, std::unique_ptr<TFbSqlda> out, Mode mode,
              qint64 rowsAffected);
    ~TFbCursor() override;

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;

private:
    void StoreRow(TDbRowStore &store);

    TFbSession &m_session;
    isc_stmt_handle m_stmt;
    std::unique_ptr<TFbSqlda> m_out;
    Mode m_mode;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    bool m_done = false;
    bool m_closed = false;
    qint64 m_rowsAffected;
};
