/*
 * Gives an export the grid's cells without touching the widgets. Capture copies the layout and
 * formats once and keeps pointers to the data set's fields, so the data set must outlive the view.
 * Later reads look up the copied column, take the display row as the record number and pass the
 * stored value through the shared grid rules. GetCellData is the centre: the text, copy, length
 * and insert reads go through it, and with it through the stop check. Columns or rows out of range
 * give defaults or empty values instead of failing.
 */
#include "ExportGridView.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbDateStyleText.h"
#include "platform/db/DbField.h"
#include "platform/db/DbTypes.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/grid/DataGridModel.h"
#include "resultgrid/gridmgr/GridCellValue.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <algorithm>

namespace {
// Cell reads between two looks at the stop event.
constexpr unsigned StopCheckEvery = 1024;
} // namespace

std::unique_ptr<TExportGridView> TExportGridView::Capture(TGridMgr &GridMgr, TCancelEvent Stop)
{
    TDataGrid *grid = GridMgr.DataGrid;
    TDbDataSet *ds = GridMgr.GetDataSet();
    // Cell reads use the display row directly as the record number, so a grid laid out or filled
    // in another way is turned down here.
    if (!grid || !ds || !ds->Active() || ds->IsResultSetClosed() ||
        ds->State() != TDbDataSetState::Browse || grid->Transposed() || grid->UsingDataCache() ||
        grid->GetEditRow() >= 0)
        return nullptr;
    std::unique_ptr<TExportGridView> view(new TExportGridView);
    view->FStop = std::move(Stop);
    view->FFont = grid->font();
    view->FGridNullText = grid->NullText();
    view->FFetchBlobs = GridMgr.FetchBlobs;
    view->FRowCount = GridMgr.GetRowCount();
    // The smaller count bounds the reads: with 10 grid rows and 8 records, rows 9 and 10 read as
    // empty.
    view->FDataRows = std::min(grid->GetRowCount(citData), ds->RecordCount());
    view->FBrowse = grid->GridMode() == gmBrowse;
    const int cols = grid->GetColCount(citDisplay);
    // Slot 0 stands for the row numbers, so display column c is FCols[c]: 4 columns make 5
    // entries, and GetColCount gives 5 - 1 = 4.
    view->FCols.resize(size_t(std::max(cols, 0)) + 1);
    for (int c = 1; c <= cols; ++c) {
        TColumn &col = view->FCols[size_t(c)];
        col.Width = grid->ColWidths(c);
        col.Alignment = grid->GetColAlignments(c, citDisplay);
        col.HeadingAlignment = grid->GetColCaptionAlignments(c, citDisplay);
        col.Heading = grid->GetCellText(c, 0, false);
        // A column without information keeps Field null and DataType -1, and its data cells read
        // as empty.
        if (const TColInfo *ci = grid->GetColInfo(c, citDisplay)) {
            col.DataType = ci->DataType;
            col.DateTime = ci->IsDateTime();
            // DataCol counts from 1 and Fields from 0: data column 3 is Fields(2). The pointer is
            // borrowed from the data set.
            col.Field = ds->Fields(ci->DataCol() - 1);
            col.Format = ci->DisplayFormatString;
            col.NullText = ci->NullString;
        }
    }
    return view;
}

const TExportGridView::TColumn *TExportGridView::Column(int DisplayCol) const
{
    // Column 0 and columns past the last give null, which callers must test before use.
    return DisplayCol >= 1 && DisplayCol < int(FCols.size()) ? &FCols[size_t(DisplayCol)] : nullptr;
}

// Looks at the event on every 1024th read only, to keep the check cheap; after the event is set,
// up to 1023 more reads may still succeed. The counter and flag are plain members, so a view
// serves one reading thread at a time.
void TExportGridView::CheckStop()
{
    // Once stopped every read throws, so a reader that falls back to another read on a
    // failure stops as well.
    if (!FStopped && ++FReads % StopCheckEvery == 0 && FStop && FStop->IsSignalled())
        FStopped = true;
    if (FStopped)
        throw EExportStopped(QStringLiteral("The export was stopped."));
}

int TExportGridView::GetColWidths(int ACol) const
{
    const TColumn *c = Column(ACol);
    return c ? c->Width : 0;
}

TAlignment TExportGridView::GetColAlignment(int ACol) const
{
    const TColumn *c = Column(ACol);
    return c ? c->Alignment : taLeftJustify;
}

QString TExportGridView::GetHeading(int DisplayCol)
{
    const TColumn *c = Column(DisplayCol);
    return c ? c->Heading : QString();
}

TAlignment TExportGridView::GetHeadingAlignment(int ACol) const
{
    const TColumn *c = Column(ACol);
    return c ? c->HeadingAlignment : taLeftJustify;
}

TKVInterfaceDataType TExportGridView::GetColDataType(int DisplayCol) const
{
    const TColumn *c = Column(DisplayCol);
    return GridColumnKind(c ? c->DataType : -1);
}

bool TExportGridView::HasDisplayFormat(int DisplayCol) const
{
    const TColumn *c = Column(DisplayCol);
    return c && !c->Format.isEmpty();
}

bool TExportGridView::IsBinaryColumn(int DisplayCol) const
{
    const TColumn *c = Column(DisplayCol);
    return c && IsBinaryFieldType(TFieldType(c->DataType));
}

bool TExportGridView::IsZonedColumn(int DisplayCol) const
{
    const TColumn *c = Column(DisplayCol);
    return c && IsZonedField(c->Field);
}

const TDbField *TExportGridView::ColumnField(int DisplayCol) const
{
    const TColumn *c = Column(DisplayCol);
    return c ? c->Field : nullptr;
}

bool TExportGridView::IsSingleField(const TDbField *Field)
{
    return Field && Field->IsSingle();
}

