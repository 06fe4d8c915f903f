/*
 * Routes an exception to the installed handler or, with none, to the log.
 */
#include "platform/ApplicationExceptions.h"
#include "platform/ProgramLog.h"

#include "platform/Exception.h"

#include <QtGlobal>

namespace {

ApplicationExceptionHandler &installedHandler()
{
    // Built on first use, so a handler can be installed even while other files' statics are
    // initialized.
    static ApplicationExceptionHandler handler;
    return handler;
}

} // namespace

ApplicationExceptionHandler SetApplicationExceptionHandler(ApplicationExceptionHandler handler)
{
    ApplicationExceptionHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void ApplicationHandleException(const std::exception &e) noexcept
{
    // The function is noexcept, so an exception leaving the handler would end the program; a
    // warning is logged instead.
    try {
        const ApplicationExceptionHandler &handler = installedHandler();
        if (handler) {
            handler(e);
            return;
        }
        if (auto own = dynamic_cast<const Exception *>(&e))
            qCWarning(lcProgram, "%s", qUtf8Printable(own->Message()));
        else
            qCWarning(lcProgram, "%s", e.what());
    } catch (...) {
        qCWarning(lcProgram, "Exception handler failed");
    }
}
