#include "DbDataSet.h"

#include "DbError.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

TDbDataSet::TDbDataSet() : m_store(std::make_unique<TDbRowStore>()) {}

TDbDataSet::~TDbDataSet() = default;

TDbField *TDbDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return m_fields[size_t(index)].get();
}

TDbField *TDbDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TDbField *TDbDataSet::FieldByName(const QString &name) const
{
    if (TDbField *f = FindField(name))
        return f;
    throw EDbUsageError(QStringLiteral("Field \"%1\" not found.").arg(name));
}

QStringList TDbDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names.append(f->FieldName());
    return names;
}

void TDbDataSet::InitColumns(const QVector<TDbColumnDesc> &columns)
{
    m_fields.clear();
    QVector<TDbStorage> storage;
    for (int i = 0; i < columns.size(); ++i) {
        m_fields.push_back(std::make_unique<TDbField>(this, i, columns[i]));
        m_fields.back()->SetReadOnly(columns[i].ReadOnly);
        storage.append(StorageForFieldType(columns[i].DataType));
    }
    m_store = std::make_unique<TDbRowStore>(storage);
    m_state = TDbDataSetState::Browse;
    m_indexFieldNames.clear();
    m_arrivalOrder.clear();
    m_rowFilter = nullptr;
    m_unfilteredIndex.clear();
    ResetPosition();
}

void TDbDataSet::FollowColumnTypes(const QVector<TDbColumnDesc> &columns)
{
    for (int i = 0; i < columns.size() && i < int(m_fields.size()); ++i) {
        if (m_fields[size_t(i)]->DataType() == columns[i].DataType)
            continue;
        const bool readOnly = m_fields[size_t(i)]->ReadOnly();
        m_fields[size_t(i)] = std::make_unique<TDbField>(this, i, columns[i]);
        m_fields[size_t(i)]->SetReadOnly(readOnly);
    }
}

void TDbDataSet::SetupColumns(const QVector<TDbColumnDesc> &columns)
{
    InitColumns(columns);
}

void TDbDataSet::AppendRecord(const QVector<QVariant> &values)
{
    m_store->BeginRow();
    for (int c = 0; c < FieldCount(); ++c)
        m_store->SetVariant(c, c < values.size()
                                   ? TDbField::ConvertTo(m_fields[size_t(c)]->DataType(), values[c])
                                   : QVariant());
    m_store->EndRow();
    if (m_current < 0)
        ResetPosition();
}

void TDbDataSet::Close()
{
    m_state = TDbDataSetState::Inactive;
    m_store->Clear();
    m_arrivalOrder.clear();
    m_rowFilter = nullptr;
    m_unfilteredIndex.clear();
    m_current = -1;
    m_eof = m_bof = true;
}

void TDbDataSet::ResetPosition()
{
    m_current = m_store->RowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_current < 0;
}

int TDbDataSet::RecordCount() const
{
    return Active() ? m_store->RowCount() : 0;
}

int TDbDataSet::RecNo() const
{
    if (m_state == TDbDataSetState::Insert)
        return m_insertAt + 1;
    return m_current + 1;
}

void TDbDataSet::SetRecNo(int recNo)
{
    const int n = RecordCount();
    if (n == 0)
        return;
    m_current = std::clamp(recNo, 1, n) - 1;
    m_eof = m_bof = false;
}

QVariant TDbDataSet::StoredValue(int recNo, int field) const
{
    const int n = RecordCount();
    if (n == 0 || field < 0 || field >= FieldCount())
        return QVariant();
    return m_store->GetVariant(std::clamp(recNo, 1, n) - 1, field);
}

bool TDbDataSet::StoredIsNull(int recNo, int field) const
{
    const int n = RecordCount();
    if (n == 0 || field < 0 || field >= FieldCount())
        return true;
    return m_store->IsNull(std::clamp(recNo, 1, n) - 1, field);
}

