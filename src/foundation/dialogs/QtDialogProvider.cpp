/*
 * Hands dialog requests to real windows and gives back what the user chose, once the window has
 * closed.
 */
#include "foundation/dialogs/QtDialogProvider.h"

#include "foundation/dialogs/EncodingFileDialog.h"
#include "foundation/dialogs/InputForm.h"
#include "foundation/dialogs/MessageForm.h"

int TQtDialogProvider::MessageDialog(const TMessageDialogRequest &request)
{
    return ExecMessageForm(request);
}

bool TQtDialogProvider::InputQuery(const TInputQueryRequest &request, QString &value)
{
    // The prompt edits a copy, so a cancelled query leaves the caller's value untouched.
    QString edited = request.value;
    if (!TInputForm::ExecInputQuery(request.caption, request.prompt, edited,
                                    request.formToCenterOn))
        return false;
    value = edited;
    return true;
}

TFileDialogResult TQtDialogProvider::FileDialog(const TFileDialogRequest &request)
{
    // The request may name a control inside a window; the dialog is parented to its top-level
    // window, or to nothing.
    QWidget *parent = request.parent ? request.parent->window() : nullptr;
    TEncodingFileDialog dialog(request, parent);
    dialog.exec();
    return dialog.Result();
}

int TQtDialogProvider::ExecModal(QDialog &dialog)
{
    return dialog.exec();
}
