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

    // Columns of SQLite expressions take the type of their first value (for statements, not
    // catalog results). Set before Describe.
    void SetValueTyping(bool on) { m_valueTyping = on; }
    // Reads the result description (after the statement ran).
    void Describe();
    const QVector<TDbColumnDesc> &Columns() const override { return m_columns; }
    qint64 RowsAffected() const override { return m_rowsAffected; }
    int Fetch(TDbRowStore &store, int maxRows) override;
    void Close() noexcept override;
    void TypeColumnsLike(const QVector<TDbColumnDesc> &earlier) override;
    bool TellsValueClasses() const override;
    void MayReadAgain() override { m_mayReadAgain = true; }
    QVector<QVariant> OutputValues() const override { return m_outputs; }

    void SetRowsAffected(qint64 n) { m_rowsAffected = n; }
    void SetOutputs(QVector<QVariant> outputs) { m_outputs = std::move(outputs); }
    SQLHSTMT Statement() const { return m_stmt; }
    // Buffers bound to parameters live as long as the cursor.
    std::vector<QByteArray> Buffers;
    std::vector<SQLLEN> Indicators;
    std::vector<SQLSMALLINT> CTypes; // the C type each buffer was bound as

    static TFieldType FieldTypeOfSql(SQLSMALLINT sqlType);

private:
    QString Attribute(SQLUSMALLINT col, SQLUSMALLINT field);
    // psqlODBC: which of the column's values come rewritten (InexactKey, StandInKeys).
    static void MarkRewrittenKeys(TDbColumnDesc &d);
    // One value of the current row into buf (text as UTF-8 or bytes); false for null. Long
    // values: the rest is read in one call once the first piece told the length.
    bool ReadChars(SQLUSMALLINT col, SQLSMALLINT ctype, std::vector<char> &buf, qsizetype *len);
    bool ReadWide(SQLUSMALLINT col, QString *text);
    // SQLite's statement standing on the row just fetched, its classes read (null when not
    // known).
    void *SqliteRowStatement(int columns);
    void FetchSqliteRow(TDbRowStore &store);
    // The row's values from SQLite's statement (stmt), by the classes just read.
    void ReadSqliteValues(void *stmt);
    void FetchTypedRow(TDbRowStore &store);
    // A column whose values did not all fit its type becomes text (or a wider integer).
    void Retype(TDbRowStore &store, int col, TDbStorage storage);

    TOdbcSession &m_session;
    SQLHSTMT m_stmt;
    QVector<TDbColumnDesc> m_columns;
    QVector<TDbStorage> m_storage;
    qint64 m_rowsAffected = -1;
    bool m_done = false;
    QVector<QVariant> m_outputs;
    std::vector<char> m_scratch;
    // SQLite: each row's values (as text where a number's column needs one), then typed by
    // the declared type.
    std::vector<std::vector<char>> m_cells;
    std::vector<const char *> m_cellData; // into m_cells or SQLite's own buffers
    std::vector<qsizetype> m_cellLen;
    std::vector<bool> m_cellNull;
    struct TCellValue
    {
        int64_t i;
        double d;
    };
    std::vector<TCellValue> m_values; // the row's values once typed
    std::vector<char> m_classes;      // the row's storage classes

    // Columns without a declared type (expressions), typed by their first value.
    QVector<bool> m_provisional;
    bool m_declaredTypesRead = false; // (SQLite: from the first row's statement)
    bool m_valueTyping = false;
    // A statement the driver read at once, run again and stepped here beside the driver's
    // rows (MayReadAgain).
    bool m_mayReadAgain = false;
    bool m_firstRow = true;
    void *m_ownStep = nullptr;
};
