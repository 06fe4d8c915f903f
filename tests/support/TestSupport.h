#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QWidget;

namespace TestSupport {

// A test that needs a second process registers a named entry point; the suite's own
// executable is started again with "--tavrimoor-child=<name>" and runs only that entry.
using ChildMain = std::function<int(const QStringList &args)>;
bool registerChild(const QString &name, ChildMain main);
int runChild(const QString &name, const QStringList &args);

// Path of the running test executable, for starting a child.
QString executablePath();

// What a child run offscreen on a single 640x480 screen wrote (standard output, then standard
// error); its exit code in ExitCode, -1 when it did not end within TimeoutMs.
QString runChildOnSmallScreen(const QString &name, int &ExitCode, int TimeoutMs = 60000);

// Connection text of a test server from the environment ("TAVRIMOOR_TEST_PG" and so on);
// empty when the server was not given.
QString serverText(const char *variable);

// Runs `act` on the application's modal window once it is up (polling every few
// milliseconds, so no fixed delay is assumed); for driving real dialogs from a test.
void WhenModalOpens(std::function<void(QWidget *)> act);

// The process's C locale (every category, LC_NUMERIC included) switched to a named one, such
// as the comma-decimal "de_DE.UTF-8", for the scope of a test, and back at the end. Active()
// is false when the system has no such locale (the test should skip and say so).
class ScopedCLocale
{
public:
    explicit ScopedCLocale(const char *name);
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale &) = delete;
    ScopedCLocale &operator=(const ScopedCLocale &) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

// True in the AddressSanitizer build, whose allocator answers the C library's heap
// statistics with zeros.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif
#else
inline constexpr bool addressSanitizer = false;
#endif

} // namespace TestSupport

// Registers a child entry point at static-initialisation time.
#define TAVRIMOOR_TEST_CHILD(name, fn)                                                        \
    static const bool tavrimoorChildRegistered_##fn = TestSupport::registerChild(name, fn)
