#pragma once

#include "resultgrid/grid/DataGridTypes.h"

#include <QString>
#include <QVector>

// The record-editing rules of a query tab apart from its widgets: where the toolbar's moves
// go, the toolbar's image size, which rows a delete takes and what it asks, and why a file
// cannot be loaded into a field. Rows are grid rows: data rows 1 to DataRowCount, the insert
// row after them.
class TEditModeRules
{
public:
    enum class TMove
    {
        First,
        Previous,
        Next,
        Last,
        InsertRow
    };
    // The row a move goes to, or CurrentRow when it does not move.
    static int MoveTarget(TMove Move, int CurrentRow, int DataRowCount);

    // The toolbar image size for the option "IconSize": "0" 16, "2" 32, anything else 24.
    static int ToolbarImageSize(const QString &IconSize);

    // The rows a delete selects first (ascending), by the selection type: the current row when
    // nothing is selected, the data rows of a range, every data row for whole columns, none for
    // a row selection (it is taken as it is).
    static QVector<int> RowsToSelect(TSelectionType Type, int CurrentRow, int RangeTop,
                                     int RangeBottom, int DataRowCount);
    // The confirmation for deleting Count rows.
    static QString DeleteQuestion(int Count);
    // The status line after a delete.
    static QString DeletedMessage(int Count);

    // What loading a file into the current field meets, in the order it is checked.
    struct TBlobTarget
    {
        TGridMode Mode = gmBrowse;
        bool EditorShowing = false;
        bool HasColInfo = false;
        bool IsBlob = false;
    };
    // The first refusal that applies; empty when the file may be loaded.
    static QString BlobLoadRefusal(const TBlobTarget &Target);
};
