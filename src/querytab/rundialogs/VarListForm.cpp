/*
 * Shows the model's cells in an editable grid and passes each edit straight back to the model. One
 * of the two mode methods must run before the dialog is shown, since it loads the model, fills the
 * grid and arranges the panels. Grid signals raised while filling are ignored through a shared
 * flag. Closing the window only commits an open editor; the caller then has the model accept or
 * reject the changes.
 */
#include "VarListForm.h"

#include "KStringGrid.h"

#include "foundation/dialogs/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The model works on the manager passed in, by reference, so the manager must outlive the form.
TVarListForm::TVarListForm(TVarManager &aVarManager, QWidget *parent)
    : QDialog(parent), FModel(aVarManager)
{
    setObjectName(QStringLiteral("VarListForm"));
    setWindowTitle(QStringLiteral("Substitution Variables"));
    resize(460, 420);
    // Kept so that the modes without the sample can use half of it, 210 of 420, whatever the
    // present height is.
    FFullHeight = 420;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Substitution Variable List:"), this));

    VarGrid = new TKStringGrid(this);
    VarGrid->setObjectName(QStringLiteral("VarGrid"));
    VarGrid->AutoSizeRowCount = false;
    VarGrid->SetAlignString(QStringLiteral("RL"));
    VarGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    VarGrid->setTabKeyNavigation(true);
    VarGrid->horizontalHeader()->setStretchLastSection(true);
    VarGrid->installEventFilter(this);
    layout->addWidget(VarGrid, 1);
    // This signal also fires for changes made by code, which is why FillGrid raises FFilling.
    connect(VarGrid, &QTableWidget::cellChanged, this, &TVarListForm::VarGridSetEditText);

    SamplePanel = new QWidget(this);
    SamplePanel->setObjectName(QStringLiteral("SamplePanel"));
    auto *sample = new QVBoxLayout(SamplePanel);
    sample->setContentsMargins(0, 0, 0, 0);
    auto memo = [this](const QString &name) {
        auto *m = new QPlainTextEdit(SamplePanel);
        m->setObjectName(name);
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Keeps the read-only memos out of the Tab order, so Tab from the last grid cell goes on
        // to the buttons.
        m->setFocusPolicy(Qt::NoFocus);
        return m;
    };
    sample->addWidget(new QLabel(QStringLiteral("SQL before changes:"), SamplePanel));
    sample->addWidget(Memo1 = memo(QStringLiteral("Memo1")));
    sample->addWidget(new QLabel(QStringLiteral("SQL after changes:"), SamplePanel));
    sample->addWidget(Memo2 = memo(QStringLiteral("Memo2")));
    layout->addWidget(SamplePanel, 1);

    auto *buttons = new QHBoxLayout;
    EditPanel = new QWidget(this);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    auto *edit = new QHBoxLayout(EditPanel);
    edit->setContentsMargins(0, 0, 0, 0);
    NewVarButton = new QPushButton(QStringLiteral("New Variable"), EditPanel);
    NewVarButton->setObjectName(QStringLiteral("NewVarButton"));
    DeleteVarButton = new QPushButton(QStringLiteral("Delete Variable"), EditPanel);
    DeleteVarButton->setObjectName(QStringLiteral("DeleteVarButton"));
    // Without this, either button would become the default when focused and take Enter from OK.
    NewVarButton->setAutoDefault(false);
    DeleteVarButton->setAutoDefault(false);
    edit->addWidget(NewVarButton);
    edit->addWidget(DeleteVarButton);
    buttons->addWidget(EditPanel);
    buttons->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewVarButton, &QPushButton::clicked, this, &TVarListForm::NewVarButtonClick);
    connect(DeleteVarButton, &QPushButton::clicked, this, &TVarListForm::DeleteVarButtonClick);
}

// Reloads the whole grid from the model; needed after any change to the number of rows or their
// numbering.
void TVarListForm::FillGrid()
{
    // Without the flag, each cell set below would come back as a user edit and, in substitution
    // mode, rebuild the statement.
    FFilling = true;
    VarGrid->SetColCount(FModel.ColCount());
    VarGrid->SetRowCount(FModel.RowCount());
    for (int r = 0; r < FModel.RowCount(); ++r) {
        for (int c = 0; c < FModel.ColCount(); ++c) {
            VarGrid->SetCell(c, r, FModel.Cell(c, r));
            // Column 0 holds names or row numbers and is made read-only. Model row r is table row
            // r - 1, because the caption row is not a table row.
            if (r > 0 && c == 0)
                VarGrid->item(r - 1, 0)->setFlags(Qt::ItemIsEnabled);
        }
    }
    FFilling = false;
}

