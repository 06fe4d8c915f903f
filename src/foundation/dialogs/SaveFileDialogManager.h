#pragma once

#include "foundation/dialogs/FileDialogManager.h"

// Chooses the file to save to, with an encoding choice ("ANSI" first).
class TSaveFileDialogManager : public TFileDialogManager
{
public:
    TSaveFileDialogManager();

    // Selects the EncodingList entry of that name (letter case ignored); an unknown name
    // changes nothing.
    void SetEncodingIndexFromName(const QString &EncodingName);
    // Sets and returns the filter index that fits the file's extension.
    quint32 SetFileTypeIndexFromExtension(const QString &AFilename);

    bool OverwriteWarning = true;

protected:
    void PrepareRequest(TFileDialogRequest &request) const override;
};

// The process-wide manager of save-as and export prompts.
TSaveFileDialogManager &SaveFileDialogManager();
