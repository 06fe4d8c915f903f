#pragma once

#include <QTreeWidget>

#include <functional>

// A report-style list: columns, whole-row selection, read-only rows, with a sort column and
// order shown as the header's arrow (the view never sorts by itself; its owner fills the rows
// in order) and a column-autosize event. Ctrl with the keypad's plus raises the event for every
// column; a double-click on a header divider raises it for that column and does nothing else.
class TKVListView : public QTreeWidget
{
public:
    enum TSortOrder
    {
        soNone,
        soUp,
        soDown
    };

    explicit TKVListView(QWidget *parent = nullptr);

    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int column);
    TSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrder order);

    std::function<void(int column)> OnColumnAutosize;
    void CustomResizeAllColumns();
    void CustomResizeSingleColumn(int column);

    // An application value kept with a column's header.
    QVariant GetColumnData(int column) const;
    void SetColumnData(int column, const QVariant &data);

    // Removes the last columns down to count; a removed sort column resets the sort.
    void SetColumnCount(int count);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateSortIndicators();

    int FSortColumn = -1;
    TSortOrder FSortOrder = soNone;
};
