/*
 * Feeds a borrowed string list to a Qt view as one flat column, fetching an entry only when a row
 * is asked for.
 */
#include "CompletionListModel.h"

void TCompletionListModel::SetEntries(const QStringList *Entries)
{
    beginResetModel();
    FEntries = Entries;
    endResetModel();
}

int TCompletionListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows here have no children.
    return parent.isValid() || !FEntries ? 0 : int(FEntries->size());
}

QVariant TCompletionListModel::data(const QModelIndex &index, int role) const
{
    if (!FEntries || !index.isValid() || index.row() >= FEntries->size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return FEntries->at(index.row());
    return QVariant();
}
