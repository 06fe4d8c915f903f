// Find, find next, replace and multi-line replace in the query tabs' editors, and the find
// dialog's events, which search the current tab and, when asked, the other tabs in turn.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/EditorFindRoutines.h"
#include "editoraids/findreplace/EditorReplaceAll.h"
#include "editoraids/findreplace/FindChoiceRoutines.h"
#include "editoraids/findreplace/FindDialog.h"
#include "editoraids/findreplace/FindDialogLogic.h"
#include "editoraids/findreplace/MultiLineReplace.h"
#include "editoraids/findreplace/MultiRepForm.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/TimeTexts.h"
#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

// Drops the text when there is no results line, as when FindNext1Click passes null, or when the
// line cannot be used now.
void setResults(IFindResultsLine *results, const QString &text)
{
    if (results && results->ResultsLineUsable())
        results->SetResultsText(text);
}

// A visited tab's search starts at the start of its text (down) or its end (up).
void caretToSearchStart(SqlEditor &editor, TFindUserChoices choices)
{
    const TBufferCoord at =
        IsSearchDownward(choices) ? GetTextStartCoord() : GetTextEndCoord(editor);
    editor.SetCaretAndSelection(at, at, at);
}

// An invalid pattern is reported once, before any tab is visited.
bool patternRefused(IFindResultsLine *results, const QString &text, TFindUserChoices choices)
{
    const QString error = SearchTextError(text, choices);
    if (error.isEmpty())
        return false;
    // Without a usable results line the error goes to a message box, so the user still learns why
    // nothing was searched.
    if (results && results->ResultsLineUsable())
        results->SetResultsText(error);
    else
        ShowMessageDialog(error, mtError, {mbOK});
    return true;
}

} // namespace

// Must run before the find commands, which use FindDlg unchecked. The dialog passes itself to the
// find and replace handlers as the line that shows results.
void TMainForm::CreateFindDialog()
{
    FindDlg = new TFind(this);
    FindDlg->SetDisplayOptions(frdoShowAcrossTabs | frdoShowWrap | frdoShowResults);
    FindDlg->OnFind = [this] { GuardedCall([&] { FindFromDialog(FindDlg); }); };
    FindDlg->OnReplace = [this] { GuardedCall([&] { ReplaceFromDialog(FindDlg); }); };
    FindDlg->OnReplaceAll = [this] { GuardedCall([&] { ReplaceAllFromDialog(); }); };
    FindDlg->OnClose = [this] { FindDialogClosed(); };
    // F3 keeps searching while the dialog is the active window.
    if (ActionList)
        if (QAction *findNext = ActionList->Action(QStringLiteral("EditFindNextAction")))
            FindDlg->addAction(findNext);
}

// Tells whether find commands belong to the current tab's result grid instead of its editor.
bool TMainForm::ResultsGridFocused() const
{
    QWidget *focus = FocusedWidget();
    // While the find-in-results window is active the grid keeps this window's focus.
    if (!focus && FindInGridWindowActive())
        focus = focusWidget();
    if (!focus || MainPageControl->currentIndex() < 0)
        return false;
    TTabForm *tab = TabAt(MainPageControl->currentIndex());
    if (!tab)
        return false;
    QWidget *grid = &tab->ResultsGrid();
    // Focus often sits on a child of the grid, such as its viewport or a cell editor, so
    // descendants count too.
    return focus == grid || grid->isAncestorOf(focus);
}

// Returns true whenever the grid has the focus, even with no hook set, so the callers never fall
// through to searching the editor behind it.
bool TMainForm::RouteFindToGrid(bool FindNext)
{
    if (!ResultsGridFocused())
        return false;
    if (GridFindHook)
        GridFindHook(FindNext);
    return true;
}

void TMainForm::Find1Click()
{
    if (RouteFindToGrid(false))
        return;
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    // The dialog is prefilled from the selection if there is one, otherwise from the word at the
    // caret.
    SqlEditor &editor = tab->Editor();
    FindDlg->ShowFind(editor.SelAvail()
                          ? TFindDialogLogic::SearchTextFromSelection(editor.SelText())
                          : GetWordAtCaret(editor));
}

void TMainForm::Replace1Click()
{
    if (RouteFindToGrid(false))
        return;
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab)
        return;
    SqlEditor &editor = tab->Editor();
    FindDlg->ShowReplace(editor.SelLength() != 0
                             ? TFindDialogLogic::SearchTextFromSelection(editor.SelText())
                             : GetWordAtCaret(editor));
}

// With a search text at hand it repeats the search without a results line; with none it opens the
// dialog as Find would.
void TMainForm::FindNext1Click()
{
    if (RouteFindToGrid(true))
        return;
    if (!GetCurrentTabForm(true))
        return;
    if (!FindDlg->SearchText().isEmpty())
        FindFromDialog(nullptr);
    else
        Find1Click();
}

// Steps around the ring of tabs and makes the new one current. With 3 tabs, down from 2 gives (2 +
// 1) % 3 = 0 and up from 0 gives (0 - 1 + 3) % 3 = 2; adding count keeps the remainder from going
// negative. Needs at least one tab.
TTabForm *TMainForm::NextTabForSearch(bool Down, int &Index)
{
    const int count = TabCount();
    Index = Down ? (Index + 1) % count : (Index - 1 + count) % count;
    SetCurrentTabIndex(Index);
    return GetCurrentTabForm(true);
}

