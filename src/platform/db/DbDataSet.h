#pragma once

#include "DbConnectionProperties.h"
#include "DbField.h"
#include "DbRowStore.h"

#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

enum class TDbDataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

// Rows of a result with a current record, kept in a compact row store and read by record
// number without copying. The base class is an in-memory data set (metadata results);
// TDbQuery and TDbStoredProc fill it from the server and write record edits back.
// A data set is used by one thread at a time (the worker fills it, the main thread reads it).
class TDbDataSet
{
public:
    TDbDataSet();
    virtual ~TDbDataSet();
    TDbDataSet(const TDbDataSet &) = delete;
    TDbDataSet &operator=(const TDbDataSet &) = delete;

    // Component name and a free integer for the user (the grid marks edit requests with it).
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    qintptr Tag() const { return m_tag; }
    void SetTag(qintptr tag) { m_tag = tag; }
    // The result is to be edited in the grid (a run for editing marks its queries). The query
    // worker settles CanModify right after opening such a data set, so the grid's test never
    // waits on the server.
    bool EditRequested() const { return m_editRequested; }
    void SetEditRequested(bool on) { m_editRequested = on; }

    // Fields.
    int FieldCount() const { return int(m_fields.size()); }
    TDbField *Fields(int index) const;                // 0-based; nullptr when out of range
    TDbField *FindField(const QString &name) const;   // ASCII case ignored
    TDbField *FieldByName(const QString &name) const; // throws EDbUsageError
    QStringList FieldNames() const;

    // Structure of an in-memory data set; makes it active and empty.
    void SetupColumns(const QVector<TDbColumnDesc> &columns);
    // Appends a record to an in-memory data set (values in field order).
    void AppendRecord(const QVector<QVariant> &values);

    bool Active() const { return m_state != TDbDataSetState::Inactive; }
    TDbDataSetState State() const { return m_state; }
    virtual void Close();

    // Records (1-based record numbers, as the grid counts them).
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const; // 0 when empty
    // Moves to a record; numbers past the ends move to the first or last record.
    void SetRecNo(int recNo);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    // A record's stored value without moving the current record (numbers past the ends read
    // the first or last record, as SetRecNo moves), so another thread can read the rows while
    // the main thread keeps its position: the rows must not change meanwhile. Reads the row
    // store, never an edit buffer.
    QVariant StoredValue(int recNo, int field) const;
    bool StoredIsNull(int recNo, int field) const;
    // The storage class the server gave a stored value, where its columns hold values of any
    // class (SQLite): 'i', 'r', 't', 'b' or 'n'; 0 when unknown (other servers, edited rows).
    char StoredValueClass(int recNo, int field) const;

