/*
 * Hands rows held in memory to a row store in portions, and drains another cursor into such rows.
 * Fetch moves one position forward through the rows and never back, so a cursor can be read once.
 */
#include "DbBufferedCursor.h"

#include "DbField.h"
#include "DbRowStore.h"

TDbBufferedCursor::TDbBufferedCursor(QVector<TDbColumnDesc> columns,
                                     QVector<QVector<QVariant>> rows, qint64 rowsAffected,
                                     QVector<QVariant> outputs)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_rowsAffected(rowsAffected),
      m_outputs(std::move(outputs))
{}

int TDbBufferedCursor::Fetch(TDbRowStore &store, int maxRows)
{
    int n = 0;
    while (n < maxRows && m_next < m_rows.size()) {
        const QVector<QVariant> &row = m_rows[m_next++];
        store.BeginRow();
        // A row shorter than the store's columns is filled up with null values.
        for (int c = 0; c < store.ColumnCount(); ++c)
            store.SetVariant(c, c < row.size() ? TDbField::ConvertTo(m_columns[c].DataType, row[c])
                                               : QVariant());
        store.EndRow();
        ++n;
    }
    return n;
}

QVector<QVector<QVariant>> TDbBufferedCursor::ReadAll(IDbCursor &cursor)
{
    QVector<TDbStorage> storage;
    for (const TDbColumnDesc &d : cursor.Columns())
        storage.append(StorageForFieldType(d.DataType));
    TDbRowStore store(storage);
    // Each Fetch adds to the same store: 2500 rows come as 1024, 1024 and 452, then 0 ends the
    // loop.
    while (cursor.Fetch(store, 1024) > 0) {
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(store.RowCount());
    for (int r = 0; r < store.RowCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < store.ColumnCount(); ++c)
            row.append(store.GetVariant(r, c));
        rows.append(row);
    }
    return rows;
}
