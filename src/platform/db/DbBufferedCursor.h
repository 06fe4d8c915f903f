#pragma once

#include "DbCursor.h"

#include <QVector>

// A cursor over rows already read into memory (metadata, procedure calls).
class TDbBufferedCursor : public IDbCursor
{
public:
    TDbBufferedCursor(QVector<TDbColumnDesc> columns, QVector<QVector<QVariant>> rows,
                      qint64 rowsAffected = -1, QVector<QVariant> outputs = {});

    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override {}
    QVector<QVariant> OutputValues() const override { return m_outputs; }

    // Reads a whole cursor into memory (rows as typed values).
    static QVector<QVector<QVariant>> ReadAll(IDbCursor &cursor);

private:
    QVector<TDbColumnDesc> m_columns;
    QVector<QVector<QVariant>> m_rows;
    qint64 m_rowsAffected;
    QVector<QVariant> m_outputs;
    int m_next = 0;
};
