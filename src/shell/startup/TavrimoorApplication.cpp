/*
 * Sets up the application object and runs event delivery inside an exception guard.
 */
#include "TavrimoorApplication.h"

#include "platform/ApplicationExceptions.h"
#include "platform/NumericLocale.h"

TTavrimoorApplication::TTavrimoorApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Follows the base constructor, which on Unix takes the locale from the environment.
    UseCNumericLocale();
    setApplicationName(QStringLiteral("Tavrimoor"));
    setOrganizationName(QStringLiteral("Korvane"));
}

bool TTavrimoorApplication::notify(QObject *receiver, QEvent *event)
{
    // Stays false when delivery throws.
    bool handled = false;
    GuardedCall([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
