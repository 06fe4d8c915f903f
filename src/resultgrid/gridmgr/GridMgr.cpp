/*
 * Connects a data grid to a result: it lays out the columns, answers the grid's requests for cell
 * text, edit text and column readers, and handles sort clicks. ConnectGrid installs the callbacks;
 * SetRunningMode, SetEmptyMode and SetDataSet then decide what GetGridCellData returns. FDataSet
 * is a plain pointer shared by these methods, and cell reads move its current record before they
 * ask a field. KeepDataInGrid hands the rows to the grid's own cache and lets go of the data set.
 */
#include "GridMgr.h"

#include "DisplayFormatter.h"
#include "FloatFormat.h"
#include "GridCellValue.h"
#include "GridColumnReader.h"
#include "GridFieldKinds.h"
#include "KeptResultText.h"
#include "SortText.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/LiteralRoutines.h"
#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowSorter.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <new>

namespace {
const QString kRunning = QStringLiteral("Running...");
const QString kNoRecords = QStringLiteral("No records");
const QString kDisconnected = QStringLiteral("*Disc*");

bool IsDateType(int t)
{
    // Narrower than IsGridDateTimeField, which also takes ftOraTimeStamp.
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// The COLUMN format a field shows with: a number mask (one with a digit placeholder) applies
// to numbers only, a date or text mask never to a number, and a text width ("A10") to text
// only; any other pairing would show every value as the mask's own text.
QString ColumnFormatFor(const TDbField &Field, const QString &Format)
{
    static const QRegularExpression textWidth(QStringLiteral("^[Aa][0-9]+$"));
    // The width "A10" contains a "0" and would pass for a number mask, so widths are ruled out
    // explicitly.
    const bool number = HoldsDigitPlaceholder(Format) && !textWidth.match(Format).hasMatch();
    // A mask such as "dd/mm/yyyy" on a number gives an empty format, and the number is shown as it
    // is.
    if (Field.IsNumeric())
        return number ? Format : QString();
    const int t = int(Field.DataType());
    // Number masks and text widths are dropped here, leaving the field's default date text.
    if (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp ||
        t == ftOraTimeStamp || t == ftTimeStampOffset)
        return number || textWidth.match(Format).hasMatch() ? QString() : Format;
    return Format;
}

bool IsNumberType(int t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
        return true;
    default:
        return false;
    }
}

TAlignment FromQt(Qt::Alignment a)
{
    // Tests single flags, so vertical flags in the same value do not matter; whatever is neither
    // right nor centred counts as left.
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

// Takes either letter case; any other character, an unset one included, keeps the default.
TAlignment Justified(QChar justify, TAlignment byDefault)
{
    switch (justify.toUpper().unicode()) {
    case 'L':
        return taLeftJustify;
    case 'C':
        return taCenter;
    case 'R':
        return taRightJustify;
    default:
        return byDefault;
    }
}

// Both grid brackets for one change, ended in order also on failure.
class TUpdateBrackets
{
public:
    // A null grid is accepted and makes both ends do nothing, so callers need no test of their
    // own.
    explicit TUpdateBrackets(TDataGrid *g) : m_grid(g)
    {
        if (m_grid) {
            m_grid->BeginRedraw();
            m_grid->BeginDataUpdate();
        }
    }
    // Runs on each way out of the scope, early returns and exceptions included. The brackets close
    // in the order they were opened, redraw first.
    ~TUpdateBrackets()
    {
        if (m_grid) {
            m_grid->EndRedraw();
            m_grid->EndDataUpdate();
        }
    }
    // A copy would close the same brackets a second time.
    TUpdateBrackets(const TUpdateBrackets &) = delete;
    TUpdateBrackets &operator=(const TUpdateBrackets &) = delete;

private:
    TDataGrid *m_grid;
};
} // namespace

TGridMgr::TGridMgr(TDataGrid *Grid) : DataGrid(Grid)
{
    InstallDisplayFormatter();
}

// The callbacks capture this manager by pointer, so it must stay alive as long as the grid can
// call them.
void TGridMgr::ConnectGrid()
{
    if (!DataGrid)
        return;
    DataGrid->OnGetCellData = [this](TDataGrid *, int col, int row, bool formatted,
                                     TCellValue &value) {
        value = GetGridCellData(col, row, formatted);
    };
    DataGrid->OnGetEditText = [this](int col, int row) { return GetGridEditText(col, row); };
    DataGrid->OnGetColumnReader = [this](int col) { return ColumnTextReader(col); };
    DataGrid->OnSortButtonClickedEvent = [this](TDataGrid *, Qt::KeyboardModifiers shift, int col,
                                                TSortDir dir, bool &clear, bool &allow) {
        SortButtonClicked(shift, col, dir, clear, allow);
    };
    DataGrid->OnStartRecordEdit = [this](TDataGrid *, TEditType type, TEditContext context,
                                         int record, bool &allow) {
        StartRecordEdit(type, context, record, allow);
    };
    DataGrid->OnFinishRecordEdit = [this](TDataGrid *, TEditType type, TEditContext context,
                                          int record, const TColInfoList &cols, bool canceled,
                                          bool &allow) {
        FinishRecordEdit(type, context, record, cols, canceled, allow);
    };
    DataGrid->OnStatusMessage = [this](TDataGrid *sender, const QString &msg) {
        GridStatusMessage(sender, msg);
    };
}

void TGridMgr::Status(const QString &Message)
{
    if (OnStatusMessage)
        OnStatusMessage(this, Message);
}

void TGridMgr::GridStatusMessage(void *Sender, const QString &AMessage)
{
    if (OnStatusMessage)
        OnStatusMessage(Sender, AMessage);
}

// Leaves a single cell whose text is not stored anywhere: with FDataSet null, GetGridCellData
// answers "Running..." from the display mode. The error of the previous result is cleared too.
void TGridMgr::SetRunningMode()
{
    TUpdateBrackets brackets(DataGrid);
    DataSetError.clear();
    FDisplayMode = dmRunning;
    FDataSet = nullptr;
    if (DataGrid) {
        DataGrid->SetupGrid(1, 1, gmBrowse, false, false);
        DataGrid->SetColCaption(1, citData, QString());
        DataGrid->SetColCaptionAlignments(1, citData, taLeftJustify);
        DataGrid->SetColAlignments(1, citData, taLeftJustify);
        DataGrid->ShowSortButtons = false;
    }
}

void TGridMgr::SetEmptyMode()
{
    // The one-cell layout is the same; the mode set afterwards makes the cell read "No records".
    SetRunningMode();
    FDisplayMode = dmEmpty;
}

// Null detaches the data set without touching the layout, the mode or the last error. Otherwise
// the grid is laid out anew, for editing when the data set asks for it, is known to be modifiable
// and ForceBrowseMode is off.
void TGridMgr::SetDataSet(TDbDataSet *Value, int ARecLimit, bool ForceBrowseMode)
{
    if (!Value) {
        FDataSet = nullptr; // the grid keeps what it shows (its own cache)
        return;
    }
    TUpdateBrackets brackets(DataGrid);
    DataSetError.clear();
    FDisplayMode = dmDataSet;
    FDataSet = Value;
    for (int i = 0; i < Value->FieldCount(); ++i)
        Value->Fields(i)->SetTag(0);
    // The key was looked up by the worker; an unsettled data set is never edited, so the
    // main thread does not wait on the server here.
    const bool wanted = !ForceBrowseMode && Value->EditRequested();
    const bool known = wanted && Value->ModifiableKnown();
    // The && order matters: CanModify is not called until the key is known.
    const bool editMode = known && Value->CanModify();
    // Editing was asked for but is refused, so the result opens for browsing and the reason goes
    // to the status line.
    if (wanted && !editMode)
        Status(QStringLiteral("EditMode: ") + EditRefusal(*Value));
    SetupColumns(editMode, ARecLimit);
    // Sort boxes belong to browsing; an editable result never shows them, whatever the option
    // says.
    if (DataGrid)
        DataGrid->ShowSortButtons = !editMode && ShowSortButtonsOption;
}

// Stores the option for later results and applies it to the one on show, if that is a browsed data
// set.
void TGridMgr::ApplyShowSortButtonsOption(bool Value)
{
    ShowSortButtonsOption = Value;
    if (!DataGrid)
        return;
    // Remembered so that captions are refitted only when the boxes newly appear, not when the
    // option is set again.
    const bool shown = DataGrid->ShowSortButtons;
    DataGrid->ShowSortButtons =
        Value && FDisplayMode == dmDataSet && FDataSet && DataGrid->GridMode() == gmBrowse;
    // The result on show was sized without the boxes.
    if (DataGrid->ShowSortButtons && !shown)
        DataGrid->FitCaptionsBesideSortBoxes();
}

QString TGridMgr::EditRefusal(const TDbDataSet &DataSet)
{
    // Asked first, since CanModify and its reason mean something only once the key was looked up.
    if (!DataSet.ModifiableKnown())
        return QStringLiteral("The result cannot be modified: its key was not looked up when it "
                              "was opened.");
    return DataSet.CanModify() ? QString() : DataSet.ReadOnlyReason();
}

// Lays out one grid column per field, with FDataSet already set, as it is used without a test.
// Column settings override the field's own caption, alignment and format.
void TGridMgr::SetupColumns(bool EditMode, int ARecLimit)
{
    if (!DataGrid)
        return;
    TDbDataSet *ds = FDataSet;
    // Only fetched rows exist: a limit above the count never shows empty rows.
    const int fetched = ds->RecordCount();
    // A limit of 100 with 40 fetched rows gives 40, with 250 it gives 100; a limit below 1 means
    // none, so all 250 are shown.
    const int rowCount = ARecLimit >= 1 ? std::min(ARecLimit, fetched) : fetched;
    const int fieldCount = ds->FieldCount();
    if (EditMode) {
        DataGrid->SetTransposed(false);
        // Editing uses all fetched rows, without applying the limit to the count.
        DataGrid->SetupGrid(fieldCount, fetched, gmEditInsert, false, false);
        // Edits reach only the rows the worker fetched; say so when the limit ended it.
        const auto *q = dynamic_cast<const TDbQuery *>(ds);
        // A query knows itself whether its fetch was stopped; for other data sets, reaching the
        // limit is taken as the sign.
        if (q ? q->FetchStopped() : ARecLimit >= 1 && fetched >= ARecLimit)
            Status(QStringLiteral("EditMode: Only the %1 fetched records can be edited (the "
                                  "record limit ended the fetch).")
                       .arg(fetched));
    } else {
        DataGrid->SetupGrid(fieldCount, rowCount, gmBrowse, false, false);
    }
    // Field names met so far, case-folded, so that "ID" and "Id" count as the same name.
    QSet<QString> seen;
    for (int i = 1; i <= fieldCount; ++i) {
        TDbField *f = ds->Fields(i - 1);
        TColInfo *ci = DataGrid->GetColInfo(i, citData);
        // A field or column without its counterpart is skipped and the others are still set up.
        if (!f || !ci)
            continue;
        std::optional<TGridColumnSettings> settings;
        if (ColumnSettings)
            settings = ColumnSettings(f->FieldName());
        ci->FieldName = f->FieldName();
        ci->DataType = int(f->DataType());
        const TAlignment fieldAlign = FromQt(f->Alignment());
        if (settings) {
            // Only an absent heading falls back to the field's name; a heading set to empty text
            // stays empty.
            ci->Caption = settings->Heading.value_or(f->DisplayName());
            ci->CaptionAlignment = ci->Alignment = Justified(settings->Justify, fieldAlign);
            ci->DisplayFormatString = ColumnFormatFor(*f, settings->Format);
            if (!EditMode && !settings->NullText.isEmpty())
                ci->NullString = settings->NullText;
        } else {
            ci->Caption = f->DisplayName();
            ci->CaptionAlignment = ci->Alignment = AutoAlign ? fieldAlign : taLeftJustify;
        }
        if (EditMode) {
            // A column with no name, or one repeating an earlier name, is made read-only; the
            // first of the repeated columns stays editable.
            const QString key = f->FieldName().toCaseFolded();
            if (f->FieldName().isEmpty() || seen.contains(key))
                f->SetReadOnly(true);
            seen.insert(key);
            if (f->DataType() == ftADT || f->DataType() == ftObject)
                f->SetReadOnly(true);
            // Copied after the rules above have been applied, so the column carries the final
            // state.
            ci->SetReadOnly(f->ReadOnly());
        } else if (!f->Visible()) {
            // Browsing shows hidden fields as well, so the hiding below takes effect only while
            // editing.
            f->SetVisible(true);
        }
        if (!f->Visible())
            DataGrid->HideCol(i);
        f->SetTag(0);
    }
    // Can hold only while browsing, because edit mode has switched transposing off above.
    if (DataGrid->Transposed())
        DataGrid->AutoSize(astRowbarOnly, asrVisible, -1);
}

bool TGridMgr::IsGridRetainingData() const
{
    if (DataGrid && DataGrid->UsingDataCache())
        return true;
    // The cast of a null pointer gives null, so no data set simply means false.
    const auto *q = dynamic_cast<const TDbQuery *>(FDataSet);
    return q && q->TryKeepDataOnDisconnect();
}

// Does nothing unless Owner is the very data set on show, which keeps a late call from replacing a
// newer result.
void TGridMgr::KeepDataInGrid(std::shared_ptr<TDbDataSet> Owner, int RecordLimit)
{
    if (!DataGrid || !Owner || Owner.get() != FDataSet)
        return;
    // The shared pointer moves into the text source, so the rows can live on with it after the
    // caller lets go.
    DataGrid->KeepData(RecordLimit, TKeptResultText(std::move(Owner), *DataGrid, FetchBlobs));
    SetDataSet(nullptr, 0, false);
}

// DataCol and DataRow count from 1, while Fields counts from 0. An active data set answers from
// its field; otherwise the display mode supplies a fixed text.
QVariant TGridMgr::GetGridCellData(int DataCol, int DataRow, bool Formatted)
{
    QVariant value = QString();
    if (FDataSet && FDataSet->Active()) {
        // Rows the store still holds are shown after a lost connection; only a result
        // whose rows are gone reads as disconnected.
        if (FDataSet->IsResultSetClosed())
            return kDisconnected;
        // Must precede the field access, because the field reads the current record.
        FDataSet->SetRecNo(DataRow);
        TDbField *f = FDataSet->Fields(DataCol - 1);
        const TColInfo *ci = DataGrid ? DataGrid->GetColInfo(DataCol, citData) : nullptr;
        GetFieldData(f, ci, Formatted, value);
        return value;
    }
    switch (FDisplayMode) {
    case dmEmpty:
        return kNoRecords;
    case dmRunning:
        return kRunning;
    default:
        // A data set that was detached or is no longer active gives empty text.
        return value;
    }
}

// Opens with the fuller edit form of the value while the rows can be read; otherwise with the same
// text the cell shows.
QString TGridMgr::GetGridEditText(int DataCol, int DataRow)
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsResultSetClosed())
        return TDataGridModel::CellValueText(GetGridCellData(DataCol, DataRow, true), nullptr);
    FDataSet->SetRecNo(DataRow);
    const TDbField *f = FDataSet->Fields(DataCol - 1);
    if (!f)
        return QString();
    const bool isNull = f->IsNull();
    // The value is not asked for when the field is null.
    return GridEditText(*f, isNull ? QVariant() : f->Value(), isNull, FetchBlobs);
}