bool TExportGridView::IsBitField(const TDbField *Field)
{
    // The type name alone is not enough: the field must also be held as a boolean, large integer
    // or FMTBcd.
    return Field && Field->Desc().TypeName.compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0 &&
           (Field->DataType() == ftBoolean || Field->DataType() == ftLargeint ||
            Field->DataType() == ftFMTBcd);
}

bool TExportGridView::IsZonedField(const TDbField *Field)
{
    if (!Field || !IsDateTimeFieldType(Field->DataType()))
        return false;
    // The time zone shows only in the type name, in its short or its long spelling, since the
    // field type covers any date or time.
    const QString type = Field->Desc().TypeName.toLower();
    return type == QLatin1String("timestamptz") ||
           type == QLatin1String("timestamp with time zone");
}

// Row 0 is the heading; a data cell goes through GridCellValue, with or without its display format
// as Formatted asks.
QVariant TExportGridView::GetCellData(int DisplayCol, int DisplayRow, bool Formatted)
{
    CheckStop();
    if (DisplayRow == 0)
        return GetHeading(DisplayCol);
    const TColumn *c = Column(DisplayCol);
    if (!c || !c->Field || DisplayRow < 1 || DisplayRow > FDataRows) {
        // As the grid shows the empty result: one row that says so.
        if (FBrowse && FDataRows == 0 && DisplayCol == 1 && DisplayRow == 1)
            return QString::fromLatin1(DataGridTexts::NoRecords);
        // An empty string but a valid QVariant, so GetCopyText, which tests isValid, does not take
        // the cell for one without a value.
        return QString();
    }
    const bool isNull = c->Field->IsNullAt(DisplayRow);
    QString error;
    QVariant v = GridCellValue(*c->Field, isNull ? QVariant() : c->Field->ValueAt(DisplayRow),
                               isNull, c->Format, c->NullText, Formatted, FFetchBlobs, &error);
    // Later errors are dropped, so FirstError names the earliest one met in reading order.
    if (!error.isEmpty() && FFirstError.isEmpty())
        FFirstError = error;
    // Applies only to values still held as text under a recorded DateStyle. If the text cannot be
    // converted, the original stays.
    if (FDatesAsValues && !Formatted && !isNull && v.typeId() == QMetaType::QString &&
        !c->Field->Desc().DateStyle.isEmpty()) {
        const QVariant iso = DbDateStyleText::IsoValue(
            v.toString(), c->Field->Desc().DateStyle, c->Field->Desc().TimeZone,
            StorageForFieldType(c->Field->DataType()), IsZonedField(c->Field));
        if (iso.isValid())
            v = iso;
    }
    return v;
}

QString TExportGridView::GetCellText(int DisplayCol, int DisplayRow)
{
    // Passes the grid's null text along, where GetShownText passes none; that is their only
    // difference.
    return TDataGridModel::CellValueText(GetCellData(DisplayCol, DisplayRow, true), &FGridNullText);
}

QString TExportGridView::GetShownText(int DisplayCol, int DisplayRow)
{
    return TDataGridModel::CellValueText(GetCellData(DisplayCol, DisplayRow, true), nullptr);
}

QString TExportGridView::GetCopyText(int DisplayCol, int DisplayRow)
{
    const TColumn *c = Column(DisplayCol);
    const bool dataCell = c && c->Field && DisplayRow >= 1 && DisplayRow <= FDataRows;
    // The first lambda uses c without a test, so it may run only when the second argument is true.
    // The unformatted read also makes the stop check for this cell.
    return TDataGridModel::CopyText(
        !GetCellData(DisplayCol, DisplayRow, false).isValid(), dataCell && c->DateTime,
        [&] {
            const bool isNull = c->Field->IsNullAt(DisplayRow);
            return GridEditText(*c->Field, isNull ? QVariant() : c->Field->ValueAt(DisplayRow),
                                isNull, FFetchBlobs);
        },
        [&] { return GetShownText(DisplayCol, DisplayRow); });
}

int TExportGridView::GetColMaxLength(int ACol, int MaxRowsToCheck)
{
    // The heading is not measured, and a limit of 0 or less gives 0. With 5000 rows and a limit of
    // 100, only rows 1 to 100 are read.
    const int rows = std::min(GetRowCount(), MaxRowsToCheck);
    qsizetype longest = 0;
    for (int r = 1; r <= rows; ++r)
        longest = std::max(
            longest, TDataGridModel::CellValueText(GetCellData(ACol, r, true), nullptr).size());
    return int(longest);
}

QVariant TExportGridView::GetInsertStmtText(int ACol, int ARow, bool &DoQuoting)
{
    const TColumn *c = Column(ACol);
    // Quoting follows the column's type, not the cell's value, while the text returned is the
    // formatted one.
    DoQuoting = GridInsertQuotes(c ? c->DataType : -1);
    return GetCellData(ACol, ARow, true);
}

QVariant TExportGridView::RawValue(int DisplayCol, int DisplayRow)
{
    CheckStop();
    const TColumn *c = Column(DisplayCol);
    // A null, a missing column and a row out of range all come back as the same invalid QVariant.
    if (!c || !c->Field || DisplayRow < 1 || DisplayRow > FDataRows ||
        c->Field->IsNullAt(DisplayRow))
        return QVariant();
    return c->Field->ValueAt(DisplayRow);
}

char TExportGridView::ValueClass(int DisplayCol, int DisplayRow) const
{
    const TColumn *c = Column(DisplayCol);
    // Makes no stop check, so this call neither counts as a read nor throws EExportStopped.
    if (!c || !c->Field || DisplayRow < 1 || DisplayRow > FDataRows)
        return 0;
    return c->Field->DataSet()->StoredValueClass(DisplayRow, c->Field->Index());
}
