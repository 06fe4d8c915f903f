// Language copy and paste and the tab's bind prompting, as the main window's commands.
#include "MainForm.h"

#include "editoraids/langcopy/LangCopyManager.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"

#include <QAction>

void TMainForm::EditLangActionExecute()
{
    GetLangCopyManager().ShowOptionWindow(this);
}

void TMainForm::EditLangCopyActionExecute()
{
    // The languages are chosen in the option window; copying itself is left to the tab and skipped
    // when there is none.
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->LanguageCopy();
}

void TMainForm::EditLangPasteActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->LanguagePaste();
}

// Reads the action's tick as it stands after the click and stores it in the current tab's state
// only, so other tabs keep their own setting.
void TMainForm::ScriptBindPromptingToggleActionExecute()
{
    const QAction *toggle = ActionList->Action(QStringLiteral("ScriptBindPromptingToggleAction"));
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->State.ScriptPromptForBindVars = toggle->isChecked();
}