    // Sort order: entries "name", "\"name\"", each optionally followed by ASC or DESC,
    // separated by ";" or ",". Empty: the order the rows arrived in. Unknown names throw
    // EDbUsageError and leave the order as it was. Nulls sort first.
    //
    // Run, when given, runs the ordering of the rows (the work) while the rows stay unchanged,
    // e.g. on another thread, and passes it the stop question; it returns false when the work
    // was stopped. A stopped sort keeps the order the rows had and throws EDbSortStopped.
    using TSortWork = std::function<void(const std::function<bool()> &Stopped)>;
    using TSortRun = std::function<bool(const TSortWork &Work)>;
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names, const TSortRun &Run = {});

    // A client-side row view over the index the sort uses: only the records keep accepts are
    // shown, in the current sort order; no row is copied and the server is never asked. keep
    // is asked once per record of all rows (by record number, the data set positioned on it),
    // and again after a sort. If keep throws, every row shows again and the error passes on.
    // Deleted, edited and inserted records stay in step with the hidden ones.
    void SetRowFilter(std::function<bool(int recNo)> keep);
    void ClearRowFilter();
    bool RowFiltered() const { return bool(m_rowFilter); }

    // The result was produced by a session that is gone and the rows were not kept
    // (see TDbQuery::TryKeepDataOnDisconnect).
    virtual bool IsResultSetClosed() const { return false; }

    // Record editing: Edit, Insert (before the current record), Append, then field writes,
    // then Post or Cancel; Delete removes the current record. A data set that cannot write
    // back throws EDbUsageError from Edit, Insert, Append and Delete.
    virtual bool CanModify() const { return false; }
    // Why CanModify is false, as told to the user.
    virtual QString ReadOnlyReason() const
    {
        return QStringLiteral("Cannot modify a read-only data set.");
    }
    // CanModify and ReadOnlyReason answer without asking the server.
    virtual bool ModifiableKnown() const { return true; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Reads the current record again from the server (a no-op for in-memory data).
    virtual void RefreshCurrentRow() {}
    // Brackets the record edits of one action (the selected rows deleted) so that they can go
    // to the server together. EndEditBatch keeps what was done and throws when that fails (then
    // nothing of the batch is kept). A no-op for in-memory data.
    virtual void BeginEditBatch() {}
    virtual void EndEditBatch() {}

    const TDbFormatSettings &FormatSettings() const { return m_formats; }
    void SetFormatSettings(const TDbFormatSettings &formats) { m_formats = formats; }

    // The row store (row numbers 0-based); for the owner and for tests.
    TDbRowStore &Store() { return *m_store; }
    const TDbRowStore &Store() const { return *m_store; }

protected:
    friend class TDbField;
    // Value of a field in the current record, from the edit buffer in edit states.
    QVariant CurrentValue(int field) const;
    bool CurrentIsNull(int field) const;
    void SetEditValue(int field, const QVariant &value);
    // Builds fields and an empty row store for these columns (state Browse).
    // ValueClasses: the store keeps each row's storage classes too (IDbCursor).
    void InitColumns(const QVector<TDbColumnDesc> &columns, bool ValueClasses = false);
    // Follows columns whose type the cursor changed while fetching (a value that did not fit
    // made it text); the store already holds them so. Takes the zone each column's values
    // turned out to be shown in.
    void FollowColumnTypes(const QVector<TDbColumnDesc> &columns);
    void ResetPosition();
    int CurrentRow() const { return m_current; } // 0-based, -1 when none
    // Ends a row begun with Store().BeginRow() as the new storage of record `row` (0-based);
    // the orders set aside for a sort or a filter follow it.
    void EndRowReplaceKeepingOrders(int row);

    // Write-back hooks: called by Post and Delete before the row store changes; throw to
    // refuse. values holds every field, modified marks the changed ones, row is the 0-based
    // row being changed (for inserts, the row the new one goes before).
    virtual void WriteInsert(const QVector<QVariant> &values, const QVector<bool> &modified) {}
    virtual void WriteUpdate(int row, const QVector<QVariant> &values,
                             const QVector<bool> &modified)
    {}
    virtual void WriteDelete(int row) {}
    // Values the server gave a row after an insert or update (defaults, generated keys);
    // replaces values in place. Default: nothing.
    virtual void AfterWrite(QVector<QVariant> &values) {}
    // SQLite: the storage class ('i', 'r', 't', 'b', 'n') the last insert or update wrote the
    // field in; 0 when not known.
    virtual char WrittenClass(int field) const { return 0; }

    std::unique_ptr<TDbRowStore> m_store;
    std::vector<std::unique_ptr<TDbField>> m_fields;
    TDbDataSetState m_state = TDbDataSetState::Inactive;

private:
    void ApplySort();
    void ApplyRowFilter();
    // A row's storage moved (an edit re-encodes it): the saved orders follow it.
    void ReplaceRef(uint64_t from, uint64_t to);
    // SQLite's storage classes of a row just written (null where the store keeps none): each
    // written field's from the write, the others' as the row (0-based; -1 for a new one) held.
    QByteArray ClassesAfterWrite(int row) const;

    QString m_name;
    qintptr m_tag = 0;
    bool m_editRequested = false;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_indexFieldNames;
    std::vector<uint64_t> m_arrivalOrder; // saved before the first sort
    std::function<bool(int)> m_rowFilter;
    std::vector<uint64_t> m_unfilteredIndex; // every row, in sort order, while filtered
    QVector<QVariant> m_editValues;
    QVector<bool> m_editModified;
    int m_insertAt = -1;
    TDbFormatSettings m_formats;
};
