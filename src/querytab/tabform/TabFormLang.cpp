// Language copy and paste of the tab's editor.
#include "TabForm.h"

#include "editoraids/langcopy/LangCopyManager.h"

void TTabForm::LanguageCopy()
{
    GetLangCopyManager().LanguageCopy(*ScriptText);
}

void TTabForm::LanguagePaste()
{
    GetLangCopyManager().LanguagePaste(*ScriptText);
}
