/*
 * Implements the dialog interface without fields of its own; answers go back as return values or,
 * for a text query, through its reference argument.
 */
#pragma once

#include "foundation/dialogs/DialogProvider.h"

// The production provider: real, modal Qt windows.
class TQtDialogProvider : public IDialogProvider
{
public:
    int MessageDialog(const TMessageDialogRequest &request) override;
    bool InputQuery(const TInputQueryRequest &request, QString &value) override;
    TFileDialogResult FileDialog(const TFileDialogRequest &request) override;
    int ExecModal(QDialog &dialog) override;
};
