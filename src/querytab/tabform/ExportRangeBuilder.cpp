/*
 * Turns the export dialog's choice into row and column ranges. Whole-column and whole-row
 * selections are joined into runs and paired with the full extent of the other direction; the
 * other cases add their bounds as given.
 */
#include "ExportRangeBuilder.h"

namespace {
// Adds the items as ranges, joining an item to the previous range when it follows it.
template <typename Add> void AddRuns(const TSelectionArray &Items, Add &&add)
{
    // A start of -1 means no run is open. Items 2, 3, 4, 7 give 2 to 4 and 7 to 7; items 4, 3 stay
    // two ranges, since only the next higher number joins.
    int start = -1, end = -1;
    for (int i : Items) {
        if (start >= 0 && i == end + 1) {
            end = i;
            continue;
        }
        if (start >= 0)
            add(start, end);
        start = end = i;
    }
    // The loop adds a run only when the next one begins, so the last is added here; an empty list
    // adds nothing.
    if (start >= 0)
        add(start, end);
}
} // namespace

std::unique_ptr<TGridRangeInfo> BuildExportRange(const TExportRangeChoice &Choice,
                                                 const TExportSelection &Selection,
                                                 int DataRowCount, int DataColCount)
{
    auto info = std::make_unique<TGridRangeInfo>();
    switch (Choice.DataToExport) {
    case 1:
        switch (Selection.Type) {
        case stRange:
            info->AddRowRange(Selection.Range.Top, Selection.Range.Bottom);
            info->AddColumnRange(Selection.Range.Left, Selection.Range.Right);
            break;
        case stCols:
            info->AddRowRange(1, DataRowCount);
            AddRuns(Selection.Cols, [&](int s, int e) { info->AddColumnRange(s, e); });
            break;
        case stRows:
            AddRuns(Selection.Rows, [&](int s, int e) { info->AddRowRange(s, e); });
            info->AddColumnRange(1, DataColCount);
            break;
        case stNone:
            break;
        }
        break;
    case 2:
        info->AddRowRange(Choice.StartRow, Choice.EndRow);
        info->AddColumnRange(Choice.StartColumn, Choice.EndColumn);
        break;
    default:
        // Any choice other than 1 or 2 exports everything.
        info->AddRowRange(1, DataRowCount);
        info->AddColumnRange(1, DataColCount);
        break;
    }
    return info;
}
