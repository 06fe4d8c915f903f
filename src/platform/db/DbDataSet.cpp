/*
 * Keeps a current record over rows that stay in the row store, and edits, sorts and filters them.
 * Sorting and filtering change only the store's index, a list of 64-bit row references;
 * m_arrivalOrder and m_unfilteredIndex save orders the index replaced, so an edit, insert or
 * delete must bring them in step or drop them. Edit and Insert open a buffer that field reads and
 * writes then use, and Post hands it to the write hooks first and to the store only after they
 * return. InitColumns has to build the fields and store before rows are added.
 */
#include "DbDataSet.h"

#include "DbError.h"
#include "DbRowSorter.h"

#include <QCoreApplication>
#include <QThread>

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
    // Where two columns have the same name, the first one wins; the later one can be reached only
    // by index.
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

// Replaces the fields and the store together, because field i reads store column i. Pointers to
// the old fields end here, and the sort names, filter and saved orders are dropped because their
// references belong to the discarded store.
void TDbDataSet::InitColumns(const QVector<TDbColumnDesc> &columns, bool ValueClasses)
{
    m_fields.clear();
    QVector<TDbStorage> storage;
    for (int i = 0; i < columns.size(); ++i) {
        m_fields.push_back(std::make_unique<TDbField>(this, i, columns[i]));
        m_fields.back()->SetReadOnly(columns[i].ReadOnly);
        storage.append(StorageForFieldType(columns[i].DataType));
    }
    if (ValueClasses)
        storage.append(TDbStorage::Text); // past the fields: no field reads it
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
        // The zone is taken over even when the type stays. Only a changed type or AnyClass
        // rebuilds the field, which ends pointers to the old object; its read-only flag is carried
        // over by hand.
        m_fields[size_t(i)]->SetTimeZone(columns[i].TimeZone);
        if (m_fields[size_t(i)]->DataType() == columns[i].DataType &&
            m_fields[size_t(i)]->Desc().AnyClass == columns[i].AnyClass)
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
    // A short list is filled up and surplus values are ignored: two values for three fields store
    // an invalid QVariant in the third.
    for (int c = 0; c < FieldCount(); ++c)
        m_store->SetVariant(c, c < values.size()
                                   ? TDbField::ConvertTo(m_fields[size_t(c)]->DataType(), values[c])
                                   : QVariant());
    m_store->EndRow();
    // The first record of an empty set becomes the current one; later records leave the position
    // alone.
    if (m_current < 0)
        ResetPosition();
}

// The fields outlive the rows: m_fields is left as it is, so FieldCount still answers while
// RecordCount gives 0.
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
    // std::clamp needs a lower bound no greater than the upper one, so an empty set returns first.
    // With 5 records, recNo 0 gives row 0 and recNo 9 gives row 4.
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

// The classes sit in an extra text column right after the fields, so its index equals
// FieldCount(). For a row holding "irt", field 2 gives 't'. No such column, a null in it or a text
// too short for the field gives 0.
char TDbDataSet::StoredValueClass(int recNo, int field) const
{
    const int n = RecordCount();
    const int classes = FieldCount();
    if (n == 0 || field < 0 || field >= classes || m_store->ColumnCount() <= classes)
        return 0;
    const int row = std::clamp(recNo, 1, n) - 1;
    if (m_store->IsNull(row, classes))
        return 0;
    int len = 0;
    const char *p = m_store->GetData(row, classes, &len);
    return field < len ? p[field] : 0;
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
    // The sum is made in 64 bits so that a large distance cannot overflow. With 10 rows and row 9
    // current, a step of 1 gives target 10: Eof is set and the current row stays 9. Landing on the
    // last row itself does not set Eof.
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
    // In an edit state the buffer answers, so a read sees values not posted yet, and an insert
    // into an empty set works although no row is current.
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
    // A repeated Edit keeps the buffer, since filling it again would lose values already set.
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
    // Pending changes are dropped, not posted. An empty set has m_current -1, which max turns into
    // position 0.
    Cancel();
    m_insertAt = std::max(m_current, 0);
    m_editValues = QVector<QVariant>(FieldCount());
    m_editModified = QVector<bool>(FieldCount(), false);
    m_state = TDbDataSetState::Insert;
}

void TDbDataSet::Append()
{
    Insert();
    // Insert has set the position to the current row, so it is overwritten afterwards: with 5
    // records the new one goes to row 5, after the last.
    m_insertAt = RecordCount();
}