// A nullptr tells the grid to read cell by cell. The reader refers to FDataSet and its field
// directly, so it must not be used after that data set has gone.
std::unique_ptr<IColumnTextReader> TGridMgr::ColumnTextReader(int DataCol)
{
    // Only where the per-cell path reads the row store of a browsed data set.
    if (!DataGrid || !FDataSet || !FDataSet->Active() || FDataSet->IsResultSetClosed() ||
        FDataSet->State() != TDbDataSetState::Browse)
        return nullptr;
    TDbField *f = FDataSet->Fields(DataCol - 1);
    const TColInfo *ci = DataGrid->GetColInfo(DataCol, citData);
    if (!f)
        return nullptr;
    // LocalFloatPoint stays at its default of true, so copied floats have the point the cells
    // show.
    return MakeGridColumnReader(*FDataSet, *f, ci ? ci->DisplayFormatString : QString(),
                                ci ? ci->NullString : QString(), FetchBlobs);
}

// Reads the field at the current record, so the caller must have moved there. The Boolean and text
// results of GridCellValue pass through unchanged.
void TGridMgr::GetFieldData(TDbField *Field, const TColInfo *ColInfo, bool Formatted,
                            QVariant &Value)
{
    if (!Field)
        return;
    const QString format = ColInfo ? ColInfo->DisplayFormatString : QString();
    const QString nullText = ColInfo ? ColInfo->NullString : QString();
    // A number's format is stored in the field only when there is one, a date's or time's even
    // when empty; MakeGridColumnReader does the same.
    const TFieldType type = Field->DataType();
    const bool isNull = Field->IsNull();
    // The field keeps the column's format for its other readers.
    if (Field->IsNumeric() ? !format.isEmpty() : IsGridDateTimeField(type))
        Field->SetDisplayFormat(format);
    // Matches the case in which GridCellValue writes a blob as hexadecimal. The flag is raised
    // here and not lowered again.
    if (!isNull && FetchBlobs && Field->IsBlob() && !Field->IsNumeric() &&
        !IsGridDateTimeField(type) && !IsGridMemoField(type))
        BlobsAsHex = true;
    QString error;
    Value = GridCellValue(*Field, isNull ? QVariant() : Field->Value(), isNull, format, nullText,
                          Formatted, FetchBlobs, &error);
    // Keeps the first error alone; later ones are dropped until a new result or the running mode
    // clears it.
    if (!error.isEmpty() && DataSetError.isEmpty())
        DataSetError = error;
}