void TVarListForm::SizeValueColumn()
{
    VarGrid->AutoSizeAll();
    const int last = VarGrid->ColCount() - 1;
    int others = 0;
    for (int c = 0; c < last; ++c)
        others += VarGrid->columnWidth(c);
    // Gives the last column the space the others leave. With a viewport of 400 and 120 taken by
    // the others, room is 280, and a value column of 90 is set to 260.
    const int room = VarGrid->viewport()->width() - others;
    if (VarGrid->columnWidth(last) < room)
        VarGrid->setColumnWidth(last, room - 20);
}

void TVarListForm::SetStatementSubstitutionMode()
{
    // The model goes first: the grid and both memos are filled from what it prepares here.
    FModel.SetStatementSubstitutionMode();
    FillGrid();
    SizeValueColumn();
    Memo1->setPlainText(FModel.SqlBefore());
    Memo2->setPlainText(FModel.SqlAfter());
    SamplePanel->setVisible(ShowSample);
    if (!ShowSample)
        resize(width(), FFullHeight / 2);
    EditPanel->hide();
    CenterFormOnForm(this, parentWidget(), true);
}

void TVarListForm::SetDefineEditorMode()
{
    FModel.SetDefineEditorMode();
    FillGrid();
    SizeValueColumn();
    SamplePanel->hide();
    EditPanel->show();
    resize(width(), FFullHeight / 2);
    CenterFormOnForm(this, parentWidget(), true);
}

// Table rows start at 0 below the captions, so table row 0 is model row 1. The model may change
// the manager here, before OK is pressed.
void TVarListForm::VarGridSetEditText(int row, int column)
{
    if (FFilling)
        return;
    FModel.SetEditText(column, row + 1, VarGrid->Cell(column, row + 1));
    if (!FModel.DefineEditMode())
        Memo2->setPlainText(FModel.SqlAfter());
}

void TVarListForm::NewVarButtonClick()
{
    FModel.NewVar();
    FillGrid();
    // Puts the cursor in the new last row: with 4 model rows including the captions, that is table
    // row 2. Column 1 is the name.
    VarGrid->setCurrentCell(FModel.RowCount() - 2, 1);
}

void TVarListForm::DeleteVarButtonClick()
{
    // With no current cell this gives 0, the caption row, which the model refuses to delete.
    const int row = VarGrid->currentRow() + 1;
    FModel.DeleteVar(row);
    FillGrid();
}

void TVarListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Column 1 is the first editable one: the value in substitution mode, the name in define mode.
    // A statement without variables leaves no row to select.
    if (VarGrid->rowCount() > 0)
        VarGrid->setCurrentCell(0, 1);
    VarGrid->setFocus();
}

// OK and Cancel both end here, so text in an open editor reaches the model even on Cancel. The
// model's Reject must therefore run after the dialog has closed.
void TVarListForm::done(int r)
{
    // Close an open cell editor first so its text reaches the model.
    VarGrid->CommitEdit();
    QDialog::done(r);
}

bool TVarListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VarGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int lastCol = VarGrid->ColCount() - 1;
        const int lastRow = VarGrid->rowCount() - 1;
        const int col = VarGrid->currentColumn();
        const int row = VarGrid->currentRow();
        switch (key->key()) {
        case Qt::Key_Tab:
            // Only Tab on the last cell leaves the grid, resetting the cursor to the first row for
            // the next visit. Other Tabs go on to the grid's own navigation.
            if (col == lastCol && row == lastRow) {
                focusNextChild();
                VarGrid->setCurrentCell(0, 1);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter walks through the editable cells and accepts after the last one. With two
            // define rows it goes name, value, name, value, then OK; in substitution mode it just
            // moves down the values.
            if (col < lastCol) {
                VarGrid->setCurrentCell(row, col + 1);
            } else if (row == lastRow) {
                VarGrid->setCurrentCell(0, 1);
                accept();
            } else {
                VarGrid->setCurrentCell(row + 1, 1);
            }
            // Consuming the key keeps it from being handled again by the grid or the default
            // button.
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
