#include "platform/ApplicationExceptions.h"

#include "platform/Exception.h"

#include <QtGlobal>

namespace {

ApplicationExceptionHandler &installedHandler()
{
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
    try {
        const ApplicationExceptionHandler &handler = installedHandler();
        if (handler) {
            handler(e);
            return;
        }
        if (auto own = dynamic_cast<const Exception *>(&e))
            qWarning("%s", qUtf8Printable(own->Message()));
        else
            qWarning("%s", e.what());
    } catch (...) {
        qWarning("Exception handler failed");
    }
}
