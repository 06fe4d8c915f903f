// The main window's Goto Line command (the other editor commands pass straight to the tab).
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/Dialogs.h"
#include "querytab/tabform/TabForm.h"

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
