/*
 * Keeps one process-wide provider pointer through which modal windows are run, and stores hints
 * for unattended runs as dynamic properties on the dialog itself, so they travel with it to
 * whichever provider runs it.
 */
#include "foundation/dialogs/DialogProvider.h"

#include "foundation/dialogs/QtDialogProvider.h"

#include <QDialog>
#include <QVariant>

static IDialogProvider *installedProvider = nullptr;

IDialogProvider &GetDialogProvider()
{
    if (installedProvider)
        return *installedProvider;
    // Built on first use, so it does not exist while an installed provider has answered
    // everything.
    static TQtDialogProvider realDialogs;
    return realDialogs;
}

IDialogProvider *SetDialogProvider(IDialogProvider *provider)
{
    // May be nullptr, meaning the real dialogs; handing that back to this function restores them.
    IDialogProvider *previous = installedProvider;
    installedProvider = provider;
    return previous;
}

int ExecDialog(QDialog &dialog)
{
    return GetDialogProvider().ExecModal(dialog);
}

static const char *const kUnattendedResult = "tavrimoorUnattendedResult";

void SetUnattendedResult(QDialog &dialog, int result)
{
    dialog.setProperty(kUnattendedResult, result);
}

std::optional<int> UnattendedResultOf(const QDialog &dialog)
{
    const QVariant result = dialog.property(kUnattendedResult);
    // An invalid variant means no mark was set, which keeps an unmarked window apart from one
    // marked with result 0.
    if (!result.isValid())
        return std::nullopt;
    return result.toInt();
}

static const char *const kUnattendedReason = "tavrimoorUnattendedReason";

void SetUnattendedReason(QDialog &dialog, const QString &reason)
{
    dialog.setProperty(kUnattendedReason, reason);
}

QString UnattendedReasonOf(const QDialog &dialog)
{
    return dialog.property(kUnattendedReason).toString();
}
