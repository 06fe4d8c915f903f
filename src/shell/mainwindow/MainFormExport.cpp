/*
 * Hands the window's export commands on to the current query tab, and does nothing when
 * GetCurrentTabForm returns no tab.
 */
#include "MainForm.h"

#include "querytab/tabform/TabForm.h"

void TMainForm::ExportAdvancedButtonClick()
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->ExportAdvancedButtonClick();
}

void TMainForm::ExportQuick(int ExportType)
{
    if (TTabForm *tab = GetCurrentTabForm(false))
        tab->ExportQuick(ExportType);
}

void TMainForm::ExportBlobToFile()
{
    if (TTabForm *tab = GetCurrentTabForm(true))
        tab->ExportBlobToFile(QString());
}