// Visits the tabs in search direction and ends with the starting tab: from tab 1 of 0 to 2, down
// goes 2, 0, 1. The starting tab is searched again from its edge because the caller's first step
// may have begun mid-text. A hit leaves its tab current; a failed round ends back on the starting
// tab.
bool TMainForm::SearchOtherTabs(TFindUserChoices Choices,
                                const std::function<bool(SqlEditor &)> &Step)
{
    const int startIndex = CurrentTabIndex();
    int index = startIndex;
    for (;;) {
        TTabForm *tab = NextTabForSearch(IsSearchDownward(Choices), index);
        const bool back = index == startIndex;
        if (tab->Editor().ReadOnly()) {
            // The end of the round must be tested here as well; a plain continue on a read-only
            // starting tab would step past it and circle forever.
            if (back)
                return false;
            continue;
        }
        caretToSearchStart(tab->Editor(), Choices);
        if (Step(tab->Editor()))
            return true;
        if (back)
            return false;
    }
}

// Searches the current tab first, then the others if the user asked for that. Sender is where
// results are shown and is null when called from FindNext1Click.
void TMainForm::FindFromDialog(IFindResultsLine *Sender)
{
    TTabForm *start = GetCurrentTabForm(true);
    if (!start)
        return;
    const QString text = FindDlg->SearchText();
    const TFindUserChoices choices = FindDlg->UserChoices();
    const bool across = IsSearchAcrossTabs(choices);
    if (across && patternRefused(Sender, text, choices))
        return;
    const auto step = [&](SqlEditor &editor) {
        return FindInEditor(editor, Sender, text, choices);
    };
    const bool found = step(start->Editor());
    // The short-circuit matters: other tabs are visited, and the current tab changed, only when
    // the first step found nothing.
    if (across)
        setResults(Sender, found || SearchOtherTabs(choices, step) ? QStringLiteral("Found.")
                                                                   : QStringLiteral("Not found."));
}

// A read-only current tab stops the command before any other tab is tried.
void TMainForm::ReplaceFromDialog(IFindResultsLine *Sender)
{
    TTabForm *start = GetCurrentTabForm(true);
    if (!start || start->Editor().ReadOnly())
        return;
    const QString text = FindDlg->SearchText();
    const QString with = FindDlg->ReplaceText();
    const TFindUserChoices choices = FindDlg->UserChoices();
    const bool across = IsSearchAcrossTabs(choices);
    if (across && patternRefused(Sender, text, choices))
        return;
    const auto step = [&](SqlEditor &editor) {
        return ReplaceAndFindNext(editor, Sender, text, with, choices);
    };
    const bool found = step(start->Editor());
    // Clears the results line once the current tab and the round of the others have both come up
    // empty.
    if (across && !found && !SearchOtherTabs(choices, step))
        setResults(Sender, QString());
}

// Replaces in the current tab, then makes one round of the others and reports the sum: 3
// replacements here and 2 in another tab give 5. Without the across-tabs choice it stops after the
// first editor.
void TMainForm::ReplaceAllFromDialog()
{
    TTabForm *start = GetCurrentTabForm(true);
    if (!start || start->Editor().ReadOnly())
        return;
    const QString text = FindDlg->SearchText();
    const QString with = FindDlg->ReplaceText();
    TFindUserChoices choices = FindDlg->UserChoices();
    const bool across = IsSearchAcrossTabs(choices);
    if (across && patternRefused(FindDlg, text, choices))
        return;
    // One run object is shared by all the tabs, so a cancel during one of them ends the whole
    // loop, and a cancel in the first keeps the loop from starting.
    TReplaceAllRun run;
    run.Dialog = FindDlg;
    int total = ReplaceAllInEditor(start->Editor(), FindDlg, text, with, choices, &run);
    if (!across)
        return;
    const int startIndex = CurrentTabIndex();
    int index = startIndex;
    while (!run.Canceled) {
        TTabForm *tab = NextTabForSearch(IsSearchDownward(choices), index);
        // Unlike SearchOtherTabs, the starting tab is not visited again, as its text has already
        // been handled. With a single tab the first step lands on it and the loop ends at once.
        // Testing this before ReadOnly ensures the loop always ends.
        if (index == startIndex)
            break;
        if (tab->Editor().ReadOnly())
            continue;
        caretToSearchStart(tab->Editor(), choices);
        total += ReplaceAllInEditor(tab->Editor(), FindDlg, text, with, choices, &run);
    }
    setResults(FindDlg, run.Canceled
                            ? CanceledAfterText(total)
                            : QStringLiteral("Total Replacements: ") + FormatThousands(total));
}

// A hidden main window is not activated when the dialog closes.
void TMainForm::FindDialogClosed()
{
    if (isVisible())
        activateWindow();
}

void TMainForm::ReplaceSpecialButtonClick()
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab || tab->Editor().ReadOnly())
        return;
    SqlEditor &editor = tab->Editor();
    TMultiRepForm form(this);
    // The box starts ticked when text is selected, and both memos start with the texts of the last
    // accepted use.
    form.OnlySelectionCheckbox->setChecked(editor.SelAvail());
    form.Memo1->setPlainText(MultiFindText);
    form.Memo2->setPlainText(MultiReplaceWithText);
    if (GetDialogProvider().ExecModal(form) != QDialog::Accepted)
        return;
    // Kept only after the dialog is accepted; cancelling leaves the earlier texts for next time.
    MultiFindText = form.Memo1->toPlainText();
    MultiReplaceWithText = form.Memo2->toPlainText();
    // Ticking the selection box with nothing selected has no effect: the last argument is then
    // false.
    TMultiLineReplace::Apply(editor, MultiFindText, MultiReplaceWithText,
                             form.CaseSensitiveCheckBox->isChecked(),
                             form.OnlySelectionCheckbox->isChecked() && editor.SelAvail());
}