// Writes the buffer through the hooks, then into the store. If a hook throws, the state and the
// buffer are still there, so the caller can correct values and post again, or cancel.
void TDbDataSet::Post()
{
    if (m_state == TDbDataSetState::Edit) {
        // The window paints while the server writes (the grid's reads move the current row).
        const int row = m_current;
        WriteUpdate(row, m_editValues, m_editModified);
        m_current = row;
        AfterWrite(m_editValues);
        const QByteArray classes = ClassesAfterWrite(m_current);
        m_store->BeginRow();
        for (int c = 0; c < FieldCount(); ++c)
            m_store->SetVariant(c, m_editValues[c]);
        if (!classes.isNull())
            m_store->SetText(FieldCount(), classes.constData(), int(classes.size()));
        // Replacing the row gives it a new reference, so the old one is read first; without it the
        // saved orders could not be matched to the row.
        const uint64_t was = m_store->Index()[size_t(m_current)];
        m_store->EndRowReplace(m_current);
        ReplaceRef(was, m_store->Index()[size_t(m_current)]);
    } else if (m_state == TDbDataSetState::Insert) {
        const int row = m_current;
        WriteInsert(m_editValues, m_editModified);
        m_current = row;
        AfterWrite(m_editValues);
        const QByteArray classes = ClassesAfterWrite(-1);
        m_store->BeginRow();
        for (int c = 0; c < FieldCount(); ++c)
            m_store->SetVariant(c, m_editValues[c]);
        if (!classes.isNull())
            m_store->SetText(FieldCount(), classes.constData(), int(classes.size()));
        // A hidden-rows list keeps the new row just before the shown row it went before.
        std::optional<uint64_t> before;
        // The neighbour's reference is read before EndRowAt shifts the rows. If A, B, C, D are all
        // the rows and B, D are shown, an insert at shown row 1 goes before D, making the full
        // order A, B, C, new, D. An append has no neighbour and goes to the end.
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
        // The saved arrival order lacks the new row, and restoring it would lose that row, so it
        // is dropped.
        m_arrivalOrder.clear();
    } else {
        return;
    }
    m_state = TDbDataSetState::Browse;
    m_eof = m_bof = false;
    m_editValues.clear();
}

QByteArray TDbDataSet::ClassesAfterWrite(int row) const
{
    const int n = FieldCount();
    if (m_store->ColumnCount() <= n)
        return {};
    QByteArray classes(n, '\0');
    // An unchanged field keeps the class its old row held, so this must run before the row is
    // replaced. StoredValueClass counts records from 1, hence row + 1.
    for (int c = 0; c < n; ++c)
        classes[c] = m_editModified.value(c) ? WrittenClass(c)
                     : row >= 0              ? StoredValueClass(row + 1, c)
                                             : '\0';
    return classes;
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
    const int row = m_current;
    WriteDelete(row);
    m_current = row;
    // The reference has to leave the full order too, or clearing the filter would bring the
    // deleted row back. It is looked up before DeleteRow takes it out of the index.
    if (m_rowFilter) {
        const uint64_t ref = m_store->Index()[size_t(m_current)];
        const auto it = std::find(m_unfilteredIndex.begin(), m_unfilteredIndex.end(), ref);
        if (it != m_unfilteredIndex.end())
            m_unfilteredIndex.erase(it);
    }
    m_store->DeleteRow(m_current);
    m_arrivalOrder.clear();
    // After the last row is deleted the one before it becomes current; when none is left this
    // gives -1.
    if (m_current >= RecordCount())
        m_current = RecordCount() - 1;
    m_eof = m_current < 0;
}

namespace {
// Runs Call on the application's thread, waiting for it, from a thread that works for it
// while it serves its events; in place there (or without an application object).
void OnMainThread(const std::function<void()> &Call)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call made on the application's own thread would wait for itself forever,
    // so there Call runs directly.
    if (!app || QThread::currentThread() == app->thread())
        Call();
    else
        QMetaObject::invokeMethod(app, Call, Qt::BlockingQueuedConnection);
}
} // namespace

