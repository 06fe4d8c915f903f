#pragma once

#include <exception>
#include <functional>
#include <stdexcept>

// Process-wide route for exceptions caught at the edge of an event handler. Input, paint and
// timer handlers never let an exception reach the event loop; they hand it here instead. The
// shell installs its own handler (the application's exception dialog); until then the
// exception is written to the log.
using ApplicationExceptionHandler = std::function<void(const std::exception &)>;

// Installs the handler and returns the previous one (an empty handler restores the default).
ApplicationExceptionHandler SetApplicationExceptionHandler(ApplicationExceptionHandler handler);

// Hands an exception to the installed handler; never throws.
void ApplicationHandleException(const std::exception &e) noexcept;

// Runs fn and hands whatever it throws to ApplicationHandleException.
template <class F> void GuardedCall(F &&fn) noexcept
{
    try {
        fn();
    } catch (const std::exception &e) {
        ApplicationHandleException(e);
    } catch (...) {
        ApplicationHandleException(std::runtime_error("Unknown exception"));
    }
}
