#pragma once

#include "OdbcApi.h"

#include "platform/db/DbCursor.h"
#include "platform/db/DbRowStore.h"

#include <QByteArray>
#include <vector>

class TOdbcSession;

// Rows of one executed ODBC statement; owns the statement handle and the parameter buffers.
class TOdbcCursor : public IDbCursor
{
public:
    TOdbcCursor(TOdbcSession &session, SQLHSTMT stmt);
    ~TOdbcCursor() override;

    // Reads the result description (after the statement ran).
    void Describe();
    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    QVector<QVariant> OutputValues() const override { return m_outputs; }

    void SetRowsAffected(qint64 n) { m_rowsAffected = n; }
    void SetOutputs(QVector<QVariant> outputs) { m_outputs = std::move(outputs); }
    SQLHSTMT Statement() const { return m_stmt; }
    // Buffers bound to parameters live as long as the cursor.
    std::vector<QByteArray> Buffers;
    std::vector<SQLLEN> Indicators;

    static TFieldType FieldTypeOfSql(SQLSMALLINT sqlType);

private:
    QString Attribute(SQLUSMALLINT col, SQLUSMALLINT field);

    TOdbcSession &m_session;
    SQLHSTMT m_stmt;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    qint64 m_rowsAffected = -1;
    bool m_done = false;
    QVector<QVariant> m_outputs;
    std::vector<SQLWCHAR> m_wbuf;
};
