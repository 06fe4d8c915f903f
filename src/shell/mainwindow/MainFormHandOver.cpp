#include "MainForm.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabForm.h"
#include "shell/instance/HandOverPlan.h"
#include "shell/instance/InstanceHandOver.h"

// What a later copy of the program handed over: its files open in new tabs and its "-a" script
// runs in one; the window comes to the front when something opened. Once the sender has gone
// (the user answered a question after killing it) nothing more opens or runs for it.
bool TMainForm::HandOver(const TInstanceHandOver &handOver,
                         const std::function<bool()> &senderPresent)
{
    const THandOverPlan plan =
        PlanHandOver(handOver, WorkspaceExtension(),
                     GetAppManager().ReadBool(QStringLiteral("LocalSettings"),
                                              QStringLiteral("SkipInstanceHandler"), false),
                     KeyState().testFlag(Qt::ShiftModifier));
    if (plan.Declined)
        return false;
    for (const QString &missing : plan.Missing)
        ShowMessageDialog(QStringLiteral("Couldn't load file: ") + missing, mtInformation, {mbOK},
                          mbOK, this);
    ResetTabScanAnswers();
    for (const THandOverPlan::TFile &file : plan.Open) {
        if (!senderPresent())
            return plan.Handled();
        GuardedCall([&] {
            if (file.Workspace)
                OpenWorkspaceFile(file.FileName);
            else
                CreateTab(file.FileName);
        });
    }
    if (!plan.Script.isEmpty() && senderPresent()) {
        GuardedCall([&] {
            if (TTabForm *tab = CreateTab(plan.Script)) {
                tab->State.ScriptRunType = rtScript;
                tab->State.ScriptOptions = {};
                tab->RunQuery();
            }
        });
    }
    if (plan.Handled()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    return plan.Handled();
}
