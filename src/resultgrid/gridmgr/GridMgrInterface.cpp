/*
 * Answers questions about the result on show by passing them to DataGrid in display coordinates,
 * where row 0 holds the headings and data rows count from 1. Without a grid the answers are
 * neutral: zero, an empty value or left alignment. Questions that depend on a column's type go
 * through ColType first, and its number is then mapped to an interface kind or a quoting choice.
 */
#include "GridMgr.h"

#include "GridCellValue.h"

#include "platform/db/DbTypes.h"

namespace {
int ColType(const TDataGrid *g, int displayCol)
{
    // A missing grid and an unknown column both give -1, which the callers pass on as the type.
    const TColInfo *ci = g ? g->GetColInfo(displayCol, citDisplay) : nullptr;
    return ci ? ci->DataType : -1;
}
} // namespace

bool TGridMgr::IsTransposed() const
{
    return DataGrid && DataGrid->Transposed();
}

QFont TGridMgr::GetGridFont() const
{
    return DataGrid ? DataGrid->font() : QFont();
}

int TGridMgr::GetRowCount() const
{
    if (!DataGrid)
        return 0;
    // Readers take records: the empty insert row of an edit is none.
    return DataGrid->GridMode() == gmEditInsert ? DataGrid->GetRowCount(citData)
                                                : DataGrid->GetRowCount(citDisplay);
}

int TGridMgr::GetColCount() const
{
    return DataGrid ? DataGrid->GetColCount(citDisplay) : 0;
}

int TGridMgr::GetColWidths(int ACol) const
{
    return DataGrid ? DataGrid->ColWidths(ACol) : 0;
}

TAlignment TGridMgr::GetColAlignment(int ACol) const
{
    // In a transposed grid a display column no longer stands for one field, so no field's
    // alignment applies to it.
    if (!DataGrid || DataGrid->Transposed())
        return taLeftJustify;
    return DataGrid->GetColAlignments(ACol, citDisplay);
}

QString TGridMgr::GetHeading(int DisplayCol)
{
    return DataGrid ? DataGrid->GetCellText(DisplayCol, 0, false) : QString();
}

TAlignment TGridMgr::GetHeadingAlignment(int ACol) const
{
    if (!DataGrid || DataGrid->Transposed())
        return taLeftJustify;
    return DataGrid->GetColCaptionAlignments(ACol, citDisplay);
}

TKVInterfaceDataType TGridMgr::GetColDataType(int DisplayCol) const
{
    return GridColumnKind(ColType(DataGrid, DisplayCol));
}

bool TGridMgr::HasDisplayFormat(int DisplayCol) const
{
    const TColInfo *ci = DataGrid ? DataGrid->GetColInfo(DisplayCol, citDisplay) : nullptr;
    return ci && !ci->DisplayFormatString.isEmpty();
}

int TGridMgr::GetColMaxLength(int ACol, int MaxRowsToCheck)
{
    if (!DataGrid)
        return 0;
    // Only the leading rows are measured: with 500 rows and a limit of 100, rows 1 to 100 are
    // read. The heading in row 0 is left out, and a limit of 0 or below gives 0.
    const int rows = std::min(GetRowCount(), MaxRowsToCheck);
    qsizetype longest = 0;
    for (int r = 1; r <= rows; ++r)
        longest = std::max(longest, DataGrid->GetCellText(ACol, r, false).size());
    return int(longest);
}

QVariant TGridMgr::GetCellData(int DisplayCol, int DisplayRow, bool Formatted)
{
    return DataGrid ? DataGrid->GetCellData(DisplayCol, DisplayRow, Formatted) : QVariant();
}

QString TGridMgr::GetCellText(int DisplayCol, int DisplayRow)
{
    return DataGrid ? DataGrid->GetCellText(DisplayCol, DisplayRow, true) : QString();
}

QString TGridMgr::GetFieldName(int ACol)
{
    return GetHeading(ACol);
}

QVariant TGridMgr::GetInsertStmtText(int ACol, int ARow, bool &DoQuoting)
{
    // DoQuoting is set even without a grid, from type -1.
    DoQuoting = GridInsertQuotes(ColType(DataGrid, ACol));
    return GetCellData(ACol, ARow, true);
}