// Finds the field under a displayed cell and, as a side effect, moves the data set to that record,
// so the returned field reads the cell's value.
TDbField *TGridMgr::GetCellField(int DisplayCol, int DisplayRow)
{
    if (!DataGrid || !FDataSet || !FDataSet->Active())
        return nullptr;
    const bool transposed = DataGrid->Transposed();
    // Transposed, fields run down the rows and records across the columns, so the two coordinates
    // change places.
    const TColInfo *ci = DataGrid->GetColInfo(transposed ? DisplayRow : DisplayCol, citDisplay);
    if (!ci)
        return nullptr;
    // With one fixed column in front, display column 3 is record 2.
    const int recNo = transposed ? DisplayCol - DataGrid->GetFixedDataCols() : DisplayRow;
    FDataSet->SetRecNo(recNo);
    return FDataSet->Fields(ci->DataCol() - 1);
}

bool TGridMgr::IsFieldaDate(int DisplayCol) const
{
    // Answers from the type SetupColumns stored in the column, so it needs no data set.
    const TColInfo *ci = DataGrid ? DataGrid->GetColInfo(DisplayCol, citDisplay) : nullptr;
    return ci && IsDateType(ci->DataType);
}

bool TGridMgr::IsFieldaNumber(int DisplayCol) const
{
    const TColInfo *ci = DataGrid ? DataGrid->GetColInfo(DisplayCol, citDisplay) : nullptr;
    return ci && IsNumberType(ci->DataType);
}

