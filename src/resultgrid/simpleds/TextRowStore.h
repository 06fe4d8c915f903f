#pragma once

#include "CellTextSink.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Rows of optional texts packed into large byte blocks, with no heap object per cell. A row is
// its cell count, one 32-bit end offset per cell (flags in the top bits: null, UTF-16) and the
// cells' bytes: UTF-8 for texts given as UTF-8 or plain ASCII, UTF-16 units for any other text
// (kept exactly, lone surrogates included). An index of row addresses gives random access;
// deleting a row drops its index entry, replacing one appends the new row.
class TTextRowStore : public ICellTextSink
{
public:
    TTextRowStore();
    ~TTextRowStore();
    TTextRowStore(const TTextRowStore &) = delete;
    TTextRowStore &operator=(const TTextRowStore &) = delete;

    int RowCount() const { return int(m_index.size()); }
    // Cells of a row (rows may differ when their writers did).
    int CellCount(int row) const;
    void Clear();
    // Bytes held by blocks and index.
    qint64 MemoryUsed() const;

    // Writing: BeginRow, one Add* per cell, then EndRow (appends) or EndRowReplace.
    void BeginRow();
    void AddNull() override;
    void AddText(QStringView text) override;
    // A text, or null for none.
    void Add(const std::optional<QString> &text);
    // UTF-8 bytes as given (read back through QString::fromUtf8).
    void AddUtf8(const char *data, qsizetype len) override;
    void EndRow();
    void EndRowReplace(int row);
    void DeleteRow(int row);
    // Appends a copy of another store's row.
    void AppendRowOf(const TTextRowStore &source, int row);

    // A cell outside the row reads as an empty text (not null).
    bool IsNull(int row, int col) const;
    std::optional<QString> Get(int row, int col) const;

private:
    struct TCell
    {
        const uint8_t *data = nullptr;
        uint32_t len = 0;
        bool null = false;
        bool utf16 = false;
    };
    TCell Cell(int row, int col) const;
    uint8_t *Reserve(size_t size);
    void AddCell(const void *data, size_t len, uint32_t flags);

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    size_t m_blockUsed = 0;
    size_t m_blockSize = 0;
    qint64 m_allocated = 0;
    std::vector<const uint8_t *> m_index;
    std::vector<uint32_t> m_ends; // row being written
    std::vector<uint8_t> m_data;
};
