/*
 * Keeps a copy of the current tab's result grid in a tool window of its own. SetScratchDataSet
 * takes the rows into DS and gives this form's grid the titles, alignments, widths and position of
 * the source; the grid then fetches its cells from DS through a callback. The menu refreshes the
 * copy, lines the window up with the source grid, opens a cell in the text viewer or copies cells
 * to the clipboard. The window's placement is loaded in the constructor and saved in the
 * destructor.
 */
#include "ScratchForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabInfoInterface.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/TextViewForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Shows the wait cursor for the length of a scope. The destructor restores the previous one on
// early returns and exceptions too, and Qt stacks override cursors, so nested uses stay balanced.
struct TBusyCursor
{
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TScratchForm::TScratchForm(ITabInfoInterface &TabInfo, QWidget *MainWindow)
    : QWidget(MainWindow, Qt::Tool), TabInfoInterface(TabInfo), FMainWindow(MainWindow)
{
    setObjectName(QStringLiteral("ScratchForm"));
    setWindowTitle(QStringLiteral("Scratch Results"));
    DataGrid = new TDataGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->SetDefaultRowHeight(17);
    DataGrid->ShowSortButtons = false;
    DataGrid->ProportionalScrolling = true;
    DataGrid->OnGetCellData = [this](TDataGrid *, int ADataCol, int ADataRow, bool,
                                     TCellValue &Value) {
        // DS is null before the first copy, while a new one is being taken and after one that
        // failed, yet the grid may ask for cells at any of these times.
        if (!DS)
            return;
        // Data columns count from 1 in the grid and from 0 in DS, so grid column 3 reads field 2,
        // while rows are passed on unchanged. A missing value becomes an invalid QVariant, which
        // keeps it apart from an empty string.
        const TOptString v = DS->GetGridData(ADataCol - 1, ADataRow);
        Value = v ? QVariant(*v) : QVariant();
    };
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DataGrid, 1);
    layout->addWidget(StatusLabel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Refresh from current tab's datagrid"), this,
                          [this] { GuardedCall([&] { SetScratchDataSet(); }); });
    PopupMenu1->addAction(QStringLiteral("Line up with top of tab's datagrid"), this,
                          [this] { Lineupwithtopofspreadsheet1Click(); });
    PopupMenu1->addAction(QStringLiteral("Line up with left side of tab's datagrid"), this,
                          [this] { Lineupwithleftsideofspeadsheet1Click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Show cell detail (double-click)"), this,
                          [this] { Showcelldetaildoubleclick1Click(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), this,
                          [this] { SelectAll1Click(); });
    PopupMenu1->addAction(QStringLiteral("Copy Selection"), QKeySequence(Qt::CTRL | Qt::Key_C),
                          this, [this] { CopyClick(0); });
    PopupMenu1->addAction(QStringLiteral("Copy All"), this, [this] { CopyClick(1); });
    PopupMenu1->addAction(QStringLiteral("Copy Selection with titles"), this,
                          [this] { CopyClick(2); });
    PopupMenu1->addAction(QStringLiteral("Copy All with titles"), this, [this] { CopyClick(3); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Close"), this, [this] { close(); });
    // F11 closes as the main window's F11 opened it.
    auto *close2 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    close2->setObjectName(QStringLiteral("Close2"));
    connect(close2, &QShortcut::activated, this, [this] { close(); });
    connect(DataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DataGrid->mapToGlobal(p)); });
    // The grid emits customContextMenuRequested only under this policy. A right click elsewhere on
    // the form arrives in contextMenuEvent, which opens the same menu.
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The callback brings no position, so the cell is found from where the pointer is now.
    DataGrid->OnDblClick = [this](TCustomGridEx *) {
        DataGridDblClick(DataGrid->mapFromGlobal(QCursor::pos()));
    };
    resize(500, 350);
    // Centred on the main window until a stored placement says otherwise.
    CenterFormOnForm(this, FMainWindow, true);
    GetAppManager().LoadFormStateEx(this, TFormStateOptions(fsoPosition | fsoSize | fsoMaximized));
}

TScratchForm::~TScratchForm()
{
    // Closing only hides the window, so its placement is saved here, once, when the form goes.
    GetAppManager().SaveFormStateEx(this);
}

TDataGrid *TScratchForm::SourceGrid()
{
    TGridMgr *mgr = TabInfoInterface.GetCurrentGridManager();
    return mgr ? mgr->DataGrid : nullptr;
}

void TScratchForm::SetScratchDataSet()
{
    TBusyCursor busy;
    TGridMgr *mgr = TabInfoInterface.GetCurrentGridManager();
    if (!mgr || !mgr->DataGrid)
        return;
    TDataGrid *source = mgr->DataGrid;
    DataGrid->setFont(mgr->GetGridFont());
    // KeyState, when set, answers in place of the real keyboard.
    const bool shift = KeyState
                           ? KeyState().testFlag(Qt::ShiftModifier)
                           : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    DataGrid->BeginRedraw();
    bool timedOut = false;
    try {
        // The old copy is dropped before the new one is taken, so the form does not hold on to
        // both. If GetSimpleDS throws, DS stays null.
        DS.reset();
        // With Shift held the time limit passed is 0, which the status text below offers as the
        // way to copy all rows.
        DS = source->GetSimpleDS(shift ? 0 : TimeoutMs, &timedOut);
        DataGrid->SetupGrid(DS->FieldCount, DS->RecordCount(), gmBrowse, true, false);
        DataGrid->SetNullText(source->NullText());
        for (int i = 1; i <= DS->FieldCount; ++i) {
            DataGrid->SetColCaption(i, citData, source->GetColCaption(i, citData));
            DataGrid->SetColCaptionAlignments(i, citData,
                                              source->GetColCaptionAlignments(i, citData));
            DataGrid->SetColAlignments(i, citData, source->GetColAlignments(i, citData));
        }
        DataGrid->SetTransposed(source->Transposed());
        DataGrid->SetDefaultRowHeight(source->DefaultRowHeight());
        // Widths of the first 1000 columns: enough for any screen, cheap for wide results.
        const int widths = std::min({DataGrid->ColCount() - 1, source->ColCount() - 1, 1000});
        for (int c = 1; c <= widths; ++c)
            DataGrid->SetColWidths(c, source->ColWidths(c));
    } catch (...) {
        // Each BeginRedraw needs its EndRedraw on the failing path as well; the exception then
        // goes on to the caller, and the status text stays as it was.
        DataGrid->EndRedraw();
        throw;
    }
    DataGrid->EndRedraw();
    // The copy can be smaller than the source, so positions are held within it: a source column of
    // 8 with 5 columns here gives 4. The inner max keeps the result at 1 or above when only column
    // 0 is there.
    DataGrid->SetLeftCol(std::min(source->LeftCol(), std::max(DataGrid->ColCount() - 1, 1)));
    if (source->TopRow() < DataGrid->RowCount())
        DataGrid->SetTopRow(source->TopRow());
    DataGrid->SetCol(std::min(source->Col(), std::max(DataGrid->ColCount() - 1, 1)));
    // After a copy cut short, source row 900 with 301 rows here becomes row 300. The top row above
    // is not clamped like this but left alone when it lies beyond the copy.
    DataGrid->SetRow(std::min(source->Row(), std::max(DataGrid->RowCount() - 1, 1)));
    StatusLabel->setText(
        timedOut ? QStringLiteral("%1 of %2 rows copied: the copy stopped after %3 seconds "
                                  "(hold Shift to copy all).")
                       .arg(DS->RecordCount())
                       .arg(source->DataRowCount())
                       .arg(TimeoutMs / 1000.0, 0, 'g', 3)
                 : QStringLiteral("%1 rows copied.").arg(DS->RecordCount()));
}

void TScratchForm::Lineupwithtopofspreadsheet1Click()
{
    TDataGrid *source = SourceGrid();
    if (!source || QGuiApplication::platformName() == QLatin1String("wayland"))
        return; // Wayland lets no window place itself
    const QPoint corner = source->mapToGlobal(QPoint(0, 0));
    // move places the window frame, while the grid starts at the client area, so the height of the
    // title bar is taken off. With the source at 400, the frame at 100 and the client area at 130,
    // the frame goes to 368 and the client area to 398, 2 above the source.
    move(x(), corner.y() + y() - mapToGlobal(QPoint(0, 0)).y() - 2);
}

void TScratchForm::Lineupwithleftsideofspeadsheet1Click()
{
    TDataGrid *source = SourceGrid();
    if (!source || QGuiApplication::platformName() == QLatin1String("wayland"))
        return;
    const QPoint corner = source->mapToGlobal(QPoint(0, 0));
    // The same sum for the left border: source at 200, frame at 50 and client area at 54 put the
    // frame at 194 and the client area at 198.
    move(corner.x() + x() - mapToGlobal(QPoint(0, 0)).x() - 2, y());
}

void TScratchForm::Showcelldetaildoubleclick1Click()
{
    ShowCellDetailAt(DataGrid->Col(), DataGrid->Row());
}

void TScratchForm::DataGridDblClick(QPoint Pos)
{
    const TGridCoord cell = DataGrid->MouseCoord(Pos.x(), Pos.y());
    ShowCellDetailAt(cell.X, cell.Y);
}

void TScratchForm::ShowCellDetailAt(int col, int row)
{
    // Column 0 and row 0 are not data cells, so a double click on a title opens nothing.
    if (col < 1 || row < 1 || !DS)
        return;
    TTextViewForm *viewer = TCellViewerWindows::TextViewer(FMainWindow, true);
    const QString text = DataGrid->GetCellText(col, row, false);
    // The viewer gets the raw UTF-16 units in the machine's byte order, so a text of 3 units makes
    // 6 bytes. QByteArray copies them, so they outlive the local string.
    viewer->Data = QByteArray(reinterpret_cast<const char *>(text.utf16()),
                              text.size() * qsizetype(sizeof(char16_t)));
    viewer->KeepHex = false;
    viewer->CursorPos = 0;
    if (SqlEditor *editor = TabInfoInterface.GetCurrentEditor(false))
        viewer->BigText->setFont(editor->font());
    viewer->ViewComboBox->setCurrentIndex(0);
    viewer->Setup();
    // A viewer already on screen gets the new text without the focus being moved to it.
    if (!viewer->isVisible()) {
        viewer->show();
        viewer->BigText->setFocus();
    }
}

void TScratchForm::SelectAll1Click()
{
    DataGrid->SelectAllCells();
}

// Tag 0 copies the selection and 1 all cells; 2 and 3 do the same with titles. Copying all works
// by selecting all, so the whole grid stays selected afterwards.
void TScratchForm::CopyClick(int Tag)
{
    TBusyCursor busy;
    if (Tag == 1 || Tag == 3)
        DataGrid->SelectAllCells();
    DataGrid->CopyToClipboard(Tag >= 2 ? TCopyOptions(coData | coTitles) : TCopyOptions(coData));
}

void TScratchForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    MakeFullyVisible(this);
}

void TScratchForm::closeEvent(QCloseEvent *event)
{
    // Closing hides: the copy stays for the next showing.
    QWidget::closeEvent(event);
}

void TScratchForm::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}
