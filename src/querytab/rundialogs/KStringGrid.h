#pragma once

#include <QRect>
#include <QString>
#include <QTableWidget>

#include <functional>
#include <optional>

// A string grid addressed as (column, row) with row 0 as the caption row, as the run dialogs
// use it: margins, per-column alignment letters, automatic column widths and a clipboard copy
// of cells as tab-separated text.
class TKStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TKStringGrid(QWidget *parent = nullptr);

    // One letter per column: "L", "R", "C"; stored in capitals. Kept, not used for drawing.
    QString AlignString() const { return FAlignString; }
    void SetAlignString(const QString &Value) { FAlignString = Value.toUpper(); }
    bool AutoSizeRowCount = true;
    bool AutoSizeTitles = true;
    int CellLeftMargin = 2;
    int CellTopMargin = 2;

    // Rows counted with the caption row; columns as the table's.
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int Rows);
    int ColCount() const { return columnCount(); }
    void SetColCount(int Cols);
    QString Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QString &Text);

    // Ends an open cell edit, keeping the typed text.
    void CommitEdit();

    void SetRowSize(int additionalSpace);
    void AutoSize();
    void AutoSizeAll();
    // Copies the selection (AllFlag: all data cells) as text; false with a message shown when
    // it would pass the clipboard limit.
    bool CopyToClipboard(bool allFlag, bool withTitles);
    void SetColAlignment(int aCol, QChar alignChar);
    QChar GetColAlignment(int aCol) const;

    // The copy text of an area (columns Left..Right, rows Top..Bottom in grid coordinates, the
    // caption line first when CaptionLine), or none when a data cell passes the limit.
    static std::optional<QString> CopyText(const std::function<QString(int, int)> &CellText,
                                           QRect Area, bool CaptionLine);
    static constexpr int ClipboardLimit = 59000;

private:
    QString FAlignString;
};
