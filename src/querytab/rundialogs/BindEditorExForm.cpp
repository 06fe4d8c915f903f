/*
 * Runs a modal dialog whose grid reads its cells from FSal and writes finished row edits back
 * there. The caller fills FSal first; ShowModalEx then lays out the grid, runs the dialog and
 * leaves the results in FSal. The Advanced check box picks one of two layouts over the same rows,
 * so SalCol translates grid columns for both reading and writing. An open row edit is ended when
 * focus leaves the grid or the dialog is accepted, and FinishRecordEdit can refuse a row that
 * fails the check.
 */
#include "BindEditorExForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "resultgrid/grid/ColInfo.h"
#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const SettingsSection = "BindEditor";
const char *const SettingsValue = "Advanced";

} // namespace

TBindEditorExForm::TBindEditorExForm(QWidget *parent) : QDialog(parent), FSal(4)
{
    setObjectName(QStringLiteral("BindEditorExForm"));
    setWindowTitle(QStringLiteral("Zure Zeva"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The chosen text itself is stored in the row, and TBindEditorRows::Apply hands it to the
    // TBindObj converters, so rewording an entry here changes what they receive.
    FParamTypeList << QStringLiteral("Unknown") << QStringLiteral("In") << QStringLiteral("Out")
                   << QStringLiteral("InOut") << QStringLiteral("Result");
    FDataTypeList << QStringLiteral("Integer") << QStringLiteral("BigInt")
                  << QStringLiteral("Float") << QStringLiteral("Currency")
                  << QStringLiteral("BigDecimal") << QStringLiteral("Date")
                  << QStringLiteral("Time") << QStringLiteral("Timestamp")
                  << QStringLiteral("String") << QStringLiteral("CLob")
                  << QStringLiteral("Unknown");

    auto *heading = new QLabel(QStringLiteral("Bind Variable List:"), this);
    BindGrid = new TDataGrid(this);
    BindGrid->setObjectName(QStringLiteral("BindGrid"));
    BindGrid->SetDefaultRowHeight(18);
    BindGrid->ProportionalScrolling = true;
    BindGrid->ShowSortButtons = false;
    AdvancedCheckBox = new QCheckBox(QStringLiteral("Advanced"), this);
    AdvancedCheckBox->setObjectName(QStringLiteral("AdvancedCheckBox"));
    auto *buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(AdvancedCheckBox);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto *top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addWidget(BindGrid, 1);
    top->addLayout(bottom);
    resize(560, 280);

    BindGrid->OnGetCellData = [this](TDataGrid *, int ADataCol, int ADataRow, bool,
                                     TCellValue &Value) {
        // Grid data rows count from 1 and FSal rows from 0, so data row 1 reads FSal row 0.
        Value = FSal.GetCell(SalCol(ADataCol), ADataRow - 1);
    };
    BindGrid->OnFinishRecordEdit = [this](TDataGrid *, TEditType, TEditContext, int RecordNumber,
                                          const TColInfoList &ColList, bool WasCanceled,
                                          bool &Allow) {
        FinishRecordEdit(RecordNumber, ColList, WasCanceled, Allow);
    };
    // Leaving the grid ends an open row edit.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A move between the grid and its own cell editor is no exit, because InGrid accepts child
        // widgets too. When now is null, focus has left the application's widgets, and that ends
        // the edit as well.
        if (old && InGrid(old) && !(now && InGrid(now)))
            EndGridEdit();
    });

    GetAppManager().LoadFormStateEx(this, TFormStateOptions(fsoSize | fsoCenterOnMainForm));
    AdvancedCheckBox->setChecked(GetAppManager().ReadBool(
        QString::fromLatin1(SettingsSection), QString::fromLatin1(SettingsValue), false));
    // The clicked signal comes from the user and not from setChecked, so restoring the saved state
    // above does not lay out the grid before the rows are filled.
    connect(AdvancedCheckBox, &QCheckBox::clicked, this, [this] { SetupBindGrid(); });
}

TBindEditorExForm::~TBindEditorExForm()
{
    disconnect(FFocusWatch);
    // An exception that left the destructor would terminate the program, so both writes stay
    // inside the try.
    try {
        GetAppManager().WriteBool(QString::fromLatin1(SettingsSection),
                                  QString::fromLatin1(SettingsValue), Advanced());
        GetAppManager().SaveFormStateEx(this);
    } catch (...) {
        // A settings store that cannot be written loses only the window's look.
    }
}

bool TBindEditorExForm::Advanced() const
{
    return AdvancedCheckBox->isChecked();
}

// Grid data columns count from 1, FSal columns from 0. In the advanced layout column 4 gives 3; in
// the simple one column 1 gives 0 and column 2 jumps to 3, passing over direction and type, which
// stay in FSal unseen.
int TBindEditorExForm::SalCol(int DataCol) const
{
    // The simple layout's second column is the value.
    if (!Advanced() && DataCol == 2)
        return 3;
    return DataCol - 1;
}

