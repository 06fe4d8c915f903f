// F1 and Help > Contents: the help program's table of contents.
#include "MainForm.h"

#include "foundation/help/HelpManager.h"

void TMainForm::HelpActionExecute()
{
    // A help program that cannot be started is reported in an error box by the help manager.
    THelpManager::Instance().ShowTableOfContents(this);
}
