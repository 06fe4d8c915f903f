/*
 * Reads the machine-wide passphrase from the registry on each call, so a changed setting applies
 * without a restart, and otherwise returns the built-in one.
 */
#include "LoginPassphrase.h"

#include "platform/registry/Registry.h"

QString DefaultLoginPassphrase()
{
    return QStringLiteral("Q7MAPLE4TRUNK");
}

QString LoginPassphrase()
{
    try {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        QString value;
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Special")) &&
            reg.ReadText(QStringLiteral("LoginPassphrase"), value)) {
            // An empty value counts as unset, so it falls through to the default.
            if (!value.isEmpty())
                return value;
        }
    } catch (const std::exception &) {
        // An unreadable machine setting leaves the built-in passphrase.
    }
    return DefaultLoginPassphrase();
}
