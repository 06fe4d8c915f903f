/*
 * Maps protocol names to drivers in two steps: the constructor files a factory for each built-in
 * protocol, and Driver runs that factory when the protocol is first asked for, keeping the result
 * for later calls. Both maps use the lower-cased name as key and are reached under one mutex.
 */
#include "DbDriverRegistry.h"

#include "DbError.h"
#include "DbUnavailableDriver.h"
#include "firebird/FbDriver.h"
#include "mysql/MysqlDriver.h"
#include "odbc/OdbcDriver.h"
#include "pg/PgDriver.h"

TDbDriverRegistry &TDbDriverRegistry::Instance()
{
    static TDbDriverRegistry registry;
    return registry;
}

TDbDriverRegistry::TDbDriverRegistry()
{
    // The built-in drivers. A driver for another protocol adds its line here.
    Register(QStringLiteral("postgresql"), [] { return std::make_unique<TPgDriver>(); });
    Register(QStringLiteral("odbc_w"), [] { return std::make_unique<TOdbcDriver>(); });
    Register(QStringLiteral("mysql"), [] { return std::make_unique<TMysqlDriver>(); });
    Register(QStringLiteral("firebird"), [] { return std::make_unique<TFbDriver>(); });
    // The factory captures both strings by value because it runs after this constructor has
    // returned.
    const auto unavailable = [this](const char *protocol, const char *library) {
        const QString p = QString::fromLatin1(protocol), l = QString::fromLatin1(library);
        Register(p, [p, l] { return std::make_unique<TDbUnavailableDriver>(p, l); });
    };
    unavailable("oracle", "libclntsh.so");
    unavailable("OleDB", "oledb32.dll");
}

void TDbDriverRegistry::Register(const QString &protocol, TDbDriverFactory factory)
{
    QMutexLocker lock(&m_mutex);
    m_factories.insert(protocol.toLower(), std::move(factory));
    // Dropping the made driver lets the next Driver call use the new factory; references handed
    // out earlier end here.
    m_drivers.remove(protocol.toLower());
}

IDbDriver &TDbDriverRegistry::Driver(const QString &protocol)
{
    QMutexLocker lock(&m_mutex);
    const QString key = protocol.toLower();
    auto made = m_drivers.find(key);
    if (made != m_drivers.end())
        return **made;
    auto f = m_factories.find(key);
    if (f == m_factories.end())
        throw EDbDriverLoadError(
            QStringLiteral("Unknown database protocol \"%1\": no driver is available for it.")
                .arg(protocol));
    // Runs with the non-recursive mutex held, so a factory must not call the registry.
    std::shared_ptr<IDbDriver> driver = (*f)();
    m_drivers.insert(key, driver);
    return *driver;
}

QStringList TDbDriverRegistry::Protocols() const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.keys();
}
