// The schema browser's detail list: columns of the selected table, parameters of the selected
// procedure, their order, and the table alias.
#include "DetailRowOrder.h"
#include "SQLBuilder.h"
#include "SchemaBrowserHost.h"
#include "SchemaCaptions.h"
#include "SchemaObjectModel.h"

#include "connections/metadata/DBSProcInfo.h"
#include "connections/metadata/DBTableInfo.h"
#include "foundation/strings/CsvRoutines.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

// Runs in two halves. This one invalidates the previous request, empties the list, the alias box
// and CurrentObj, then queues a table or procedure load; TableDetailsLoaded or ProcDetailsLoaded
// finishes the work when the result arrives. With no connection, no selection or another kind of
// object it returns early and the list stays empty under one blank header.
void TSQLBuilder::RefreshDetailView()
{
    // Raised before any early return, so a result still under way is dropped even when no new
    // request follows: if 4 was pending, the serial becomes 5 and the result carrying 4 fails the
    // comparison.
    ++FDetailSerial;
    if (FDetailCancel)
        FDetailCancel->SetEvent(); // the earlier object's details are of no use any more
    DetailsListView->clear();
    SetDetailColumns({QString()});
    CurrentObj.reset();
    IgnoreClick = true;
    AliasEdit->clear();
    IgnoreClick = false;
    TSchemaObject *obj = SelectedObject();
    if (!FHost.Connected() || !obj)
        return;
    const TKvMetaType kind = GetSelectedMetaType();
    if (kind == zolTables) {
        // AliasEditChange returns at once while IgnoreClick is set, so text set by code is not
        // taken for typing.
        IgnoreClick = true;
        AliasEdit->setText(GetObjectAlias(*obj));
        IgnoreClick = false;
    }
    LastObjCatalog = obj->Catalog;
    LastObjSchema = obj->Schema;
    LastObjName = obj->ObjName;
    if (kind != zolTables && kind != zolSProcs)
        return;
    ShowDetailMessage(QStringLiteral("Loading..."));
    const quint64 serial = FDetailSerial;
    // A new event for each request: signalling the old one later cannot stop its successor. The
    // callback holds its own copies of the serial and the event, fixed at the time of the request.
    FDetailCancel = std::make_shared<TManualResetEvent>();
    const TCancelEvent cancel = FDetailCancel;
    // The catalogue is asked for the name as stored, not as quoted for SQL.
    if (kind == zolTables)
        FHost.QueueMetaData(zolTableInfo, obj->Catalog, obj->Schema, obj->ObjNameRaw,
                            TMetaDataDoneMethod(this,
                                                [this, serial, cancel](TTaskResultMetaData &R) {
                                                    TableDetailsLoaded(R, serial, cancel);
                                                }),
                            cancel);
    else
        FHost.QueueMetaData(zolSProcInfo, obj->Catalog, obj->Schema, obj->ObjNameRaw,
                            TMetaDataDoneMethod(this,
                                                [this, serial, cancel](TTaskResultMetaData &R) {
                                                    ProcDetailsLoaded(R, serial, cancel);
                                                }),
                            cancel);
}

// A load error takes precedence over a missing object. On false the message is already shown and
// DetailsSettled emitted, so the caller just returns; on true the caller must emit the signal
// itself.
bool TSQLBuilder::DetailsArrived(const TTaskResultMetaData &R, const TCancelEvent &Cancel,
                                 bool HasObject)
{
    QString error = LoadError(R, Cancel);
    if (error.isEmpty() && !HasObject)
        error = QStringLiteral("Error: no details were loaded.");
    if (error.isEmpty())
        return true;
    ShowDetailMessage(error);
    emit DetailsSettled();
    return false;
}

void TSQLBuilder::TableDetailsLoaded(TTaskResultMetaData &R, quint64 Serial,
                                     const TCancelEvent &Cancel)
{
    // A stale result leaves before touching CurrentObj or the list, which belong to the newer
    // request by now, and emits no signal.
    if (Serial != FDetailSerial)
        return; // the selection moved on; its own request is on its way
    CurrentObj.reset();
    // The cast yields null both for an empty pointer and for another kind of object;
    // DetailsArrived turns either into a message.
    auto table = std::dynamic_pointer_cast<TDBTableInfo>(R.ObjectInfo);
    if (!DetailsArrived(R, Cancel, table != nullptr))
        return;
    const TSchemaObject *obj = SelectedObject();
    if (!obj) {
        emit DetailsSettled();
        return;
    }
    // Compared by the raw name because that is what the request was made with. On a mismatch
    // CurrentObj stays null, so alias edits have no table to redraw.
    if (obj->ObjNameRaw != table->Name()) {
        ShowDetailMessage(QStringLiteral("Pending..."));
        IgnoreClick = true;
        AliasEdit->clear();
        IgnoreClick = false;
        emit DetailsSettled();
        return;
    }
    CurrentObj = table;
    // The alias must be in place before ShowTableDetails, which prefixes the column names with it.
    // CurrentObj is already set here, so without the flag AliasEditChange could build the list a
    // second time.
    IgnoreClick = true;
    AliasEdit->setText(GetObjectAlias(*obj));
    IgnoreClick = false;
    ShowTableDetails();
    emit DetailsSettled();
}

