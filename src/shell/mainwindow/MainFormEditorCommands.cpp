// The main window's editor commands: each goes to the current tab's editor.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/Dialogs.h"
#include "querytab/tabform/TabForm.h"

void TMainForm::EditBlockIndentActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->BlockIndent();
}

void TMainForm::EditBlockUnindentActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->BlockUnindent();
}

void TMainForm::EditCommentActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->BlockComment();
}

void TMainForm::EditUncommentActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->BlockUnComment();
}

void TMainForm::EditGotoLineNumberActionExecute()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab)
        return;
    QString text = QString::number(tab->ScriptText->CaretY());
    if (ShowInputQuery(QStringLiteral("Goto Line Number"),
                       QStringLiteral("Enter the line number to goto:"), text, this))
        GotoLineFromText(*tab->ScriptText, text);
}

void TMainForm::EditToggleCaseActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->ToggleSelectedCase();
}

void TMainForm::FocusPrevMatchActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->FindPrevCharMatch();
}

void TMainForm::FocusNextMatchActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->FindNextCharMatch();
}

void TMainForm::FocusMatchingBracketActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->FindMatchingBracket();
}