void TBindEditorExForm::SetupBindGrid()
{
    const bool advanced = Advanced();
    const int cols = advanced ? 4 : 2;
    BindGrid->SetupGrid(cols, 0, gmEdit, false, true);
    const auto setCol = [this](int index, const char *caption) {
        TColInfo *c = BindGrid->GetColInfo(index, citData);
        c->Caption = QString::fromLatin1(caption);
        c->Alignment = taLeftJustify;
        c->CaptionAlignment = taLeftJustify;
        return c;
    };
    setCol(1, "Name");
    if (advanced) {
        TColInfo *p = setCol(2, "ParamType");
        p->ButtonStyle = cbsListForce;
        // The column gets a pointer to the member list, not a temporary, so the list has to stay
        // in place while this layout is in use.
        p->LookupList = &FParamTypeList;
        // Measured from the longest entry of the list plus three wide letters, so a longer entry
        // would need a new sample text.
        p->MinWidth = BindGrid->GetTextWidth(QStringLiteral("UnknownWWW"));
        TColInfo *d = setCol(3, "DataType");
        d->ButtonStyle = cbsListForce;
        d->LookupList = &FDataTypeList;
        d->MinWidth = BindGrid->GetTextWidth(QStringLiteral("BigDecimalWWW"));
        setCol(4, "Value")->MinWidth = 200;
    } else {
        setCol(2, "Value")->MinWidth = 200;
    }
    BindGrid->SetDataRowCount(FSal.RowCount());
    BindGrid->AutoSize(astBoth, asrAll, -1);
    // The name column is fixed as soon as there are rows; Apply later finds each parameter by that
    // name.
    BindGrid->SetFixedDataCols(FSal.RowCount() > 0 ? 1 : 0);
    if (FSal.RowCount() > 0) {
        // Column and row indexes start at 0, so the count of fixed columns is also the index of
        // the first column after them.
        BindGrid->SetCol(BindGrid->FixedCols());
        BindGrid->SetRow(BindGrid->FixedRows());
    }
    BindGrid->SetEditorMode(true);
    WatchGridKeys();
}

// Key events go to the focused child, so each child needs the filter as well as the grid. Children
// created later are not covered until the next call; calling again is harmless, since Qt keeps a
// single entry per filter object.
void TBindEditorExForm::WatchGridKeys()
{
    BindGrid->installEventFilter(this);
    for (QWidget *w : BindGrid->findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool TBindEditorExForm::InGrid(const QObject *o) const
{
    for (; o; o = o->parent()) {
        if (o == BindGrid)
            return true;
    }
    return false;
}

void TBindEditorExForm::EndGridEdit()
{
    if (!BindGrid->RowEditing())
        return;
    // Text still in the cell editor has to be stored before the edit ends, or the last typing
    // would not be part of it.
    BindGrid->StoreEditorText();
    BindGrid->EndEdit(false, TEditContext::ecUser);
}

void TBindEditorExForm::FinishRecordEdit(int Row, const TColInfoList &ColList, bool WasCanceled,
                                         bool &Allow)
{
    Allow = true;
    if (WasCanceled)
        return;
    const int salRow = Row - 1;
    for (const auto &c : ColList) {
        // Cells are stored before the check because the check reads the whole row from FSal. In
        // the simple layout, an edit of column 2 in row 2 lands in FSal column 3, row 1.
        if (c->Modified && c->NewEditValue != c->OldEditValue)
            FSal.SetCell(SalCol(c->DataCol()), salRow, c->NewEditValue);
    }
    if (!FValidateFunction)
        return;
    QString error;
    // The type comes from FSal, not from the grid, so the check also works in the simple layout,
    // where no type column is shown.
    const QString type = FSal.GetCell(2, salRow);
    if (FValidateFunction(type, FSal.GetCell(3, salRow), error))
        return;
    QString text = QStringLiteral("Couldn't validate value as ") + type;
    if (!error.isEmpty())
        text += QStringLiteral("\r\n") + error;
    ShowMessageDialog(text, mtInformation, TMsgDlgButtons{mbOK}, mbOK, this);
    Allow = false;
}

bool TBindEditorExForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && InGrid(watched)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const int key = k->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Tab or Enter in the last cell moves on to OK instead of staying in the grid; with Shift
        // held the key passes through, so backward movement still works. The focus change in turn
        // ends the open row edit through the focus handler.
        const bool lastCell = BindGrid->Col() == BindGrid->ColCount() - 1 &&
                              BindGrid->Row() == BindGrid->RowCount() - 1;
        if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !k->modifiers().testFlag(Qt::ShiftModifier) && lastCell) {
            OKButton->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBindEditorExForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The widths measured before the window had its size were capped to the small grid.
    BindGrid->AutoSize(astBoth, asrAll, -1);
    if (FSal.RowCount() > 0) {
        BindGrid->SetCol(BindGrid->FixedCols());
        BindGrid->SetRow(BindGrid->FixedRows());
    }
    BindGrid->setFocus(Qt::OtherFocusReason);
    WatchGridKeys();
}

// QDialog's accept and reject both end here, so the buttons and the Esc handling share this one
// exit.
void TBindEditorExForm::done(int r)
{
    // OK takes what is typed in the open row, as leaving the grid would.
    if (r == QDialog::Accepted)
        EndGridEdit();
    QDialog::done(r);
}

int TBindEditorExForm::ShowModalEx(QWidget *APopupParent, const QStringList &TypeList,
                                   TValidateFunction AValidateFunction)
{
    Q_UNUSED(TypeList);
    // Passing the current window flags matters: setParent without them would clear the window type
    // and turn the dialog into an embedded child widget.
    if (APopupParent && APopupParent != parentWidget())
        setParent(APopupParent, windowFlags());
    FValidateFunction = std::move(AValidateFunction);
    // Must follow the filling of FSal, since the grid takes its row count from there.
    SetupBindGrid();
    return ExecDialog(*this) == QDialog::Accepted ? 1 : 2;
}
