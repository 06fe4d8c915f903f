/*
 * Runs the questions of a script run as modal dialogs and turns what was pressed into plain
 * results for the caller. The two variable dialogs share one form: a mode is set, the dialog is
 * executed, and its model then writes the answers back. The error dialog hands its answer back as
 * two flags.
 */
#include "RunDialogs.h"

#include "SqlErrorDlg.h"
#include "VarListForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"

#include <QCheckBox>

namespace {

bool HideBeforeAfterSQL()
{
    TOptionHandler *options = GetOptionHandler();
    return options->Exists(QStringLiteral("HideBeforeAfterSQL")) &&
           options->GetBooleanOption(QStringLiteral("HideBeforeAfterSQL"));
}

} // namespace

bool ShowSubstitutionDialog(TVarManager &VarManager, QWidget *Parent)
{
    TVarListForm form(VarManager, Parent);
    // Must be set before the mode call below, which reads it to show or hide the sample and choose
    // the height.
    form.ShowSample = !HideBeforeAfterSQL();
    form.SetStatementSubstitutionMode();
    QStringList names;
    for (int row = 1; row < form.Model().RowCount(); ++row)
        names << form.Model().Cell(0, row).chopped(2); // "&name: "
    SetUnattendedReason(form, QStringLiteral("No value was given for %1").arg(names.join(u", ")));
    if (ExecDialog(form) != QDialog::Accepted) {
        // Typing has already changed the manager for the live preview, so Cancel has to undo it.
        form.Model().Reject();
        return false;
    }
    form.Model().Accept();
    return true;
}

bool ShowDefineEditor(TVarManager &VarManager, QWidget *Parent)
{
    TVarListForm form(VarManager, Parent);
    form.SetDefineEditorMode();
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    form.Model().Accept();
    return true;
}

TSqlErrorChoice ShowSqlErrorDialog(const QString &ErrorText, const QString &FontName,
                                   bool CanContinue, bool StopByDefault, QWidget *Parent)
{
    TSQLErrorDlg dialog(Parent);
    dialog.Setup(ErrorText, FontName, CanContinue, StopByDefault);
    // Where no one can answer, Stop: the run ends and says once, on its own line, which
    // statement failed and why, with the error mode's own status.
    SetUnattendedResult(dialog, QDialog::Rejected);
    CenterFormOnForm(&dialog, ApplicationMainForm(), true);
    TSqlErrorChoice choice;
    choice.Continue = ExecDialog(dialog) == QDialog::Accepted && CanContinue;
    // A ticked box counts only together with Continue; ticked and then Stop gives false for both
    // flags.
    choice.IgnoreAll = choice.Continue && dialog.IgnoreAllErrors->isChecked();
    return choice;
}
