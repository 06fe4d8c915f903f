#include "DbRowStore.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kChunkBytes = 1u << 20;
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
    int off = m_bitmapBytes;
    for (TDbStorage s : m_columns) {
        m_slotOffset.append(off);
        off += SlotSize(s);
    }
    m_fixedBytes = off;
}

TDbRowStore::~TDbRowStore() = default;

qint64 TDbRowStore::MemoryUsed() const
{
    qint64 total = qint64(m_index.capacity()) * 8;
    for (uint32_t s : m_chunkSize)
        total += s;
    return total;
}

void TDbRowStore::Clear()
{
    m_chunks.clear();
    m_chunkUsed.clear();
    m_chunkSize.clear();
    m_index.clear();
    m_index.shrink_to_fit();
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
    const QByteArray utf8 = text.toUtf8();
    SetBytes(col, utf8.constData(), int(utf8.size()));
}

void TDbRowStore::SetBytes(int col, const char *data, int len)
{
    m_row.data()[col >> 3] &= char(~(1 << (col & 7)));
    m_varPos[size_t(col)] = {uint32_t(m_var.size()), uint32_t(len)};
    m_var.append(data, len);
}

void TDbRowStore::SetVariant(int col, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        SetNull(col);
        return;
    }
    switch (m_columns[col]) {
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
    // Variable parts go in column order; each slot then holds the end offset of its data.
    uint32_t size = uint32_t(m_fixedBytes);
    for (int c = 0; c < m_columns.size(); ++c)
        if (IsVar(m_columns[c]))
            size += m_varPos[size_t(c)].second;
    if (m_chunks.empty() || m_chunkSize.back() - m_chunkUsed.back() < size) {
        const uint32_t chunk = std::max(kChunkBytes, size);
        m_chunks.emplace_back(new uint8_t[chunk]);
        m_chunkSize.push_back(chunk);
        m_chunkUsed.push_back(0);
    }
    const size_t chunkNo = m_chunks.size() - 1;
    const uint32_t offset = m_chunkUsed.back();
    uint8_t *dst = m_chunks.back().get() + offset;
    std::memcpy(dst, m_row.constData(), size_t(m_fixedBytes));
    uint32_t pos = uint32_t(m_fixedBytes);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!IsVar(m_columns[c]))
            continue;
        const auto [from, len] = m_varPos[size_t(c)];
        if (len)
            std::memcpy(dst + pos, m_var.constData() + from, len);
        pos += len;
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

bool TDbRowStore::GetBool(int row, int col) const
{
    return *Slot(row, col) != 0;
}

template <typename T> static T Load(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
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

const char *TDbRowStore::GetData(int row, int col, int *len) const
{
    const uint8_t *base = RowPtr(row);
    const uint32_t end = Load<uint32_t>(base + m_slotOffset[col]);
    uint32_t start = uint32_t(m_fixedBytes);
    for (int c = col - 1; c >= 0; --c)
        if (IsVar(m_columns[c])) {
            start = Load<uint32_t>(base + m_slotOffset[c]);
            break;
        }
    *len = int(end - start);
    return reinterpret_cast<const char *>(base + start);
}

QString TDbRowStore::GetText(int row, int col) const
{
    int len = 0;
    const char *p = GetData(row, col, &len);
    return QString::fromUtf8(p, len);
}

QByteArray TDbRowStore::GetBytes(int row, int col) const
{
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
    case TDbStorage::Time:
        return QTime::fromMSecsSinceStartOfDay(int(GetTime(row, col) / 1000));
    case TDbStorage::DateTime:
        return DateTimeFromUsecs(GetDateTime(row, col));
    case TDbStorage::Text:
        return GetText(row, col);
    case TDbStorage::Bytes:
        return GetBytes(row, col);
    }
    return QVariant();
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
                switch (m_columns[c]) {
                case TDbStorage::Bool:
                    next.SetBool(c, GetBool(r, c));
                    break;
                case TDbStorage::Int32:
                    next.SetInt32(c, GetInt32(r, c));
                    break;
                case TDbStorage::Int64:
                    next.SetInt64(c, GetInt64(r, c));
                    break;
                case TDbStorage::Double:
                    next.SetDouble(c, GetDouble(r, c));
                    break;
                case TDbStorage::Date:
                    next.SetDate(c, GetDate(r, c));
                    break;
                case TDbStorage::Time:
                    next.SetTime(c, GetTime(r, c));
                    break;
                case TDbStorage::DateTime:
                    next.SetDateTime(c, GetDateTime(r, c));
                    break;
                case TDbStorage::Text:
                case TDbStorage::Bytes: {
                    int len = 0;
                    const char *data = GetData(r, c, &len);
                    m_columns[c] == TDbStorage::Text ? next.SetText(c, data, len)
                                                     : next.SetBytes(c, data, len);
                    break;
                }
                }
            }
        }
        next.EndRow();
    }
    std::swap(m_columns, next.m_columns);
    std::swap(m_slotOffset, next.m_slotOffset);
    std::swap(m_bitmapBytes, next.m_bitmapBytes);
    std::swap(m_fixedBytes, next.m_fixedBytes);
    std::swap(m_chunks, next.m_chunks);
    std::swap(m_chunkUsed, next.m_chunkUsed);
    std::swap(m_chunkSize, next.m_chunkSize);
    std::swap(m_index, next.m_index);
    std::swap(m_row, next.m_row);
    std::swap(m_var, next.m_var);
    std::swap(m_varPos, next.m_varPos);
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
