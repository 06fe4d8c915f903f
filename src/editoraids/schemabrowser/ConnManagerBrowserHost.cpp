/*
 * Forwards the schema browser's requests to the connection manager and its alias calls to the
 * process-wide alias manager. It caches nothing, so each call gives the state at that moment.
 */
#include "ConnManagerBrowserHost.h"

#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"

bool TConnManagerBrowserHost::Connected() const
{
    return FConn.Connected();
}

QString TConnManagerBrowserHost::Catalog() const
{
    return FConn.Catalog();
}

QString TConnManagerBrowserHost::Schema() const
{
    return FConn.Schema();
}

QString TConnManagerBrowserHost::Protocol() const
{
    // Upper case is part of the contract: the schema browser compares the result with "MYSQL"
    // exactly.
    return FConn.GetProtocol().toUpper();
}

QStringList TConnManagerBrowserHost::SchemaList()
{
    QStringList list;
    FConn.GetSchemaList(list);
    return list;
}

TIdentCaseRules TConnManagerBrowserHost::CaseRules() const
{
    return FConn.CaseRules();
}

TCaseChange TConnManagerBrowserHost::CaseChange() const
{
    return FConn.CaseChange();
}

void TConnManagerBrowserHost::RefreshCurrentSchema()
{
    FConn.RefreshCurrentSchema();
}

void TConnManagerBrowserHost::QueueMetaData(TKvMetaType Kind, const QString &Catalog,
                                            const QString &Schema, const QString &Name,
                                            TMetaDataDoneMethod Done, TCancelEvent Cancel)
{
    // The callback and the cancel event are moved on, so this object keeps no hold on a queued
    // request.
    FConn.QueueMetaData(Kind, Catalog, Schema, Name, std::move(Done), std::move(Cancel));
}

QString TConnManagerBrowserHost::AliasFromObject(const QString &Schema, const QString &Name) const
{
    return GetAliasManager().GetAliasFromObject(Schema, Name);
}

void TConnManagerBrowserHost::AddAlias(const QString &Alias, const QString &Object)
{
    GetAliasManager().AddAlias(Alias, Object);
}
