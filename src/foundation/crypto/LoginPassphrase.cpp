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
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Special")) &&
            reg.GetDataType(QStringLiteral("LoginPassphrase")) == rdString) {
            const QString value = reg.ReadString(QStringLiteral("LoginPassphrase"));
            if (!value.isEmpty())
                return value;
        }
    } catch (const std::exception &) {
        // An unreadable machine setting leaves the built-in passphrase.
    }
    return DefaultLoginPassphrase();
}
