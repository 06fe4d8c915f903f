#pragma once

#include "foundation/dialogs/FileDialogManager.h"

// Chooses files to open, with an encoding choice ("Auto-Detect" first) and optionally where
// the file opens (TabTypeIndex: 0 new tab, 1 current tab, 2 new private tab).
class TOpenFileDialogManager : public TFileDialogManager
{
public:
    TOpenFileDialogManager();

    int TabTypeIndex() const { return FTabTypeIndex; }
    void SetTabTypeIndex(int value) { FTabTypeIndex = value; }

    bool AllowMultiSelect = false;

protected:
    void PrepareRequest(TFileDialogRequest &request) const override;
    void TakeResult(const TFileDialogResult &result) override;

private:
    int FTabTypeIndex = 0;
};

// The process-wide manager the main window's open command uses.
TOpenFileDialogManager &OpenFileDialogManager();