void TSQLBuilder::ProcDetailsLoaded(TTaskResultMetaData &R, quint64 Serial,
                                    const TCancelEvent &Cancel)
{
    if (Serial != FDetailSerial)
        return;
    DetailsListView->clear();
    CurrentObj.reset();
    auto proc = std::dynamic_pointer_cast<TDBSProcInfo>(R.ObjectInfo);
    if (!DetailsArrived(R, Cancel, proc != nullptr))
        return;
    const TSchemaObject *obj = SelectedObject();
    // With nothing selected the result is discarded: the list stays empty, CurrentObj stays null
    // and only the signal goes out.
    if (obj && obj->ObjNameRaw != proc->Name()) {
        ShowDetailMessage(QStringLiteral("Pending..."));
        emit DetailsSettled();
        return;
    }
    if (obj) {
        CurrentObj = proc;
        ShowProcDetails();
    }
    emit DetailsSettled();
}

// Rebuilds the rows from CurrentObj without a new load, so AliasEditChange can call it on every
// edit. Headers and cells must be added in the same order under the same conditions: a primary
// key, two indexes and defaults give 4 + 1 + 2 + 1 = 8 columns.
void TSQLBuilder::ShowTableDetails()
{
    auto *table = dynamic_cast<TDBTableInfo *>(CurrentObj.get());
    DetailsListView->clear();
    if (!table)
        return;
    DetailsListView->setUpdatesEnabled(false);
    QStringList headers = {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Type"),
                           QStringLiteral("Nullable")};
    if (table->HasPrimaryKey)
        headers << QStringLiteral("PK");
    for (const auto &[name, index] : table->Indexes)
        headers << (index->UniqueFlag ? QStringLiteral("UX") : QStringLiteral("IX"));
    if (table->HasColumnDefaults)
        headers << QStringLiteral("Default");
    SetDetailColumns(headers);

    std::vector<const TDBColumnInfo *> columns;
    for (const auto &[name, column] : table->Columns)
        columns.push_back(column.get());
    std::stable_sort(columns.begin(), columns.end(),
                     [](auto *a, auto *b) { return a->ColumnID < b->ColumnID; });
    const QString alias = TypedAlias();
    const TCaseChange caseChange = FHost.CaseChange();
    const TIdentCaseRules rules = FHost.CaseRules();
    QList<QTreeWidgetItem *> items;
    for (const TDBColumnInfo *c : columns) {
        QStringList cells = {QString::number(c->ColumnID)};
        QString name = IdentQuoteWith(c->Name, caseChange, rules);
        // Added after quoting, so only the column name is quoted: alias o and column id give o.id.
        if (!alias.isEmpty())
            name = alias + QLatin1Char('.') + name;
        cells << name << c->GetDatatypeAsString() << c->GetNullableAsString();
        if (table->HasPrimaryKey)
            cells << c->GetPKOrdAsString();
        for (const auto &[indexName, index] : table->Indexes) {
            // ColumnID here comes from the index's own column entry, so an entry with 2 shows I2.
            // A column outside the index still gets an empty cell, which keeps later cells under
            // their headers.
            const TDBColumnInfo *entry = index->Columns.Find(c->Name);
            cells << (entry ? QStringLiteral("I%1").arg(entry->ColumnID) : QString());
        }
        if (table->HasColumnDefaults)
            cells << c->DefaultVal;
        auto *item = new QTreeWidgetItem(cells);
        const QString tip = SchemaCaptions::CommentTip(c->Comment);
        for (int i = 0; i < cells.size() && !tip.isEmpty(); ++i)
            item->setToolTip(i, tip);
        items << item;
    }
    DetailsListView->addTopLevelItems(items);
    // The chosen sort column outlives the selection. Zero keeps the ColumnID order, and a column
    // this table lacks, such as 6 with only 4 headers, is skipped but remembered.
    if (FDetailsSortColumn > 0 && FDetailsSortColumn < headers.size())
        SortDetails(FDetailsSortColumn);
    AutoSizeDetailColumns();
    DetailsListView->setUpdatesEnabled(true);
}

