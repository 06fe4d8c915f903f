/*
 * Adapts a table widget to grid coordinates in which row 0 is the title row, kept in the
 * horizontal header, and row 1 is the table's first row. Cell access, column sizing and copying
 * all use these coordinates and convert at the table's edge. Arguments run column first, the
 * reverse of the table widget's own order.
 */
#include "KStringGrid.h"

#include "foundation/dialogs/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

TKStringGrid::TKStringGrid(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    setColumnCount(2);
    setRowCount(1);
}

// Rows includes the title row: 5 gives 4 table rows, and 0 or 1 gives none.
void TKStringGrid::SetRowCount(int Rows)
{
    setRowCount(std::max(0, Rows - 1));
}

void TKStringGrid::SetColCount(int Cols)
{
    setColumnCount(Cols);
}

QString TKStringGrid::Cell(int Col, int Row) const
{
    const QTableWidgetItem *it = Row == 0 ? horizontalHeaderItem(Col) : item(Row - 1, Col);
    return it ? it->text() : QString();
}

// Creates the header or table item on first use; Cell reads a missing one as empty.
void TKStringGrid::SetCell(int Col, int Row, const QString &Text)
{
    if (Row == 0) {
        QTableWidgetItem *it = horizontalHeaderItem(Col);
        if (!it)
            setHorizontalHeaderItem(Col, it = new QTableWidgetItem);
        it->setText(Text);
        return;
    }
    QTableWidgetItem *it = item(Row - 1, Col);
    if (!it)
        setItem(Row - 1, Col, it = new QTableWidgetItem);
    it->setText(Text);
}

void TKStringGrid::CommitEdit()
{
    if (state() != EditingState)
        return;
    const QModelIndex current = currentIndex();
    // Leaving the current cell makes the view store the open editor's text and close it; the
    // second call returns to the same cell.
    setCurrentIndex(QModelIndex());
    setCurrentIndex(current);
}

void TKStringGrid::SetRowSize(int additionalSpace)
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + additionalSpace);
}

void TKStringGrid::AutoSize()
{
    SetRowSize(2 * CellTopMargin);
    const QFontMetrics fm = fontMetrics();
    int first = 0;
    if (AutoSizeRowCount) {
        // Row numbers are sized by the last filled cell of the first column, searched from the
        // bottom and stopping at row 1.
        int row = RowCount() - 1;
        while (row > 1 && Cell(0, row).isEmpty())
            --row;
        setColumnWidth(0, fm.horizontalAdvance(Cell(0, std::max(row, 1))) + 8);
        first = 1;
    }
    // Only rows in view are measured. With table row 20 at the top, a viewport of 200 pixels and
    // rows of 20, grid rows 21 to 31 count, the last one allowing for a partly visible row.
    const int top = rowAt(0) < 0 ? 1 : rowAt(0) + 1;
    const int visible = viewport()->height() / std::max(1, rowHeight(0) > 0 ? rowHeight(0) : 1);
    for (int c = first; c < ColCount(); ++c) {
        int w = 30;
        if (AutoSizeTitles)
            w = std::max(w, fm.horizontalAdvance(Cell(c, 0)));
        for (int r = top; r <= top + visible && r < RowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(Cell(c, r)));
        setColumnWidth(c, w + 10);
    }
}

void TKStringGrid::AutoSizeAll()
{
    SetRowSize(2 * CellTopMargin);
    const QFontMetrics fm = fontMetrics();
    for (int c = 0; c < ColCount(); ++c) {
        // Even an empty column keeps room for one wide letter, or two after the first column.
        int w = fm.horizontalAdvance(c == 0 ? QStringLiteral("W") : QStringLiteral("WW"));
        for (int r = 0; r < RowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(Cell(c, r)));
        setColumnWidth(c, w + 10);
    }
}

std::optional<QString> TKStringGrid::CopyText(const std::function<QString(int, int)> &CellText,
                                              QRect Area, bool CaptionLine)
{
    QString out;
    qint64 count = 0;
    if (CaptionLine) {
        for (int c = Area.left(); c <= Area.right(); ++c) {
            const QString text = CellText(c, 0);
            // One character is added for the tab, two for the line end: "abc" counts 4, or 5 in
            // the last column.
            const qint64 add = text.size() + (c < Area.right() ? 1 : 2);
            // A caption that would pass the limit is left out but its separator stays, so the
            // columns still line up. A data cell that passes it ends the copy with no text.
            if (count + add <= ClipboardLimit) {
                out += text;
                count += add;
            }
            out += c < Area.right() ? QStringLiteral("\t") : QStringLiteral("\r\n");
        }
    }
    for (int r = Area.top(); r <= Area.bottom(); ++r) {
        for (int c = Area.left(); c <= Area.right(); ++c) {
            const QString text = CellText(c, r);
            count += text.size() + (c < Area.right() ? 1 : 2);
            if (count > ClipboardLimit)
                return std::nullopt;
            out += text;
            out += c < Area.right() ? QStringLiteral("\t") : QStringLiteral("\r\n");
        }
    }
    return out;
}

bool TKStringGrid::CopyToClipboard(bool allFlag, bool withTitles)
{
    QRect area;
    if (allFlag) {
        // Copying all skips column 0 and takes the titles in as row 0 of the area, so no separate
        // caption line is asked for below.
        area = QRect(QPoint(1, withTitles ? 0 : 1), QPoint(ColCount() - 1, RowCount() - 1));
    } else {
        const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
        // Having nothing selected counts as success and leaves the clipboard unchanged.
        if (ranges.isEmpty())
            return true;
        const QTableWidgetSelectionRange &s = ranges.first();
        area = QRect(QPoint(s.leftColumn(), s.topRow() + 1),
                     QPoint(s.rightColumn(), s.bottomRow() + 1));
    }
    const auto text =
        CopyText([this](int c, int r) { return Cell(c, r); }, area, !allFlag && withTitles);
    if (!text) {
        ShowMessageDialog(QStringLiteral("There is too much text to fit into the clipboard.  "
                                         "Please select a smaller area"),
                          mtInformation, {mbOK}, mbOK, this);
        return false;
    }
    QApplication::clipboard()->setText(*text);
    return true;
}

void TKStringGrid::SetColAlignment(int aCol, QChar alignChar)
{
    // Columns not set yet are filled up with "L" first, so that aCol can index the string.
    while (FAlignString.size() < ColCount())
        FAlignString += u'L';
    // -1 resets every column: the first to "R", the others to "L".
    if (aCol == -1) {
        for (int i = 0; i < FAlignString.size(); ++i)
            FAlignString[i] = i == 0 ? u'R' : u'L';
    } else if (aCol >= 0 && aCol < FAlignString.size()) {
        FAlignString[aCol] = alignChar;
    }
}

QChar TKStringGrid::GetColAlignment(int aCol) const
{
    return aCol >= 0 && aCol < FAlignString.size() ? FAlignString.at(aCol) : QChar(u'L');
}
