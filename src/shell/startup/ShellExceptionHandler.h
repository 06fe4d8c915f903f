#pragma once

#include <QString>

#include <exception>
#include <functional>

// The application's exception handler: every exception that escapes an event handler ends
// here (TTavrimoorApplication::notify, GuardedCall). It is first offered to the connection
// manager, which reconnects after a lost connection; the failed command is then still shown
// with its error, never swallowed.
namespace ShellExceptionHandler {

// The text of the error box. reconnected: the connection manager re-established a lost
// connection, so the command that failed may be run again.
QString MessageText(const std::exception &e, bool reconnected);

// Offers e to `offer` (true: a lost connection was re-established) and shows the error box
// through the dialog provider.
void Handle(const std::exception &e, const std::function<bool(const std::exception &)> &offer);

// Installs Handle with ConnManager().HandleException as the application's exception handler.
void Install();

} // namespace ShellExceptionHandler
