/*
 * Packs rows of optional texts into large byte blocks and reads them back by row and column.
 * BeginRow empties two scratch buffers, the Add methods append a cell's bytes to m_data and its
 * end offset to m_ends, and EndRow copies both into a block behind the cell count and records the
 * row's address in m_index. Readers start from that address and go through Cell. Blocks are
 * released only by Clear or destruction, so row addresses stay valid while rows are added.
 */
#include "TextRowStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr uint32_t kNull = 0x80000000u;
constexpr uint32_t kUtf16 = 0x40000000u;
constexpr uint32_t kOffsetMask = 0x3FFFFFFFu;
constexpr size_t kBlockSize = size_t(4) << 20;

uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool IsAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

TTextRowStore::TTextRowStore() = default;
TTextRowStore::~TTextRowStore() = default;

void TTextRowStore::Clear()
{
    m_blocks.clear();
    m_blockUsed = m_blockSize = 0;
    m_allocated = 0;
    m_index.clear();
    m_index.shrink_to_fit();
    m_ends.clear();
    m_data.clear();
}

qint64 TTextRowStore::MemoryUsed() const
{
    return m_allocated + qint64(m_index.capacity() * sizeof(const uint8_t *));
}

void TTextRowStore::BeginRow()
{
    m_ends.clear();
    m_data.clear();
}

void TTextRowStore::AddCell(const void *data, size_t len, uint32_t flags)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    m_data.insert(m_data.end(), bytes, bytes + len);
    // The top two bits of an end offset carry flags, so an offset past 0x3FFFFFFF would run into
    // them. After the throw the bytes stay in m_data until BeginRow or Clear empties it.
    if (m_data.size() > kOffsetMask)
        throw std::length_error("row too long for the text store");
    m_ends.push_back(uint32_t(m_data.size()) | flags);
}

void TTextRowStore::AddNull()
{
    AddCell(nullptr, 0, kNull);
}

void TTextRowStore::AddText(QStringView text)
{
    if (IsAscii(text)) {
        // ASCII is already valid UTF-8, so the units are narrowed straight into m_data and AddCell
        // only records the end.
        const size_t at = m_data.size();
        m_data.resize(at + size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            m_data[at + size_t(i)] = uint8_t(text[i].unicode());
        AddCell(nullptr, 0, 0);
    } else {
        AddCell(text.utf16(), size_t(text.size()) * sizeof(char16_t), kUtf16);
    }
}

void TTextRowStore::Add(const std::optional<QString> &text)
{
    if (text)
        AddText(*text);
    else
        AddNull();
}

void TTextRowStore::AddUtf8(const char *data, qsizetype len)
{
    AddCell(data, size_t(len), 0);
}

uint8_t *TTextRowStore::Reserve(size_t size)
{
    size = (size + 3) & ~size_t(3); // rows start 4-aligned
    // A row never spans blocks: the rest of the current block stays unused, and a row over 4 MiB
    // gets a block of its own size.
    if (m_blocks.empty() || m_blockUsed + size > m_blockSize) {
        const size_t blockSize = std::max(kBlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(blockSize));
        m_blockSize = blockSize;
        m_blockUsed = 0;
        m_allocated += qint64(blockSize);
    }
    uint8_t *to = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += size;
    return to;
}

// Cells "ab", null and "c" give the ends 2, 2 with kNull, and 3; the head takes 16 bytes, and
// Reserve rounds the total of 19 up to 20.
void TTextRowStore::EndRow()
{
    const uint32_t n = uint32_t(m_ends.size());
    const size_t head = sizeof(uint32_t) * (1 + size_t(n));
    uint8_t *to = Reserve(head + m_data.size());
    std::memcpy(to, &n, sizeof n);
    if (n)
        std::memcpy(to + sizeof n, m_ends.data(), n * sizeof(uint32_t));
    if (!m_data.empty())
        std::memcpy(to + head, m_data.data(), m_data.size());
    m_index.push_back(to);
}

void TTextRowStore::EndRowReplace(int row)
{
    // The new row is appended first, then its address takes over the old slot; the replaced bytes
    // stay in their block until Clear.
    EndRow();
    m_index[size_t(row)] = m_index.back();
    m_index.pop_back();
}

void TTextRowStore::DeleteRow(int row)
{
    m_index.erase(m_index.begin() + row);
}

void TTextRowStore::AppendRowOf(const TTextRowStore &source, int row)
{
    const uint8_t *p = source.m_index[size_t(row)];
    const uint32_t n = ReadU32(p);
    // The last cell's end is also the length of the row's cell bytes.
    const uint32_t dataLen = n ? ReadU32(p + sizeof(uint32_t) * n) & kOffsetMask : 0;
    const size_t size = sizeof(uint32_t) * (1 + size_t(n)) + dataLen;
    uint8_t *to = Reserve(size);
    std::memcpy(to, p, size);
    m_index.push_back(to);
}

int TTextRowStore::CellCount(int row) const
{
    return int(ReadU32(m_index[size_t(row)]));
}

TTextRowStore::TCell TTextRowStore::Cell(int row, int col) const
{
    TCell cell;
    const uint8_t *p = m_index[size_t(row)];
    const uint32_t n = ReadU32(p);
    if (col < 0 || uint32_t(col) >= n)
        return cell;
    const uint32_t end = ReadU32(p + sizeof(uint32_t) * (1 + col));
    const uint32_t start = col ? ReadU32(p + sizeof(uint32_t) * col) & kOffsetMask : 0;
    cell.data = p + sizeof(uint32_t) * (1 + n) + start;
    cell.len = (end & kOffsetMask) - start;
    cell.null = end & kNull;
    cell.utf16 = end & kUtf16;
    return cell;
}

bool TTextRowStore::IsNull(int row, int col) const
{
    return Cell(row, col).null;
}

std::optional<QString> TTextRowStore::Get(int row, int col) const
{
    const TCell c = Cell(row, col);
    if (c.null)
        return std::nullopt;
    if (!c.utf16)
        return QString::fromUtf8(reinterpret_cast<const char *>(c.data), qsizetype(c.len));
    QString s(qsizetype(c.len / sizeof(char16_t)), Qt::Uninitialized);
    // After an ASCII cell of odd length the UTF-16 bytes start at an odd address, so they are
    // copied rather than read in place.
    std::memcpy(s.data(), c.data, c.len);
    return s;
}
