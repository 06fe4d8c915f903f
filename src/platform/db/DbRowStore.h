#pragma once

#include "DbTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// How a column's values are kept in the row store.
enum class TDbStorage : uint8_t
{
    Bool,     // 1 byte
    Int32,    // 4 bytes
    Int64,    // 8 bytes
    Double,   // 8 bytes
    Date,     // 4 bytes: days since 1970-01-01
    Time,     // 8 bytes: microseconds since midnight
    DateTime, // 8 bytes: microseconds since 1970-01-01 00:00 (wall clock, no zone)
    Text,     // UTF-8 bytes (also exact decimals and GUIDs)
    Bytes     // raw bytes
};

// Storage class that a field type is kept in.
TDbStorage StorageForFieldType(TFieldType type);

// Compact row storage: rows are encoded one after another into large byte chunks (a null
// bitmap, an exact-text bitmap, fixed-width slots, then the variable-length data); an index of
// 8 bytes a row gives random access by row number. No per-cell heap objects. The index is a
// permutation, so sorting, inserting and deleting rows move index entries, not row bytes; a
// changed row is re-encoded at the end of the last chunk.
//
// A cell of a number, date or time column whose server value the typed slot cannot hold
// exactly (a BC date, infinity, a duration past a day) keeps the server's text instead: the
// slot then holds only its sort position, and the cell reads as text. A time stamp with a zone
// offset reads as text too, but is held as its instant (the slot) and its offset, from which
// its text is written when read.
class TDbRowStore
{
public:
    // Frees a chunk: mapped ones (Mapped bytes) are unmapped, the others freed.
    struct TChunkFree
    {
        size_t Mapped = 0;
        void operator()(uint8_t *p) const noexcept;
    };

    explicit TDbRowStore(QVector<TDbStorage> columns = {});
    ~TDbRowStore();
    TDbRowStore(const TDbRowStore &) = delete;
    TDbRowStore &operator=(const TDbRowStore &) = delete;
    TDbRowStore(TDbRowStore &&) = default;
    TDbRowStore &operator=(TDbRowStore &&) = default;

    int ColumnCount() const { return int(m_columns.size()); }
    TDbStorage ColumnStorage(int col) const { return m_columns[col]; }
    int RowCount() const { return int(m_index.size()); }
    // Bytes held by chunks and index (for tests and the benchmark).
    qint64 MemoryUsed() const;
    void Clear();

    // Writing a row: BeginRow, then one Set* or SetNull per column (unset columns are null),
    // then EndRow (appends) or EndRowAt (inserts before row) or EndRowReplace (replaces row).
    void BeginRow();
    void SetNull(int col);
    void SetBool(int col, bool v);
    void SetInt32(int col, int32_t v);
    void SetInt64(int col, int64_t v);
    void SetDouble(int col, double v);
    void SetDate(int col, int32_t daysSinceEpoch);
    void SetTime(int col, int64_t usecsSinceMidnight);
    void SetDateTime(int col, int64_t usecsSinceEpoch);
    void SetText(int col, const char *utf8, int len);
    void SetText(int col, const QString &text);
    void SetBytes(int col, const char *data, int len);
    // Keeps a value of a fixed-width column (not Bool) as its exact text; call after a typed
    // setter that gave the cell its sort position.
    void SetExactText(int col, const char *utf8, int len);
    // A time stamp with a zone offset (a DateTime column): its instant in microseconds since
    // 1970 UTC and its offset in seconds east; it reads as DbTimeText::ZonedText.
    void SetZonedDateTime(int col, int64_t instantUsecs, int32_t offsetSecs);
    // Converts and stores a QVariant in the column's storage (null for an invalid or null one).
    // Text for a date or time column is read as the servers write it, and kept as exact text
    // when the typed slot cannot hold it.
    void SetVariant(int col, const QVariant &value);
    // Copies a cell of another store (a column of the same storage) as it is held: its typed
    // value, exact text, zone offset or null.
    void CopyCell(int col, const TDbRowStore &from, int row, int fromCol);
    void EndRow();
    void EndRowAt(int row);
    void EndRowReplace(int row);
    void DeleteRow(int row);

    // Reading (row and column must be valid). The typed getters of an exact-text cell give its
    // sort position.
    bool IsNull(int row, int col) const;
    bool IsExactText(int row, int col) const;
    // An exact-text cell held as an instant and an offset: GetDateTime is the instant.
    bool IsZoned(int row, int col) const;
    int32_t GetZoneOffset(int row, int col) const;
    bool GetBool(int row, int col) const;
    int32_t GetInt32(int row, int col) const;
    int64_t GetInt64(int row, int col) const;
    double GetDouble(int row, int col) const;
    int32_t GetDate(int row, int col) const;
    int64_t GetTime(int row, int col) const;
    int64_t GetDateTime(int row, int col) const;
    // Text and bytes (and the text of exact-text cells) point into the store; valid until the
    // store changes. A zoned cell has no text to point to: GetText writes it.
    const char *GetData(int row, int col, int *len) const;
    QString GetText(int row, int col) const;
    QByteArray GetBytes(int row, int col) const;
    // Typed value: bool, int, qlonglong, double, QDate, QTime, QDateTime, QString or
    // QByteArray; a null QVariant of the column's meta type for null. What the Qt type cannot
    // hold comes as text: exact-text cells, and times with microseconds that are not whole
    // milliseconds ("2024-01-02 03:04:05.123456", read back by SetVariant).
    QVariant GetVariant(int row, int col) const;

    // Changes the storage of one column, rewriting every row (between rows only): convert sets
    // the column's new value for a non-null cell of row on the store being filled (through its
    // Set* calls); the other columns keep their values.
    void RetypeColumn(int col, TDbStorage storage,
                      const std::function<void(TDbRowStore &to, int row)> &convert);

    // Reorders rows: the new order lists old row numbers.
    void Reorder(const std::vector<uint64_t> &newIndex);
    // The same taking the new order over; gives back the old one.
    std::vector<uint64_t> ExchangeIndex(std::vector<uint64_t> &&newIndex)
    {
        m_index.swap(newIndex);
        return std::move(newIndex);
    }
    const std::vector<uint64_t> &Index() const { return m_index; }

    static QDate DateFromDays(int32_t days);
    static int32_t DaysFromDate(const QDate &d);
    static QDateTime DateTimeFromUsecs(int64_t usecs);
    static int64_t UsecsFromDateTime(const QDateTime &dt);

private:
    const uint8_t *RowPtr(int row) const;
    const uint8_t *Slot(int row, int col) const;
    // Where the exact text of col starts in the row at base (its length word first), and
    // whether the cell has one.
    uint32_t DataStart(const uint8_t *base, int col) const;
    bool ExactAt(const uint8_t *base, int col) const;
    uint64_t Commit();

    QVector<TDbStorage> m_columns;
    QVector<int> m_slotOffset; // offset of each column's fixed slot within a row
    int m_bitmapBytes = 0;
    int m_exactBytes = 0; // exact-text bitmap: present when a column can hold exact text
    int m_fixedBytes = 0; // bitmaps + slots
    std::vector<std::unique_ptr<uint8_t[], TChunkFree>> m_chunks;
    std::vector<uint32_t> m_chunkUsed;
    std::vector<uint32_t> m_chunkSize;
    std::vector<uint64_t> m_index;                       // chunk << 32 | offset
    QByteArray m_row;                                    // row under construction
    QByteArray m_var;                                    // its variable part
    std::vector<std::pair<uint32_t, uint32_t>> m_varPos; // per column: offset, length in m_var
};
