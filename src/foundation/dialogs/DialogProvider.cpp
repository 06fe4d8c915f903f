#include "foundation/dialogs/DialogProvider.h"

#include "foundation/dialogs/QtDialogProvider.h"

#include <QDialog>

static IDialogProvider *installedProvider = nullptr;

IDialogProvider &GetDialogProvider()
{
    if (installedProvider)
        return *installedProvider;
    static TQtDialogProvider realDialogs;
    return realDialogs;
}

IDialogProvider *SetDialogProvider(IDialogProvider *provider)
{
    IDialogProvider *previous = installedProvider;
    installedProvider = provider;
    return previous;
}

int ExecDialog(QDialog &dialog)
{
    return GetDialogProvider().ExecModal(dialog);
}