// Allow is changed only to refuse the click; a sort that goes through leaves it as the caller set
// it.
void TGridMgr::SortButtonClicked(Qt::KeyboardModifiers Shift, int ADataCol, TSortDir ASortDir,
                                 bool &ClearSelections, bool &Allow)
{
    Q_UNUSED(ClearSelections);
    if (!FDataSet)
        return;
    // While the rows are held their order must not change, so the click is refused before anything
    // else happens.
    if (RowsHeld) {
        Allow = false;
        return;
    }
    // The wait cursor lasts until this object leaves scope, on each of the ways out below.
    const auto busy = CreateTempCursor(Qt::WaitCursor);
    TUpdateBrackets brackets(DataGrid);
    TDbField *f = FDataSet->Fields(ADataCol - 1);
    if (f && !SortText::IsSortableType(f->DataType())) {
        ShowMessageDialog(SortText::kCantSortMessage, mtInformation, {mbOK});
        Allow = false;
        return;
    }
    // AfterClick derives the new list of sort fields from the present one, the clicked field and
    // its direction, with Ctrl passed along as a flag; the data set then sorts by it.
    try {
        if (f)
            FDataSet->SetIndexFieldNames(SortText::AfterClick(FDataSet->IndexFieldNames(),
                                                              f->FieldName(), ASortDir,
                                                              Shift.testFlag(Qt::ControlModifier)),
                                         RunSort);
    } catch (const EDbSortStopped &) {
        // Handled apart from other errors, which would clear the sort fields.
        Allow = false; // the rows keep their order
    } catch (const std::exception &) {
        FDataSet->SetIndexFieldNames(QString()); // a failed sort leaves the rows unsorted
    }
    // Outside browse mode no sort order is kept, even one that has just been applied.
    if (DataGrid && DataGrid->GridMode() != gmBrowse)
        FDataSet->SetIndexFieldNames(QString());
}

