/*
 * Turns an escaped exception into one error box: Install registers a handler that passes it to
 * Handle, which asks the connection manager first and lets the answer choose the wording of
 * MessageText.
 */
#include "ShellExceptionHandler.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "platform/ApplicationExceptions.h"
#include "platform/Exception.h"

namespace ShellExceptionHandler {

QString MessageText(const std::exception &e, bool reconnected)
{
    // An Exception brings its message as a QString; the what() of other types is read as UTF-8.
    const auto *own = dynamic_cast<const Exception *>(&e);
    QString text = own ? own->Message() : QString::fromUtf8(e.what());
    if (text.isEmpty())
        text = QStringLiteral("Unknown error");
    if (reconnected)
        text = QStringLiteral("The connection to the database was lost and has been "
                              "re-established, but the command did not complete:\r\n") +
               text;
    return text;
}

void Handle(const std::exception &e, const std::function<bool(const std::exception &)> &offer)
{
    // Runs before the box because its result decides the text; an empty offer counts as not
    // reconnected.
    const bool reconnected = offer && offer(e);
    ShowMessageDialog(MessageText(e, reconnected), mtError, {mbOK});
}

void Install()
{
    SetApplicationExceptionHandler([](const std::exception &e) {
        Handle(e, [](const std::exception &lost) { return ConnManager().HandleException(lost); });
    });
}

} // namespace ShellExceptionHandler