void TDbDataSet::First()
{
    ResetPosition();
}

void TDbDataSet::Last()
{
    const int n = RecordCount();
    m_current = n - 1;
    m_eof = true;
    m_bof = n == 0;
}

void TDbDataSet::Next()
{
    MoveBy(1);
}
void TDbDataSet::Prior()
{
    MoveBy(-1);
}

void TDbDataSet::MoveBy(int distance)
{
    const int n = RecordCount();
    if (n == 0)
        return;
    const qint64 target = qint64(m_current) + distance;
    m_eof = target >= n;
    m_bof = target < 0;
    m_current = int(std::clamp<qint64>(target, 0, n - 1));
}

bool TDbDataSet::CurrentIsNull(int field) const
{
    if (m_state == TDbDataSetState::Edit || m_state == TDbDataSetState::Insert) {
        const QVariant &v = m_editValues[field];
        return !v.isValid() || v.isNull();
    }
    if (m_current < 0 || field < 0 || field >= FieldCount())
        return true;
    return m_store->IsNull(m_current, field);
}

QVariant TDbDataSet::CurrentValue(int field) const
{
    if (m_state == TDbDataSetState::Edit || m_state == TDbDataSetState::Insert)
        return m_editValues[field];
    if (m_current < 0 || field < 0 || field >= FieldCount())
        return QVariant();
    return m_store->GetVariant(m_current, field);
}

void TDbDataSet::SetEditValue(int field, const QVariant &value)
{
    if (m_state != TDbDataSetState::Edit && m_state != TDbDataSetState::Insert)
        throw EDbUsageError(QStringLiteral("Data set not in edit or insert mode."));
    m_editValues[field] = value;
    m_editModified[field] = true;
}

void TDbDataSet::Edit()
{
    if (m_state == TDbDataSetState::Edit)
        return;
    if (!CanModify())
        throw EDbUsageError(ReadOnlyReason());
    if (m_current < 0)
        throw EDbUsageError(QStringLiteral("No current record to edit."));
    m_editValues.clear();
    for (int c = 0; c < FieldCount(); ++c)
        m_editValues.append(m_store->GetVariant(m_current, c));
    m_editModified = QVector<bool>(FieldCount(), false);
    m_state = TDbDataSetState::Edit;
}

void TDbDataSet::Insert()
{
    if (!CanModify())
        throw EDbUsageError(ReadOnlyReason());
    Cancel();
    m_insertAt = std::max(m_current, 0);
    m_editValues = QVector<QVariant>(FieldCount());
    m_editModified = QVector<bool>(FieldCount(), false);
    m_state = TDbDataSetState::Insert;
}

void TDbDataSet::Append()
{
    Insert();
    m_insertAt = RecordCount();
}

void TDbDataSet::Post()
{
    if (m_state == TDbDataSetState::Edit) {
        WriteUpdate(m_current, m_editValues, m_editModified);
        AfterWrite(m_editValues);
        m_store->BeginRow();
        for (int c = 0; c < FieldCount(); ++c)
            m_store->SetVariant(c, m_editValues[c]);
        const uint64_t was = m_store->Index()[size_t(m_current)];
        m_store->EndRowReplace(m_current);
        ReplaceRef(was, m_store->Index()[size_t(m_current)]);
    } else if (m_state == TDbDataSetState::Insert) {
        WriteInsert(m_editValues, m_editModified);
        AfterWrite(m_editValues);
        m_store->BeginRow();
        for (int c = 0; c < FieldCount(); ++c)
            m_store->SetVariant(c, m_editValues[c]);
        // A hidden-rows list keeps the new row just before the shown row it went before.
        std::optional<uint64_t> before;
        if (m_insertAt >= 0 && m_insertAt < RecordCount())
            before = m_store->Index()[size_t(m_insertAt)];
        m_store->EndRowAt(m_insertAt);
        if (m_rowFilter) {
            const int row = std::clamp(m_insertAt, 0, RecordCount() - 1);
            const uint64_t added = m_store->Index()[size_t(row)];
            auto at = m_unfilteredIndex.end();
            if (before)
                at = std::find(m_unfilteredIndex.begin(), m_unfilteredIndex.end(), *before);
            m_unfilteredIndex.insert(at, added);
        }
        m_current = m_insertAt;
        m_arrivalOrder.clear();
    } else {
        return;
    }
    m_state = TDbDataSetState::Browse;
    m_eof = m_bof = false;
    m_editValues.clear();
}