void TGridMgr::SetTransposed(bool Value)
{
    if (DataGrid)
        DataGrid->SetTransposed(Value);
}

bool TGridMgr::GetTransposed() const
{
    return DataGrid && DataGrid->Transposed();
}

void TGridMgr::Autosize()
{
    if (DataGrid)
        DataGrid->AutoSize(AutoSizeType, asrVisible, -1);
}

void TGridMgr::CopyToClipboard(bool AllFlag, TCopyOptions CopyOptions)
{
    if (!DataGrid)
        return;
    // Selects all cells in the grid itself, so the selection stays that way after the copy.
    if (AllFlag)
        DataGrid->SelectAllCells();
    DataGrid->CopyToClipboard(CopyOptions);
}

// Accepts capital letters only, unlike Justified: "C" centres, "R" aligns right and anything else
// aligns left.
void TGridMgr::SetSelectedColAlignment(QChar alignChar)
{
    if (!DataGrid)
        return;
    const TAlignment a = alignChar == QLatin1Char('C')   ? taCenter
                         : alignChar == QLatin1Char('R') ? taRightJustify
                                                         : taLeftJustify;
    // The selected columns are handled by display number, which is why both setters get
    // citDisplay.
    for (int col : DataGrid->GetSelectedCols(true)) {
        DataGrid->SetColCaptionAlignments(col, citDisplay, a);
        DataGrid->SetColAlignments(col, citDisplay, a);
    }
    // One repaint after the loop covers all the changed columns.
    DataGrid->viewport()->update();
}
