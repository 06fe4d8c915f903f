// The current tab's run options and substitution variables, as the Script menu's commands.
#include "MainForm.h"

#include "querytab/runner/ScriptCommands.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"

#include <QAction>

// Carries run flags between the checkable menu actions and the current tab's State. A toggle
// command writes the action's mark into the tab, and opening the submenu goes the other way and
// sets the marks from the tab, so they show the options of the tab in front. The commands use
// GetCurrentTabForm(true): a busy tab raises an exception before its flags or variables are
// touched.
void TMainForm::ScriptScanToggleActionExecute()
{
    const QAction *toggle = ActionList->Action(QStringLiteral("ScriptScanToggleAction"));
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->State.ScriptScanForVarsFlag = toggle->isChecked();
}

void TMainForm::ScriptIgnoreErrorsActionExecute()
{
    const QAction *toggle = ActionList->Action(QStringLiteral("ScriptIgnoreErrorsAction"));
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->State.ScriptIgnoreErrorsFlag = toggle->isChecked();
}

void TMainForm::ScriptPromptVarsEditActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->ScriptCommands->SetScriptVars();
}

void TMainForm::ScriptPromptVarsClearActionExecute()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->ScriptCommands->ClearDefinedVars();
}

void TMainForm::ScriptRunOptionsSubmenuClick()
{
    // Opening a menu never complains: without a tab the marks stay as they are.
    const int index = CurrentTabIndex();
    // Unlike in the commands, a busy tab is accepted here, since its flags are only read.
    const TTabForm *tab = index >= 0 ? TabAt(index) : nullptr;
    if (!tab || !ActionList)
        return;
    ActionList->Action(QStringLiteral("ScriptScanToggleAction"))
        ->setChecked(tab->State.ScriptScanForVarsFlag);
    ActionList->Action(QStringLiteral("ScriptBindPromptingToggleAction"))
        ->setChecked(tab->State.ScriptPromptForBindVars);
    ActionList->Action(QStringLiteral("ScriptIgnoreErrorsAction"))
        ->setChecked(tab->State.ScriptIgnoreErrorsFlag);
}
