// The options dialog command and the editor view switches.
#include "MainForm.h"
#include "connections/connmanager/ZConnManager.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/formatter/SQLFormatterOptionHand.h"
#include "editoraids/routines/EditorSetup.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"
#include "shell/options/OptionsDialog.h"
#include "shell/options/SQLFormatterOptionsForm.h"

#include <QAction>

// Dialog commands copy the options into a dialog and write them back only when it is accepted, so
// cancelling leaves the list as it was. The view switches skip the dialog: they set one option,
// store it at once and then bring the open editors in line with the option list.
void TMainForm::OptionsClick()
{
    TOptionHandler &o = *GetOptionHandler();
    // The administrators' lock holds whichever way the dialog is asked for.
    if (o.Exists(QStringLiteral("NoOptions")) && o.GetBooleanOption(QStringLiteral("NoOptions")))
        return;
    TOptionsDlgEx dlg(this);
    CenterFormOnForm(&dlg, this, true);
    // Cleared before the dialog is filled, so flags left from earlier changes don't count as edits
    // made in it.
    o.ClearAllModifiedFlags();
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    if (ExecDialog(dlg) != QDialog::Accepted)
        return;
    dlg.SetOptionListFromInterface();
    ApplyOptions(false);
}

void TMainForm::SQLFormatterOptionsButtonClick()
{
    TOptionHandler &o = *GetOptionHandler();
    if (o.Exists(QStringLiteral("NoOptions")) && o.GetBooleanOption(QStringLiteral("NoOptions")))
        return;
    TSQLFormatterOptionsForm dlg(this);
    CenterFormOnForm(&dlg, this, true);
    // The formatter has its own option handler; the main one is read here only for the lock.
    FFormatterOptions->ClearAllModifiedFlags();
    dlg.OptionHandler = FFormatterOptions.get();
    // Without a connection the protocol stays empty.
    dlg.Protocol = FConn.Connected() ? FConn.GetProtocol() : QString();
    dlg.SetInterfaceFromOptionList();
    if (ExecDialog(dlg) == QDialog::Accepted)
        dlg.SetOptionListFromInterface();
}

void TMainForm::EditorViewToggle(const QString &ActionName, const QString &OptionName)
{
    TOptionHandler &o = *GetOptionHandler();
    QAction *a = ActionList ? ActionList->Action(ActionName) : nullptr;
    // An existing action's check mark is taken as the new state. Without one the stored value is
    // inverted: a stored "1" gives false and is written as "0".
    const bool on = a ? a->isChecked() : !o.GetBooleanOption(OptionName);
    o.SetOption(OptionName, on ? QStringLiteral("1") : QStringLiteral("0"));
    o.WriteSingleOptionToRegistry(OptionName);
    // Must follow SetOption, because the values are read back from the handler.
    ApplyViewOptions();
}

void TMainForm::ApplyViewOptions()
{
    TOptionHandler &o = *GetOptionHandler();
    const bool specials = o.GetBooleanOption(QStringLiteral("ShowSpecialChars"));
    const bool guides = o.GetBooleanOption(QStringLiteral("ShowIndentGuides"));
    for (int i = 0; i < TabCount(); ++i) {
        TTabForm *tab = TabAt(i);
        if (!tab)
            continue;
        SqlEditor &e = tab->Editor();
        ConfigureEditorGutter(e, o.GetBooleanOption(QStringLiteral("ShowBookmarks")),
                              o.GetBooleanOption(QStringLiteral("ShowLineNumbers")),
                              o.GetBooleanOption(QStringLiteral("ShowChangeTracker")));
        // Only this one flag is set or cleared; the editor's other options are kept.
        e.SetOptions(specials ? (e.Options() | eoShowSpecialChars)
                              : (e.Options() & ~TEditorOptions(eoShowSpecialChars)));
        e.setIndentationGuides(guides);
    }
}
