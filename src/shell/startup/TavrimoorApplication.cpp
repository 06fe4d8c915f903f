#include "TavrimoorApplication.h"

#include "platform/ApplicationExceptions.h"

TTavrimoorApplication::TTavrimoorApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavrimoor"));
    setOrganizationName(QStringLiteral("Korvane"));
}

bool TTavrimoorApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    GuardedCall([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
