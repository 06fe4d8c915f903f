// The result commands of the main window: find in results (the window and the grid branches
// of Ctrl+F and F3), go to a record, clearing, filtering and transposing the grid.
#include "MainForm.h"

#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/findgrid/FindInGridForm.h"
#include "shell/actions/MainActionList.h"

#include <QAction>

void TMainForm::FindResultsButtonClick()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab)
        return;
    tab->ResultsGrid().setFocus();
    if (!FindInGridDlg) {
        FindInGridDlg = new TFindInGridForm(this);
        FindInGridDlg->FindNextHandler = [this](TFindInGridForm *) {
            GuardedCall([&] { FindResultsDialogFind(); });
        };
        FindInGridDlg->ClosedHandler = [this] {
            activateWindow();
            if (TTabForm *current = GetCurrentTabForm(false))
                current->ResultsGrid().setFocus();
        };
        // F3 and Ctrl+G keep working while the window is the active one.
        if (ActionList)
            for (const char *name : {"EditFindNextAction", "ResultsGotoRecordAction"})
                if (QAction *action = ActionList->Action(QString::fromLatin1(name)))
                    FindInGridDlg->addAction(action);
    }
    FindInGridDlg->show();
    FindInGridDlg->raise();
    FindInGridDlg->activateWindow();
}

void TMainForm::FindResultsDialogFind()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab || !FindInGridDlg)
        return;
    tab->FindNextInGrid(FindInGridDlg->TextToFind(), FindInGridDlg->SearchMethod(),
                        FindInGridDlg->MatchCase(), FindInGridDlg->MatchWholeCellOnly(),
                        FindInGridDlg->StartFromTop());
}

void TMainForm::FindInResultsFromKeys(bool FindNext)
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (FindNext && tab && FindInGridDlg && !FindInGridDlg->TextToFind().isEmpty()) {
        tab->FindNextInGrid(FindInGridDlg->TextToFind(), FindInGridDlg->SearchMethod(),
                            FindInGridDlg->MatchCase(), FindInGridDlg->MatchWholeCellOnly(), false);
        return;
    }
    FindResultsButtonClick();
}

// Go to, clear, the filter, transposing and column formats act only on the rows the grid shows,
// never while the tab runs (the worker may be filling the next result): a busy tab is refused
// with the busy check's message rather than ignored.
void TMainForm::GotoRecordNumber()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->GotoRecordNumber();
}

void TMainForm::ClearSpreadsheet()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->ClearSpreadsheet();
}

bool TMainForm::FindInGridWindowActive() const
{
    return FindInGridDlg && FindInGridDlg->isActiveWindow();
}

void TMainForm::FilterGrid(int FilterType)
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->FilterGrid(FilterType);
}

void TMainForm::TransposeColumnsRecords()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->TransposeColumnsRecords();
}

void TMainForm::FormatColumn(bool Clear)
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->FormatColumn(Clear);
}
