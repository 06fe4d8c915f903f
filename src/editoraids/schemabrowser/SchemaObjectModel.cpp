/*
 * Serves a Qt view with row counts, headings and cell texts from a header list, a row number and
 * two callbacks set separately. Reset starts a new list, while Repaint keeps its shape and only
 * has the view ask for the texts again.
 */
#include "SchemaObjectModel.h"

void TSchemaObjectModel::Reset(const QStringList &Headers, int Rows)
{
    beginResetModel();
    FHeaders = Headers;
    FRows = Rows;
    endResetModel();
}

void TSchemaObjectModel::Repaint()
{
    // An empty table has no corner cells, so index() would give invalid indexes to announce.
    if (FRows > 0 && !FHeaders.isEmpty())
        emit dataChanged(index(0, 0), index(FRows - 1, int(FHeaders.size()) - 1));
}

int TSchemaObjectModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TSchemaObjectModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FHeaders.size());
}

QVariant TSchemaObjectModel::data(const QModelIndex &index, int role) const
{
    // Rows past the current count never reach the callbacks.
    if (!index.isValid() || index.row() >= FRows)
        return {};
    if (role == Qt::DisplayRole && FText)
        return FText(index.row(), index.column());
    if (role == Qt::ToolTipRole && FTip) {
        const QString tip = FTip(index.row(), index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

QVariant TSchemaObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FHeaders.size())
        return FHeaders[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
