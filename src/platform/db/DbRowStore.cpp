#include "DbRowStore.h"

#include "DbTextParse.h"
#include "DbTimeText.h"

#include "platform/KeptBytesUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/mman.h>

namespace {
constexpr uint32_t kChunkBytes = 1u << 20;
// Chunks after the first are larger and in huge pages: filling fresh memory page by page
// costs more than copying the rows into it (a million rows touch some 20,000 small pages).
// A small result keeps its one small chunk.
constexpr uint32_t kHugePageBytes = 2u << 20;
constexpr uint32_t kLargeChunkBytes = 2 * kHugePageBytes;
// A store that held this much gives the allocator's free memory back when it lets go of it.
constexpr qint64 kTrimAfterBytes = 16 << 20;

// The larger chunks are mapped from the system, not taken from the allocator, so that a freed
// result goes back to the system at once: the allocator keeps blocks of this size in the arena
// of the thread that fetched them (once its threshold for mapping has risen past them), and a
// long-lived allocation beside them pins the whole arena.
uint8_t *MapRowChunk(size_t bytes)
{
    const size_t span = bytes + kHugePageBytes;
    void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Aligned to a huge page: the slack before and after goes back.
    const uintptr_t start = uintptr_t(p);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + span > aligned + bytes)
        munmap(reinterpret_cast<void *>(aligned + bytes), start + span - (aligned + bytes));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE); // a hint
#endif
    return reinterpret_cast<uint8_t *>(aligned);
}

