/*
 * Puts the open-specific settings into a file dialog request and takes the chosen tab type back,
 * so that one dialog's choice is the next one's starting value.
 */
#include "foundation/dialogs/OpenFileDialogManager.h"

#include "foundation/CommaText.h"
#include "foundation/dialogs/FileDialogRoutines.h"
#include "foundation/encoding/EncodingManager.h"

TOpenFileDialogManager::TOpenFileDialogManager()
{
    EncodingList = SplitStrictCommaText(EncodingManager.GetLoadEncodingsCSVList());
}

void TOpenFileDialogManager::PrepareRequest(TFileDialogRequest &request) const
{
    request.kind = TFileDialogRequest::Open;
    request.multiSelect = AllowMultiSelect;
    request.useTabOptions = UseTabOptions;
    request.tabTypeIndex = FTabTypeIndex;
}

void TOpenFileDialogManager::TakeResult(const TFileDialogResult &result)
{
    // The remembered index changes only when tab options were in use; otherwise it stays as it
    // was.
    if (UseTabOptions)
        FTabTypeIndex = result.tabTypeIndex;
}

TOpenFileDialogManager &OpenFileDialogManager()
{
    static TOpenFileDialogManager manager;
    return manager;
}
