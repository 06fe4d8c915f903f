// The main window's cell detail and text editor commands: both go to the current tab.
#include "shell/mainwindow/MainForm.h"

#include "querytab/tabform/TabForm.h"

void TMainForm::ShowCellDetail()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->ShowCellDetail();
}

void TMainForm::ShowTextEditor()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (tab && tab->isGridInEditMode())
        tab->ShowTextEditor();
    else if (tab) // the key would do nothing visible: say why
        SetPassingStatus(QStringLiteral("The text editor works on a record in edit mode."));
}
