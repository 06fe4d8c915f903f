#pragma once

#include "DbDriver.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

// Protocol name (ASCII case ignored) -> driver. The built-in drivers are registered on first
// use; a protocol without a working driver on this platform answers with EDbDriverLoadError.
class TDbDriverRegistry
{
public:
    static TDbDriverRegistry &Instance();

    // Adds or replaces the factory of a protocol.
    void Register(const QString &protocol, TDbDriverFactory factory);
    // The driver of a protocol, made once; throws EDbDriverLoadError for an unknown protocol
    // or one whose client library is not available on this platform.
    IDbDriver &Driver(const QString &protocol);
    QStringList Protocols() const;

private:
    TDbDriverRegistry();
    mutable QMutex m_mutex;
    QMap<QString, TDbDriverFactory> m_factories;         // key: lower-cased protocol
    QMap<QString, std::shared_ptr<IDbDriver>> m_drivers; // made drivers
};
