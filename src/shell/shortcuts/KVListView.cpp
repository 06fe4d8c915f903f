/*
 * Shows rows as a flat report list whose sorting and column widths are left to its owner. The sort
 * column and order are plain state here: each setter stores its value and renews the header arrow
 * through UpdateSortIndicators, and no row moves. Requests for a column width, by divider or
 * keypad, pass through CustomResizeSingleColumn, which hands the column to OnColumnAutosize.
 */
#include "shell/shortcuts/KVListView.h"

#include <QHeaderView>
#include <QKeyEvent>

TKVListView::TKVListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    // Light lines between cells, as a report list shows them.
    setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid palette(midlight); border-bottom: 1px solid "
        "palette(midlight); } QTreeView::item:selected { background: palette(highlight); color: "
        "palette(highlighted-text); }"));
    // The header reports clicks through sectionClicked only when its sections are clickable; an
    // owner needs that signal to sort on a click.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    // The divider double-click is ours: the tree view's own resize-to-contents is dropped.
    disconnect(header(), SIGNAL(sectionHandleDoubleClicked(int)), this,
               SLOT(resizeColumnToContents(int)));
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int logical) { CustomResizeSingleColumn(logical); });
}

void TKVListView::SetSortColumn(int column)
{
    FSortColumn = column;
    UpdateSortIndicators();
}

void TKVListView::SetSortOrder(TSortOrder order)
{
    FSortOrder = order;
    UpdateSortIndicators();
}

void TKVListView::UpdateSortIndicators()
{
    QHeaderView *h = header();
    // The arrow needs both a column in range and an order: after SetSortColumn(1) with soNone
    // still set it stays hidden.
    if (FSortColumn < 0 || FSortColumn >= columnCount() || FSortOrder == soNone) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicator(FSortColumn, FSortOrder == soUp ? Qt::AscendingOrder : Qt::DescendingOrder);
    h->setSortIndicatorShown(true);
}

void TKVListView::CustomResizeAllColumns()
{
    for (int c = 0; c < columnCount(); ++c)
        CustomResizeSingleColumn(c);
}

void TKVListView::CustomResizeSingleColumn(int column)
{
    if (OnColumnAutosize && column >= 0 && column < columnCount())
        OnColumnAutosize(column);
}

QVariant TKVListView::GetColumnData(int column) const
{
    return headerItem()->data(column, Qt::UserRole);
}

void TKVListView::SetColumnData(int column, const QVariant &data)
{
    headerItem()->setData(column, Qt::UserRole, data);
}

void TKVListView::SetColumnCount(int count)
{
    setColumnCount(count);
    // The columns are already cut at this point. With sort column 2 and count 2 only columns 0 and
    // 1 remain, so the sort is dropped; sort column 1 would stay.
    if (FSortColumn >= count) {
        FSortColumn = -1;
        FSortOrder = soNone;
    }
    UpdateSortIndicators();
}

void TKVListView::keyPressEvent(QKeyEvent *event)
{
    // Both modifiers are required, so Ctrl with the main keyboard's plus goes on to the base
    // class.
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::ControlModifier) &&
        (event->modifiers() & Qt::KeypadModifier)) {
        CustomResizeAllColumns();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