// A chunk and what frees it: mapped chunks are unmapped, the small one is freed.
std::unique_ptr<uint8_t[], TDbRowStore::TChunkFree> AllocRowChunk(uint32_t bytes, bool huge)
{
    if (huge) {
        // Whole huge pages (a row larger than a chunk asks for any size).
        const size_t whole =
            (size_t(bytes) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        return {MapRowChunk(whole), TDbRowStore::TChunkFree{whole}};
    }
    void *p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return {static_cast<uint8_t *>(p), TDbRowStore::TChunkFree{0}};
}
constexpr int64_t kUsecsPerDay = 86400LL * 1000000LL;
constexpr qint64 kEpochJulianDay = 2440588;

int SlotSize(TDbStorage s)
{
    switch (s) {
    case TDbStorage::Bool:
        return 1;
    case TDbStorage::Int32:
    case TDbStorage::Date:
        return 4;
    case TDbStorage::Int64:
    case TDbStorage::Double:
    case TDbStorage::Time:
    case TDbStorage::DateTime:
        return 8;
    case TDbStorage::Text:
    case TDbStorage::Bytes:
        return 4; // end offset of the data
    }
    return 0;
}

bool IsVar(TDbStorage s)
{
    return s == TDbStorage::Text || s == TDbStorage::Bytes;
}

// Fixed-width columns whose cells may hold exact text instead (a slot wide enough for a sort
// position).
bool CanHoldExactText(TDbStorage s)
{
    return !IsVar(s) && s != TDbStorage::Bool;
}

// An integer's text the double read from it does not hold (past 2^53: 9007199254740993), as
// SQLite keeps it in a NUMERIC column: a key read back that way would name its neighbour.
bool IntegerPastDouble(const QByteArray &Text, double D)
{
    qsizetype i = Text.startsWith('-') || Text.startsWith('+') ? 1 : 0;
    if (i == Text.size())
        return false;
    for (qsizetype k = i; k < Text.size(); ++k)
        if (Text.at(k) < '0' || Text.at(k) > '9')
            return false;
    while (i + 1 < Text.size() && Text.at(i) == '0')
        ++i;
    const QByteArray digits = Text.mid(i);
    const QByteArray held = QByteArray::number(std::fabs(D), 'f', 0);
    return held != digits;
}

template <typename T> T Load(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The length word before an exact text; with its top bit set it is a zoned time stamp's offset
// instead, and no text follows.
constexpr uint32_t kZonedWord = 0x80000000u;
constexpr int64_t kOffsetBias = 0x40000000;

uint32_t ExactLength(uint32_t word)
{
    return (word & kZonedWord) ? 0 : word;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

TDbStorage StorageForFieldType(TFieldType type)
{
    switch (type) {
    case ftBoolean:
        return TDbStorage::Bool;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return TDbStorage::Int32;
    case ftLargeint:
    case ftLongWord:
        return TDbStorage::Int64;
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
        return TDbStorage::Double;
    case ftDate:
        return TDbStorage::Date;
    case ftTime:
        return TDbStorage::Time;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return TDbStorage::DateTime;
    default:
        return IsBinaryFieldType(type) ? TDbStorage::Bytes : TDbStorage::Text;
    }
}

TDbRowStore::TDbRowStore(QVector<TDbStorage> columns) : m_columns(std::move(columns))
{
    m_bitmapBytes = (int(m_columns.size()) + 7) / 8;
    m_exactBytes =
        std::any_of(m_columns.begin(), m_columns.end(), CanHoldExactText) ? m_bitmapBytes : 0;
    int off = m_bitmapBytes + m_exactBytes;
    for (TDbStorage s : m_columns) {
        m_slotOffset.append(off);
        off += SlotSize(s);
    }
    m_fixedBytes = off;
}

void TDbRowStore::TChunkFree::operator()(uint8_t *p) const noexcept
{
    if (Mapped)
        munmap(p, Mapped);
    else
        std::free(p);
}

TDbRowStore::~TDbRowStore()
{
    Clear();
}

qint64 TDbRowStore::MemoryUsed() const
{
    qint64 total = qint64(m_index.capacity()) * 8;
    for (uint32_t s : m_chunkSize)
        total += s;
    return total;
}

void TDbRowStore::Clear()
{
    const bool large = MemoryUsed() >= kTrimAfterBytes;
    m_chunks.clear();
    m_chunkUsed.clear();
    m_chunkSize.clear();
    m_index.clear();
    m_index.shrink_to_fit();
    // The index and what the fetch left around the rows lie in the allocator's arenas, which
    // keep freed memory for later: a large result's share goes back to the system now.
    if (large)
        malloc_trim(0);
}

void TDbRowStore::BeginRow()
{
    // The buffers keep their capacity from row to row: no allocation per row.
    if (m_row.size() != m_fixedBytes)
        m_row.resize(m_fixedBytes);
    char *row = m_row.data();
    std::memset(row, 0xFF, size_t(m_bitmapBytes));
    std::memset(row + m_bitmapBytes, 0, size_t(m_fixedBytes - m_bitmapBytes));
    m_var.resize(0);
    m_varPos.assign(size_t(m_columns.size()), {0, 0});
}

void TDbRowStore::SetNull(int col)
{
    m_row.data()[col >> 3] |= char(1 << (col & 7));
    if (m_exactBytes)
        m_row.data()[m_bitmapBytes + (col >> 3)] &= char(~(1 << (col & 7)));
    m_varPos[size_t(col)] = {0, 0};
}

#define TAVRIMOOR_SET_FIXED(value)                                                                 \
    m_row.data()[col >> 3] &= char(~(1 << (col & 7)));                                             \
    std::memcpy(m_row.data() + m_slotOffset[col], &(value), sizeof(value))

void TDbRowStore::SetBool(int col, bool v)
{
    uint8_t b = v ? 1 : 0;
    TAVRIMOOR_SET_FIXED(b);
}
void TDbRowStore::SetInt32(int col, int32_t v)
{
    TAVRIMOOR_SET_FIXED(v);
}
void TDbRowStore::SetInt64(int col, int64_t v)
{
    TAVRIMOOR_SET_FIXED(v);
}
void TDbRowStore::SetDouble(int col, double v)
{
    TAVRIMOOR_SET_FIXED(v);
}
void TDbRowStore::SetDate(int col, int32_t v)
{
    TAVRIMOOR_SET_FIXED(v);
}
void TDbRowStore::SetTime(int col, int64_t v)
{
    TAVRIMOOR_SET_FIXED(v);
}
void TDbRowStore::SetDateTime(int col, int64_t v)
{
    TAVRIMOOR_SET_FIXED(v);
}
#undef TAVRIMOOR_SET_FIXED

void TDbRowStore::SetText(int col, const char *utf8, int len)
{
    SetBytes(col, utf8, len);
}

void TDbRowStore::SetText(int col, const QString &text)
{
    // As GetText reads it: a byte kept from a session that passed it unconverted (a NONE
    // column's) goes back as that byte, so a row read again keeps its key.
    const QByteArray utf8 = KeptBytesUtf8::Encode(text);
    SetBytes(col, utf8.constData(), int(utf8.size()));
}

void TDbRowStore::SetBytes(int col, const char *data, int len)
{
    m_row.data()[col >> 3] &= char(~(1 << (col & 7)));
    m_varPos[size_t(col)] = {uint32_t(m_var.size()), uint32_t(len)};
    m_var.append(data, len);
}

void TDbRowStore::SetExactText(int col, const char *utf8, int len)
{
    Q_ASSERT(CanHoldExactText(m_columns[col]));
    m_row.data()[col >> 3] &= char(~(1 << (col & 7)));
    m_row.data()[m_bitmapBytes + (col >> 3)] |= char(1 << (col & 7));
    m_varPos[size_t(col)] = {uint32_t(m_var.size()), uint32_t(len)};
    m_var.append(utf8, len);
}

void TDbRowStore::SetZonedDateTime(int col, int64_t instantUsecs, int32_t offsetSecs)
{
    Q_ASSERT(m_columns[col] == TDbStorage::DateTime);
    SetDateTime(col, instantUsecs);
    m_row.data()[m_bitmapBytes + (col >> 3)] |= char(1 << (col & 7));
    m_varPos[size_t(col)] = {0, kZonedWord | uint32_t(int64_t(offsetSecs) + kOffsetBias)};
}

void TDbRowStore::SetVariant(int col, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        SetNull(col);
        return;
    }
    const TDbStorage storage = m_columns[col];
    if (value.typeId() == QMetaType::QString &&
        (storage == TDbStorage::Date || storage == TDbStorage::Time ||
         storage == TDbStorage::DateTime)) {
        const QByteArray text = value.toString().toUtf8();
        DbTimeText::Store(*this, col, storage, text.constData(), text.size());
        return;
    }
    if (value.typeId() == QMetaType::QString && CanHoldExactText(storage)) {
        // Numbers given as text (an exact-text cell read back, for one): read in the C
        // notation, else kept as they are.
        const QString text = value.toString();
        bool ok = false;
        if (storage == TDbStorage::Int32) {
            SetInt32(col, text.toInt(&ok));
        } else if (storage == TDbStorage::Int64) {
            SetInt64(col, text.toLongLong(&ok));
        } else {
            double d = 0;
            const QByteArray latin = text.toLatin1();
            ok = DbTextParse::ParseDouble(latin.constData(), latin.size(), d) &&
                 !IntegerPastDouble(latin, d);
            if (ok)
                SetDouble(col, d);
        }
        if (!ok) {
            const QByteArray utf8 = text.toUtf8();
            SetExactText(col, utf8.constData(), int(utf8.size()));
        }
        return;
    }
    switch (storage) {
    case TDbStorage::Bool:
        SetBool(col, value.toBool());
        break;
    case TDbStorage::Int32:
        SetInt32(col, value.toInt());
        break;
    case TDbStorage::Int64:
        SetInt64(col, value.toLongLong());
        break;
    case TDbStorage::Double:
        SetDouble(col, value.toDouble());
        break;
    case TDbStorage::Date:
        SetDate(col, DaysFromDate(value.toDate()));
        break;
    case TDbStorage::Time:
        SetTime(col, int64_t(value.toTime().msecsSinceStartOfDay()) * 1000);
        break;
    case TDbStorage::DateTime:
        SetDateTime(col, UsecsFromDateTime(value.toDateTime()));
        break;
    case TDbStorage::Text:
        SetText(col, value.toString());
        break;
    case TDbStorage::Bytes: {
        const QByteArray b = value.toByteArray();
        SetBytes(col, b.constData(), int(b.size()));
        break;
    }
    }
}

uint64_t TDbRowStore::Commit()
{
    // Variable parts go in column order; each slot of a text or bytes column then holds the
    // end offset of its data, and the text of an exact-text cell is preceded by its length.
    const char *exact = m_row.constData() + m_bitmapBytes;
    auto isExact = [&](int c) { return m_exactBytes && ((exact[c >> 3] >> (c & 7)) & 1); };
    uint32_t size = uint32_t(m_fixedBytes);
    for (int c = 0; c < m_columns.size(); ++c)
        if (IsVar(m_columns[c]))
            size += m_varPos[size_t(c)].second;
        else if (isExact(c))
            size += 4 + ExactLength(m_varPos[size_t(c)].second);
    if (m_chunks.empty() || m_chunkSize.back() - m_chunkUsed.back() < size) {
        const bool huge = !m_chunks.empty();
        const uint32_t chunk = std::max(huge ? kLargeChunkBytes : kChunkBytes, size);
        m_chunks.push_back(AllocRowChunk(chunk, huge));
        m_chunkSize.push_back(chunk);
        m_chunkUsed.push_back(0);
    }
    const size_t chunkNo = m_chunks.size() - 1;
    const uint32_t offset = m_chunkUsed.back();
    uint8_t *dst = m_chunks.back().get() + offset;
    std::memcpy(dst, m_row.constData(), size_t(m_fixedBytes));
    uint32_t pos = uint32_t(m_fixedBytes);
    for (int c = 0; c < m_columns.size(); ++c) {
        const bool var = IsVar(m_columns[c]);
        if (!var && !isExact(c))
            continue;
        auto [from, len] = m_varPos[size_t(c)];
        if (!var) {
            std::memcpy(dst + pos, &len, 4);
            pos += 4;
            len = ExactLength(len);
        }
        if (len)
            std::memcpy(dst + pos, m_var.constData() + from, len);
        pos += len;
        if (var)
            std::memcpy(dst + m_slotOffset[c], &pos, 4);
    }
    m_chunkUsed.back() += size;
    return (uint64_t(chunkNo) << 32) | offset;
}

void TDbRowStore::EndRow()
{
    m_index.push_back(Commit());
}

void TDbRowStore::EndRowAt(int row)
{
    const uint64_t ref = Commit();
    m_index.insert(m_index.begin() + std::clamp(row, 0, RowCount()), ref);
}

void TDbRowStore::EndRowReplace(int row)
{
    m_index[size_t(row)] = Commit();
}

void TDbRowStore::DeleteRow(int row)
{
    m_index.erase(m_index.begin() + row);
}

const uint8_t *TDbRowStore::RowPtr(int row) const
{
    const uint64_t ref = m_index[size_t(row)];
    return m_chunks[size_t(ref >> 32)].get() + uint32_t(ref);
}

const uint8_t *TDbRowStore::Slot(int row, int col) const
{
    return RowPtr(row) + m_slotOffset[col];
}

bool TDbRowStore::IsNull(int row, int col) const
{
    return (RowPtr(row)[col >> 3] >> (col & 7)) & 1;
}

bool TDbRowStore::IsExactText(int row, int col) const
{
    return ExactAt(RowPtr(row), col);
}

bool TDbRowStore::GetBool(int row, int col) const
{
    return *Slot(row, col) != 0;
}

int32_t TDbRowStore::GetInt32(int row, int col) const
{
    return Load<int32_t>(Slot(row, col));
}
int64_t TDbRowStore::GetInt64(int row, int col) const
{
    return Load<int64_t>(Slot(row, col));
}
double TDbRowStore::GetDouble(int row, int col) const
{
    return Load<double>(Slot(row, col));
}
int32_t TDbRowStore::GetDate(int row, int col) const
{
    return Load<int32_t>(Slot(row, col));
}
int64_t TDbRowStore::GetTime(int row, int col) const
{
    return Load<int64_t>(Slot(row, col));
}
int64_t TDbRowStore::GetDateTime(int row, int col) const
{
    return Load<int64_t>(Slot(row, col));
}

bool TDbRowStore::ExactAt(const uint8_t *base, int col) const
{
    return m_exactBytes && ((base[m_bitmapBytes + (col >> 3)] >> (col & 7)) & 1);
}

uint32_t TDbRowStore::DataStart(const uint8_t *base, int col) const
{
    // The data starts where the closest text or bytes column before it ended, past the texts
    // of exact-text cells in between.
    int from = col - 1;
    uint32_t start = uint32_t(m_fixedBytes);
    for (; from >= 0; --from)
        if (IsVar(m_columns[from])) {
            start = Load<uint32_t>(base + m_slotOffset[from]);
            break;
        }
    if (m_exactBytes)
        for (int c = from + 1; c < col; ++c)
            if (ExactAt(base, c))
                start += 4 + ExactLength(Load<uint32_t>(base + start));
    return start;
}

bool TDbRowStore::IsZoned(int row, int col) const
{
    const uint8_t *base = RowPtr(row);
    return ExactAt(base, col) && (Load<uint32_t>(base + DataStart(base, col)) & kZonedWord);
}

int32_t TDbRowStore::GetZoneOffset(int row, int col) const
{
    const uint8_t *base = RowPtr(row);
    return int32_t(int64_t(Load<uint32_t>(base + DataStart(base, col)) & ~kZonedWord) -
                   kOffsetBias);
}

const char *TDbRowStore::GetData(int row, int col, int *len) const
{
    const uint8_t *base = RowPtr(row);
    const uint32_t start = DataStart(base, col);
    if (ExactAt(base, col)) {
        *len = int(ExactLength(Load<uint32_t>(base + start)));
        return reinterpret_cast<const char *>(base + start + 4);
    }
    const uint32_t end = Load<uint32_t>(base + m_slotOffset[col]);
    *len = int(end - start);
    return reinterpret_cast<const char *>(base + start);
}

QString TDbRowStore::GetText(int row, int col) const
{
    if (IsZoned(row, col))
        return DbTimeText::ZonedText(GetDateTime(row, col), GetZoneOffset(row, col));
    int len = 0;
    const char *p = GetData(row, col, &len);
    // Bytes a session passed through unconverted stay those bytes (shown, spooled, sent back).
    return KeptBytesUtf8::Decode(QByteArrayView(p, len));
}

QByteArray TDbRowStore::GetBytes(int row, int col) const
{
    if (IsZoned(row, col))
        return GetText(row, col).toLatin1();
    int len = 0;
    const char *p = GetData(row, col, &len);
    return QByteArray(p, len);
}

QVariant TDbRowStore::GetVariant(int row, int col) const
{
    const TDbStorage s = m_columns[col];
    if (IsNull(row, col)) {
        switch (s) {
        case TDbStorage::Bool:
            return QVariant(QMetaType::fromType<bool>());
        case TDbStorage::Int32:
            return QVariant(QMetaType::fromType<int>());
        case TDbStorage::Int64:
            return QVariant(QMetaType::fromType<qlonglong>());
        case TDbStorage::Double:
            return QVariant(QMetaType::fromType<double>());
        case TDbStorage::Date:
            return QVariant(QMetaType::fromType<QDate>());
        case TDbStorage::Time:
            return QVariant(QMetaType::fromType<QTime>());
        case TDbStorage::DateTime:
            return QVariant(QMetaType::fromType<QDateTime>());
        case TDbStorage::Text:
            return QVariant(QMetaType::fromType<QString>());
        case TDbStorage::Bytes:
            return QVariant(QMetaType::fromType<QByteArray>());
        }
    }
    if (IsExactText(row, col))
        return GetText(row, col);
    switch (s) {
    case TDbStorage::Bool:
        return GetBool(row, col);
    case TDbStorage::Int32:
        return GetInt32(row, col);
    case TDbStorage::Int64:
        return qlonglong(GetInt64(row, col));
    case TDbStorage::Double:
        return GetDouble(row, col);
    case TDbStorage::Date:
        return DateFromDays(GetDate(row, col));
    case TDbStorage::Time: {
        const int64_t us = GetTime(row, col);
        if (us % 1000 != 0)
            return DbTimeText::TimeText(us);
        return QTime::fromMSecsSinceStartOfDay(int(us / 1000));
    }
    case TDbStorage::DateTime: {
        const int64_t us = GetDateTime(row, col);
        if (us % 1000 != 0)
            return DbTimeText::DateTimeText(us);
        return DateTimeFromUsecs(us);
    }
    case TDbStorage::Text:
        return GetText(row, col);
    case TDbStorage::Bytes:
        return GetBytes(row, col);
    }
    return QVariant();
}

void TDbRowStore::CopyCell(int col, const TDbRowStore &from, int row, int fromCol)
{
    if (from.IsNull(row, fromCol)) {
        SetNull(col);
        return;
    }
    if (from.IsZoned(row, fromCol)) {
        SetZonedDateTime(col, from.GetDateTime(row, fromCol), from.GetZoneOffset(row, fromCol));
        return;
    }
    int len = 0;
    switch (from.m_columns[fromCol]) {
    case TDbStorage::Bool:
        SetBool(col, from.GetBool(row, fromCol));
        break;
    case TDbStorage::Int32:
        SetInt32(col, from.GetInt32(row, fromCol));
        break;
    case TDbStorage::Int64:
        SetInt64(col, from.GetInt64(row, fromCol));
        break;
    case TDbStorage::Double:
        SetDouble(col, from.GetDouble(row, fromCol));
        break;
    case TDbStorage::Date:
        SetDate(col, from.GetDate(row, fromCol));
        break;
    case TDbStorage::Time:
        SetTime(col, from.GetTime(row, fromCol));
        break;
    case TDbStorage::DateTime:
        SetDateTime(col, from.GetDateTime(row, fromCol));
        break;
    case TDbStorage::Text:
    case TDbStorage::Bytes: {
        const char *data = from.GetData(row, fromCol, &len);
        if (from.m_columns[fromCol] == TDbStorage::Text)
            SetText(col, data, len);
        else
            SetBytes(col, data, len);
        return;
    }
    }
    if (from.IsExactText(row, fromCol)) {
        const char *data = from.GetData(row, fromCol, &len);
        SetExactText(col, data, len);
    }
}

void TDbRowStore::RetypeColumn(int col, TDbStorage storage,
                               const std::function<void(TDbRowStore &to, int row)> &convert)
{
    QVector<TDbStorage> columns = m_columns;
    columns[col] = storage;
    TDbRowStore next(columns);
    for (int r = 0; r < RowCount(); ++r) {
        next.BeginRow();
        for (int c = 0; c < ColumnCount(); ++c) {
            if (IsNull(r, c)) {
                next.SetNull(c);
            } else if (c == col) {
                convert(next, r);
            } else {
                next.CopyCell(c, *this, r, c);
            }
        }
        next.EndRow();
    }
    // The whole layout moves over (bitmaps, slots, chunks), so no member can be forgotten.
    *this = std::move(next);
}

void TDbRowStore::Reorder(const std::vector<uint64_t> &newIndex)
{
    m_index = newIndex;
}

QDate TDbRowStore::DateFromDays(int32_t days)
{
    return QDate::fromJulianDay(days + kEpochJulianDay);
}

int32_t TDbRowStore::DaysFromDate(const QDate &d)
{
    return int32_t(d.toJulianDay() - kEpochJulianDay);
}

QDateTime TDbRowStore::DateTimeFromUsecs(int64_t usecs)
{
    const int64_t days = FloorDiv(usecs, kUsecsPerDay);
    const int64_t rest = usecs - days * kUsecsPerDay;
    return QDateTime(DateFromDays(int32_t(days)),
                     QTime::fromMSecsSinceStartOfDay(int(rest / 1000)));
}

int64_t TDbRowStore::UsecsFromDateTime(const QDateTime &dt)
{
    return int64_t(DaysFromDate(dt.date())) * kUsecsPerDay +
           int64_t(dt.time().msecsSinceStartOfDay()) * 1000;
}