void TDbDataSet::SetIndexFieldNames(const QString &names, const TSortRun &Run)
{
    // Parse first so that a bad text leaves the order unchanged.
    std::vector<TDbSortColumn> keys;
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
            // Starts after the opening quote and stops at the closing one, taking a doubled quote
            // as one character: "a""b" DESC gives the name a"b and leaves DESC as the direction.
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
        // (SQLite's storage classes, where the store keeps them, past the fields)
        keys.push_back({f->Index(), f->DataType(), desc,
                        m_store->ColumnCount() > FieldCount() ? FieldCount() : -1});
    }
    Cancel();
    // A filter is set aside while the sort orders every row, then applied to the new order.
    const auto keep = m_rowFilter;
    // The full order has to be back in the store before the sort, or the hidden rows would be
    // missing from the sorted index. The guard below filters again on each way out, including the
    // early return and a stopped sort.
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
    // The rows are sorted from the order they arrived in; a stopped sort puts back the order
    // they had. At millions of rows a copy of an order is felt: copies are made in the work,
    // and only the exchange of orders runs where the rows are read.
    const bool wasSorted = !m_arrivalOrder.empty();
    const QString beforeNames = m_indexFieldNames;
    m_indexFieldNames = names;
    // With no keys the saved arrival order goes back into the store. The vector is then cleared,
    // because a non-empty one is what marks the rows as sorted.
    if (keys.empty()) {
        if (wasSorted)
            m_store->ExchangeIndex(std::move(m_arrivalOrder));
        m_arrivalOrder.clear();
        return;
    }

    std::vector<uint64_t> before;
    bool exchanged = false;
    std::vector<uint64_t> index;
    const auto sort = [&](const std::function<bool()> &stopped) {
        // A set already sorted is put back in arrival order first, so equal keys do not depend on
        // the previous sort. An unsorted set is in that order already and only needs it saved.
        if (wasSorted) {
            std::vector<uint64_t> arrival = m_arrivalOrder;
            OnMainThread([&] {
                before = m_store->ExchangeIndex(std::move(arrival));
                exchanged = true;
            });
        } else {
            m_arrivalOrder = m_store->Index();
        }
        // Row numbers of the arrival order, sorted, made the new index.
        const std::vector<int> rows = TDbRowSorter::Sort(*m_store, keys, stopped);
        // Sort returns row numbers, which the arrival order turns into references: arrival A, B, C
        // with rows 2, 0, 1 gives the index C, A, B.
        index.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            index[i] = m_arrivalOrder[size_t(rows[i])];
    };
    bool done = true;
    try {
        if (Run)
            done = Run(sort);
        else
            sort({});
    } catch (const EDbSortStopped &) {
        done = false;
    }
    // The work may stop before it exchanged the index, and then there is nothing to put back. If
    // the rows were not sorted before, the index was never touched and only the saved copy is
    // dropped.
    if (!done) {
        if (exchanged)
            m_store->ExchangeIndex(std::move(before));
        if (!wasSorted)
            m_arrivalOrder.clear();
        m_indexFieldNames = beforeNames;
        ResetPosition();
        throw EDbSortStopped(QStringLiteral("The sort was stopped."));
    }
    m_store->ExchangeIndex(std::move(index));
    ResetPosition();
}

void TDbDataSet::SetRowFilter(std::function<bool(int recNo)> keep)
{
    // The old filter goes first, so that the new one is asked about every row and not just those
    // still shown.
    ClearRowFilter();
    if (!keep)
        return;
    m_rowFilter = std::move(keep);
    ApplyRowFilter();
}

void TDbDataSet::ApplyRowFilter()
{
    Cancel();
    // The store keeps its full index while the filter is asked, so record r + 1 is entry r of this
    // copy. The current row moves along for filters that read fields.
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
        // The store has not been reordered yet, so forgetting the filter is enough to leave every
        // row showing.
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
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<uint64_t>().swap(m_unfilteredIndex);
    m_rowFilter = nullptr;
    ResetPosition();
}

// For a caller that has begun and filled the row itself: replaces it as Post does for an edit,
// with the same care for its reference.
void TDbDataSet::EndRowReplaceKeepingOrders(int row)
{
    const uint64_t was = m_store->Index()[size_t(row)];
    m_store->EndRowReplace(row);
    ReplaceRef(was, m_store->Index()[size_t(row)]);
}

void TDbDataSet::ReplaceRef(uint64_t from, uint64_t to)
{
    // Either order may be empty, when no filter or sort is active; the search then finds nothing.
    // Each search is linear in the number of rows.
    for (std::vector<uint64_t> *order : {&m_unfilteredIndex, &m_arrivalOrder})
        if (auto it = std::find(order->begin(), order->end(), from); it != order->end())
            *it = to;
}
