// The main window's record-editing commands: run and edit, loading a file into a blob field,
// and pasting comma-separated values into a result grid.
#include "MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QLineEdit>

void TMainForm::RunEdit(int RunType)
{
    if (IsAnyTabBusy()) {
        ShowMessageDialog(
            QStringLiteral("A tab is currently running a script, please wait for it to finish."),
            mtInformation, {mbOK});
        return;
    }
    if (!AllowEditing || FConn.ReadOnly()) {
        ShowMessageDialog(QStringLiteral("User is in read only mode."), mtInformation, {mbOK});
        return;
    }
    RunCurrent(true, RunType, soEditMode);
}

void TMainForm::ScriptRunEditClick()
{
    RunEdit(rtScript);
}

void TMainForm::ScriptRunEditSingleClick()
{
    RunEdit(rtSingleStatement);
}

void TMainForm::EditModeLoadBlobToField()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->EditModeLoadBlobToField(QString());
}

void TMainForm::PasteCSVFromClipboard()
{
    // The grid itself or its viewport; a cell editor keeps its own paste.
    for (QWidget *w = FocusedWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit *>(w))
            return;
        if (auto *grid = qobject_cast<TDataGrid *>(w)) {
            grid->PasteFromClipboard(TPasteOptions(poCSVFormat));
            return;
        }
    }
    // The key would do nothing visible: say why.
    SetPassingStatus(QStringLiteral("Click into a result grid to paste comma-separated values."));
}
