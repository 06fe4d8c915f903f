/*
 * Gathers pending settings warnings into one message box, either when asked or when a listener
 * reports a new one. ShowPending takes whatever is waiting when it runs, so a later posted call
 * that finds nothing shows no box.
 */
#include "RegistryWarningsNotice.h"

#include "foundation/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>

namespace RegistryWarningsNotice {

QString Text(const QStringList &warnings)
{
    if (warnings.isEmpty())
        return {};
    return QStringLiteral("There was a problem with the settings files:\r\n\r\n") +
           warnings.join(QStringLiteral("\r\n\r\n"));
}

bool ShowPending()
{
    const QString text = Text(TakeRegistryWarnings());
    if (text.isEmpty())
        return false;
    ShowMessageDialog(text, mtWarning, {mbOK});
    return true;
}

void ShowNotSaved(const QStringList &reasons)
{
    // Warnings told before, or still on their way to a box, are not this failure's.
    TakeRegistryWarnings();
    QString text = QStringLiteral("The settings of this session were not saved.");
    if (!reasons.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reasons.join(QStringLiteral("\r\n\r\n"));
    ShowMessageDialog(text, mtWarning, {mbOK});
}

void ShowLaterOnes()
{
    SetRegistryWarningListener([] {
        // The box is not opened inside the listener, which may run in the middle of a settings
        // write. The queued call runs on the application object's thread; without that object
        // nothing is posted.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { ShowPending(); }, Qt::QueuedConnection);
    });
}

void Stop()
{
    SetRegistryWarningListener({});
}

} // namespace RegistryWarningsNotice