// Unlike the table view, this ignores the remembered sort column and lists parameters by ParamID.
void TSQLBuilder::ShowProcDetails()
{
    auto *proc = dynamic_cast<TDBSProcInfo *>(CurrentObj.get());
    DetailsListView->clear();
    if (!proc)
        return;
    SetDetailColumns({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("DataType"),
                      QStringLiteral("ParamType")});
    std::vector<const TDBSProcParamInfo *> params;
    for (const auto &[key, p] : proc->Params)
        params.push_back(p.get());
    std::stable_sort(params.begin(), params.end(),
                     [](auto *a, auto *b) { return a->ParamID < b->ParamID; });
    QList<QTreeWidgetItem *> items;
    for (const TDBSProcParamInfo *p : params)
        items << new QTreeWidgetItem(QStringList{QString::number(p->ParamID), p->Name,
                                                 p->GetDataTypeAsString(),
                                                 GetProcColumnTypeName(p->ParamType)});
    DetailsListView->addTopLevelItems(items);
    AutoSizeDetailColumns();
}

void TSQLBuilder::SetDetailColumns(const QStringList &Headers)
{
    // setHeaderLabels only ever adds columns.
    DetailsListView->setColumnCount(int(Headers.size()));
    DetailsListView->setHeaderLabels(Headers);
}

// The message becomes the only header, with no rows beneath, so DetailHeaders returns it and
// ShowDetailMenu does not open.
void TSQLBuilder::ShowDetailMessage(const QString &Text)
{
    DetailsListView->clear();
    SetDetailColumns({Text});
    AutoSizeDetailColumns();
}

QStringList TSQLBuilder::DetailHeaders() const
{
    QStringList headers;
    const QTreeWidgetItem *h = DetailsListView->headerItem();
    for (int i = 0; i < DetailsListView->columnCount(); ++i)
        headers << h->text(i);
    return headers;
}

void TSQLBuilder::AutoSizeDetailColumns()
{
    const QFontMetrics fm(DetailsListView->font());
    const int w = fm.horizontalAdvance(QStringLiteral("MM"));
    // Only the first 100 rows are measured, which bounds the cost for long lists; wider text
    // further down does not widen the column.
    const int rows = qMin(100, DetailsListView->topLevelItemCount());
    for (int c = 0; c < DetailsListView->columnCount(); ++c) {
        int width = w + fm.horizontalAdvance(DetailsListView->headerItem()->text(c));
        for (int r = 0; r < rows; ++r)
            width =
                qMax(width, w + fm.horizontalAdvance(DetailsListView->topLevelItem(r)->text(c)));
        DetailsListView->setColumnWidth(c, width);
    }
}

void TSQLBuilder::SortDetails(int Column)
{
    FDetailsSortColumn = Column;
    QList<QTreeWidgetItem *> items;
    // Taking an item out does not delete it; the tree owns it again once it is added back. Rows
    // that compare equal keep their present order.
    while (DetailsListView->topLevelItemCount() > 0)
        items << DetailsListView->takeTopLevelItem(0);
    const TDetailRowOrder order(Column);
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return order.Less(a->text(Column), b->text(Column));
    });
    DetailsListView->addTopLevelItems(items);
}

void TSQLBuilder::ShowDetailMenu(const QPoint &Pos)
{
    if (DetailsListView->topLevelItemCount() == 0)
        return;
    DetailPopupMenu->popup(DetailsListView->viewport()->mapToGlobal(Pos));
}

QString TSQLBuilder::GetObjectAlias(const TSchemaObject &Obj) const
{
    return FHost.AliasFromObject(Obj.Schema, Obj.ObjName);
}

// Empty when the box is unchecked or nothing is selected, which leaves column names without a
// prefix.
QString TSQLBuilder::TypedAlias() const
{
    return UseAliasCheckBox->isChecked() && SelectedObject() ? AliasEdit->text() : QString();
}

void TSQLBuilder::AliasEditChange()
{
    if (IgnoreClick || !dynamic_cast<TDBTableInfo *>(CurrentObj.get()))
        return;
    ShowTableDetails();
}

void TSQLBuilder::AliasEditButtonClick()
{
    auto *table = dynamic_cast<TDBTableInfo *>(CurrentObj.get());
    const TSchemaObject *obj = SelectedObject();
    if (!table || !obj)
        return;
    // The alias is stored under schema and name joined by a dot, such as dbo.Orders, built from
    // the same two fields GetObjectAlias passes.
    FHost.AddAlias(AliasEdit->text(),
                   JoinStrings(QStringLiteral("."), {obj->Schema, obj->ObjName}, false));
    FModel->Repaint();
}