void TDbDataSet::Cancel()
{
    if (m_state == TDbDataSetState::Edit || m_state == TDbDataSetState::Insert)
        m_state = TDbDataSetState::Browse;
    m_editValues.clear();
}

void TDbDataSet::Delete()
{
    if (!CanModify())
        throw EDbUsageError(ReadOnlyReason());
    Cancel();
    if (m_current < 0)
        throw EDbUsageError(QStringLiteral("No current record to delete."));
    WriteDelete(m_current);
    if (m_rowFilter) {
        const uint64_t ref = m_store->Index()[size_t(m_current)];
        const auto it = std::find(m_unfilteredIndex.begin(), m_unfilteredIndex.end(), ref);
        if (it != m_unfilteredIndex.end())
            m_unfilteredIndex.erase(it);
    }
    m_store->DeleteRow(m_current);
    m_arrivalOrder.clear();
    if (m_current >= RecordCount())
        m_current = RecordCount() - 1;
    m_eof = m_current < 0;
}

namespace {
struct SortKey
{
    int field;
    bool desc;
};

// An exact decimal text split into its parts: "-0012.500" is negative, "12" and "5".
struct TDecimal
{
    int Rank = 1; // 0 -Infinity, 1 a number, 2 Infinity, 3 NaN
    bool Negative = false;
    const char *Int = nullptr;
    int IntLen = 0;
    const char *Frac = nullptr;
    int FracLen = 0;
};

bool SplitDecimal(const char *p, int len, TDecimal &d)
{
    while (len > 0 && *p == ' ') {
        ++p;
        --len;
    }
    while (len > 0 && p[len - 1] == ' ')
        --len;
    int i = 0;
    if (i < len && (p[i] == '-' || p[i] == '+'))
        d.Negative = p[i++] == '-';
    if (i < len && unsigned((p[i] | 0x20) - 'a') < 26) {
        const QByteArray word = QByteArray(p + i, len - i).toLower();
        if (word == "nan") {
            d.Rank = 3;
            return true;
        }
        if (word == "infinity" || word == "inf") {
            d.Rank = d.Negative ? 0 : 2;
            return true;
        }
        return false;
    }
    while (i < len && p[i] == '0')
        ++i;
    d.Int = p + i;
    while (i < len && unsigned(p[i] - '0') <= 9)
        ++i;
    d.IntLen = int(p + i - d.Int);
    if (i < len && p[i] == '.') {
        d.Frac = p + ++i;
        while (i < len && unsigned(p[i] - '0') <= 9)
            ++i;
        d.FracLen = int(p + i - d.Frac);
        while (d.FracLen > 0 && d.Frac[d.FracLen - 1] == '0')
            --d.FracLen;
    }
    if (d.IntLen == 0 && d.FracLen == 0)
        d.Negative = false; // -0
    return i == len;
}

int Sign(long double x, long double y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Compares two exact decimal texts by value, digit by digit, so that no digit is lost to a
// binary number and no locale is asked. A text in another form (an exponent) is compared as
// a long double read in the C notation.
int CompareDecimalText(const char *a, int la, const char *b, int lb)
{
    TDecimal x, y;
    if (!SplitDecimal(a, la, x) || !SplitDecimal(b, lb, y)) {
        long double vx = 0, vy = 0;
        std::from_chars(a, a + la, vx);
        std::from_chars(b, b + lb, vy);
        return Sign(vx, vy);
    }
    if (x.Rank != y.Rank)
        return x.Rank < y.Rank ? -1 : 1;
    if (x.Rank != 1)
        return 0;
    if (x.Negative != y.Negative)
        return x.Negative ? -1 : 1;
    int r = 0;
    if (x.IntLen != y.IntLen) {
        r = x.IntLen < y.IntLen ? -1 : 1;
    } else {
        r = x.IntLen > 0 ? std::memcmp(x.Int, y.Int, size_t(x.IntLen)) : 0;
        if (r == 0) {
            const int n = std::min(x.FracLen, y.FracLen);
            r = n > 0 ? std::memcmp(x.Frac, y.Frac, size_t(n)) : 0;
            if (r == 0)
                r = x.FracLen == y.FracLen ? 0 : (x.FracLen < y.FracLen ? -1 : 1);
        }
        r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return x.Negative ? -r : r;
}

int CompareText(const char *a, int la, const char *b, int lb)
{
    // ASCII folding until the first difference; the first byte outside ASCII before one
    // hands the pair to Qt's comparison (the same order, without scanning whole texts first).
    const int n = std::min(la, lb);
    bool ascii = true;
    for (int i = 0; i < n; ++i) {
        const unsigned char ua = static_cast<unsigned char>(a[i]);
        const unsigned char ub = static_cast<unsigned char>(b[i]);
        if ((ua | ub) >= 0x80) {
            ascii = false;
            break;
        }
        const int ca = (ua >= 'A' && ua <= 'Z') ? ua + 32 : ua;
        const int cb = (ub >= 'A' && ub <= 'Z') ? ub + 32 : ub;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (ascii) {
        if (la != lb)
            return la < lb ? -1 : 1; // the shorter is a folded prefix of the longer
        const int r = std::memcmp(a, b, size_t(n));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const QString sa = QString::fromUtf8(a, la), sb = QString::fromUtf8(b, lb);
    int r = sa.compare(sb, Qt::CaseInsensitive);
    if (r == 0)
        r = sa.compare(sb);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
} // namespace

void TDbDataSet::SetIndexFieldNames(const QString &names)
{
    // Parse first so that a bad text leaves the order unchanged.
    std::vector<SortKey> keys;
    for (QString entry :
         names.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        bool desc = false;
        QString name = entry;
        if (entry.startsWith(QLatin1Char('"'))) {
            // Quoted name with doubled inner quotes, then an optional direction.
            QString n;
            int i = 1;
            for (; i < entry.size(); ++i) {
                if (entry[i] == QLatin1Char('"')) {
                    if (i + 1 < entry.size() && entry[i + 1] == QLatin1Char('"')) {
                        n += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    break;
                }
                n += entry[i];
            }
            name = n;
            const QString rest = entry.mid(i + 1).trimmed().toUpper();
            if (rest == QLatin1String("DESC"))
                desc = true;
            else if (!rest.isEmpty() && rest != QLatin1String("ASC"))
                throw EDbUsageError(QStringLiteral("Bad sort entry: %1").arg(entry));
        } else {
            const QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            name = parts.value(0);
            const QString dir = parts.value(1).toUpper();
            if (dir == QLatin1String("DESC"))
                desc = true;
            else if (!dir.isEmpty() && dir != QLatin1String("ASC"))
                throw EDbUsageError(QStringLiteral("Bad sort entry: %1").arg(entry));
        }
        TDbField *f = FindField(name);
        if (!f)
            throw EDbUsageError(QStringLiteral("Field \"%1\" not found.").arg(name));
        keys.push_back({f->Index(), desc});
    }
    Cancel();
    // A filter is set aside while the sort orders every row, then applied to the new order.
    const auto keep = m_rowFilter;
    ClearRowFilter();
    struct Refilter
    {
        TDbDataSet *ds;
        const std::function<bool(int)> &keep;
        // A filter that fails on the new order is dropped (every row shows), never half-applied.
        ~Refilter()
        {
            try {
                if (keep)
                    ds->SetRowFilter(keep);
            } catch (...) {
            }
        }
    } refilter{this, keep};
    if (m_arrivalOrder.empty())
        m_arrivalOrder = m_store->Index();
    m_store->Reorder(m_arrivalOrder);
    m_indexFieldNames = names;
    if (keys.empty()) {
        m_arrivalOrder.clear();
        return;
    }

    // Sort row numbers of the arrival order, then apply as a new index.
    const TDbRowStore &st = *m_store;
    std::vector<int> rows(size_t(st.RowCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    auto cmp = [&](int a, int b) {
        for (const SortKey &k : keys) {
            const bool na = st.IsNull(a, k.field), nb = st.IsNull(b, k.field);
            int r = 0;
            if (na || nb) {
                r = na == nb ? 0 : (na ? -1 : 1);
            } else {
                const TFieldType type = m_fields[size_t(k.field)]->DataType();
                switch (st.ColumnStorage(k.field)) {
                case TDbStorage::Bool:
                    r = int(st.GetBool(a, k.field)) - int(st.GetBool(b, k.field));
                    break;
                case TDbStorage::Int32:
                case TDbStorage::Date: {
                    const auto x = st.GetInt32(a, k.field), y = st.GetInt32(b, k.field);
                    r = x < y ? -1 : (x > y ? 1 : 0);
                    break;
                }
                case TDbStorage::Int64:
                case TDbStorage::Time:
                case TDbStorage::DateTime: {
                    const auto x = st.GetInt64(a, k.field), y = st.GetInt64(b, k.field);
                    r = x < y ? -1 : (x > y ? 1 : 0);
                    break;
                }
                case TDbStorage::Double: {
                    const double x = st.GetDouble(a, k.field), y = st.GetDouble(b, k.field);
                    r = x < y ? -1 : (x > y ? 1 : 0);
                    break;
                }
                case TDbStorage::Text:
                case TDbStorage::Bytes: {
                    int la = 0, lb = 0;
                    const char *pa = st.GetData(a, k.field, &la);
                    const char *pb = st.GetData(b, k.field, &lb);
                    if (type == ftFMTBcd || type == ftBCD) {
                        r = CompareDecimalText(pa, la, pb, lb);
                    } else if (st.ColumnStorage(k.field) == TDbStorage::Bytes) {
                        const int m = std::memcmp(pa, pb, size_t(std::min(la, lb)));
                        r = m != 0 ? (m < 0 ? -1 : 1) : (la < lb ? -1 : (la > lb ? 1 : 0));
                    } else {
                        r = CompareText(pa, la, pb, lb);
                    }
                    break;
                }
                }
            }
            if (r != 0)
                return k.desc ? r > 0 : r < 0;
        }
        return false;
    };
    // The first key's value (an integer, or the first eight case-folded bytes of an ASCII
    // text) sits beside the row number, so most comparisons never reach the rows themselves;
    // equal or missing keys fall back to the full comparison.
    struct SortItem
    {
        uint64_t key;
        int row;
        uint8_t kind; // 0 null, 1 keyed, 2 compare the rows
    };
    const SortKey &k0 = keys.front();
    const TDbStorage storage0 = st.ColumnStorage(k0.field);
    const TFieldType type0 = m_fields[size_t(k0.field)]->DataType();
    const bool textPrefix = storage0 == TDbStorage::Text && type0 != ftFMTBcd && type0 != ftBCD;
    std::vector<SortItem> items(rows.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SortItem &it = items[i];
        it.row = int(i);
        it.key = 0;
        it.kind = 2;
        if (st.IsNull(it.row, k0.field)) {
            it.kind = 0;
            continue;
        }
        int64_t v = 0;
        switch (storage0) {
        case TDbStorage::Bool:
            v = st.GetBool(it.row, k0.field);
            it.kind = 1;
            break;
        case TDbStorage::Int32:
        case TDbStorage::Date:
            v = st.GetInt32(it.row, k0.field);
            it.kind = 1;
            break;
        case TDbStorage::Int64:
        case TDbStorage::Time:
        case TDbStorage::DateTime:
            v = st.GetInt64(it.row, k0.field);
            it.kind = 1;
            break;
        default:
            break;
        }
        if (it.kind == 1) {
            it.key = uint64_t(v) ^ (uint64_t(1) << 63);
        } else if (textPrefix) {
            int len = 0;
            const char *p = st.GetData(it.row, k0.field, &len);
            uint64_t key = 0;
            bool ascii = true;
            for (int b = 0; b < 8; ++b) {
                unsigned char c = b < len ? static_cast<unsigned char>(p[b]) : 0;
                if (c >= 0x80) {
                    ascii = false;
                    break;
                }
                if (c >= 'A' && c <= 'Z')
                    c += 32;
                key = (key << 8) | c;
            }
            if (ascii) {
                it.key = key;
                it.kind = 1;
            }
        }
    }
    // Three-way on the items; rows equal on every key keep their arrival order, so the
    // plain sort is stable without a merge buffer.
    auto itemLess = [&](const SortItem &a, const SortItem &b) {
        if (a.kind == 0 || b.kind == 0) {
            if (a.kind != b.kind)
                return k0.desc ? b.kind == 0 : a.kind == 0; // nulls before values
        } else if (a.kind == 1 && b.kind == 1 && a.key != b.key) {
            return k0.desc ? a.key > b.key : a.key < b.key;
        }
        if (cmp(a.row, b.row))
            return true;
        if (cmp(b.row, a.row))
            return false;
        return a.row < b.row;
    };
    std::sort(items.begin(), items.end(), itemLess);
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].row;
    std::vector<SortItem>().swap(items);
    std::vector<uint64_t> index(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        index[i] = m_arrivalOrder[size_t(rows[i])];
    m_store->Reorder(index);
    ResetPosition();
}

void TDbDataSet::SetRowFilter(std::function<bool(int recNo)> keep)
{
    ClearRowFilter();
    if (!keep)
        return;
    m_rowFilter = std::move(keep);
    ApplyRowFilter();
}

void TDbDataSet::ApplyRowFilter()
{
    Cancel();
    m_unfilteredIndex = m_store->Index();
    std::vector<uint64_t> shown;
    try {
        const int n = int(m_unfilteredIndex.size());
        for (int r = 0; r < n; ++r) {
            m_current = r;
            m_eof = m_bof = false;
            if (m_rowFilter(r + 1))
                shown.push_back(m_unfilteredIndex[size_t(r)]);
        }
    } catch (...) {
        m_rowFilter = nullptr;
        m_unfilteredIndex.clear();
        ResetPosition();
        throw;
    }
    m_store->Reorder(shown);
    ResetPosition();
}

void TDbDataSet::ClearRowFilter()
{
    if (!m_rowFilter)
        return;
    Cancel();
    m_store->Reorder(m_unfilteredIndex);
    std::vector<uint64_t>().swap(m_unfilteredIndex);
    m_rowFilter = nullptr;
    ResetPosition();
}

void TDbDataSet::EndRowReplaceKeepingOrders(int row)
{
    const uint64_t was = m_store->Index()[size_t(row)];
    m_store->EndRowReplace(row);
    ReplaceRef(was, m_store->Index()[size_t(row)]);
}

void TDbDataSet::ReplaceRef(uint64_t from, uint64_t to)
{
    for (std::vector<uint64_t> *order : {&m_unfilteredIndex, &m_arrivalOrder})
        if (auto it = std::find(order->begin(), order->end(), from); it != order->end())
            *it = to;
}
