// The main window's result grid commands: copying, aligning, sorting and autosizing the
// current tab's grid, its result pages, the editor and results orientation, and the focus
// switch between editor and grid.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/platformutils/TempCursor.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"

#include <QSplitter>

#include <array>

// Tag is an index into the table below: 0 copies data with All off, 3 copies data and titles with
// All on, 5 copies titles as CSV. A Tag outside 0 to 5 is ignored, so the table's order must match
// the tags given to the menu commands.
void TMainForm::CopyGridSpecial(int Tag)
{
    struct TCopy
    {
        bool All;
        TCopyOptions Options;
    };
    static const std::array<TCopy, 6> copies = {{
        {false, coData},
        {true, coData},
        {false, coData | coTitles},
        {true, coData | coTitles},
        {false, coTitles},
        {false, coTitles | coCSVFormat},
    }};
    if (Tag < 0 || Tag >= int(copies.size()))
        return;
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    tab->CopyResults(copies[size_t(Tag)].All, copies[size_t(Tag)].Options);
}

// Tags 0, 1 and 2 mean left, centre and right; others are ignored.
void TMainForm::GridAlignActionExecute(int Tag)
{
    static const char align[] = {'L', 'C', 'R'};
    if (Tag < 0 || Tag > 2)
        return;
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    TTempCursor busy(Qt::WaitCursor);
    tab->GridManager.SetSelectedColAlignment(QLatin1Char(align[Tag]));
}

// Sorts by the grid's current column. Holding Ctrl passes addToSort as true; without a KeyState
// hook it stays false.
void TMainForm::GridSortActionExecute(bool Descending)
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    const bool addToSort = KeyState && KeyState().testFlag(Qt::ControlModifier);
    TTempCursor busy(Qt::WaitCursor);
    TDataGrid &grid = tab->ResultsGrid();
    grid.SortColumn(grid.Col(), Descending ? sdDesc : sdAsc, false, addToSort);
}

// Tag 0 sizes by both data and title, 1 by data, 2 by title; the range check guards the array
// access.
void TMainForm::GridAutosizeActionExecute(int Tag)
{
    static const TAutoSizeType types[] = {astBoth, astData, astTitle};
    if (Tag < 0 || Tag > 2)
        return;
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    TTempCursor busy(Qt::WaitCursor);
    tab->ResultsGrid().AutoSize(types[Tag], asrVisible, -1);
}

void TMainForm::ViewResultsPageActionExecute(const QString &PageName)
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->ShowResultsPage(PageName, true);
}

void TMainForm::ViewToggleSQLPositionActionExecute()
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    tab->TabSplitter->setOrientation(
        tab->TabSplitter->orientation() == Qt::Vertical ? Qt::Horizontal : Qt::Vertical);
}

// From anywhere but the editor the focus goes to the editor; only from the editor does it go to
// the grid. The page is shown first because a hidden widget cannot take the focus straight away.
void TMainForm::Results1Click()
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    if (FocusedWidget() != tab->ScriptText) {
        tab->ScriptText->setFocus();
        return;
    }
    tab->ShowResultsPage(QStringLiteral("ShowPage"), true);
    tab->ResultsGrid().setFocus();
}
