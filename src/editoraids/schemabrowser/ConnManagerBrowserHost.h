/*
 * Lets the schema browser work against an interface while the program supplies a live connection.
 * The class holds a reference to the connection manager and no other state, and its methods pass
 * straight through to that manager or the alias manager.
 */
#pragma once

#include "SchemaBrowserHost.h"

class TZConnManager;

// The schema browser's host in the program: the connection manager and the process-wide
// alias manager.
class TConnManagerBrowserHost : public ISchemaBrowserHost
{
public:
    explicit TConnManagerBrowserHost(TZConnManager &Conn) : FConn(Conn) {}

    bool Connected() const override;
    QString Catalog() const override;
    QString Schema() const override;
    QString Protocol() const override;
    QStringList SchemaList() override;
    TIdentCaseRules CaseRules() const override;
    TCaseChange CaseChange() const override;
    void RefreshCurrentSchema() override;
    void QueueMetaData(TKvMetaType Kind, const QString &Catalog, const QString &Schema,
                       const QString &Name, TMetaDataDoneMethod Done, TCancelEvent Cancel) override;
    QString AliasFromObject(const QString &Schema, const QString &Name) const override;
    void AddAlias(const QString &Alias, const QString &Object) override;

private:
    // Not owned; the connection manager must outlive this host.
    TZConnManager &FConn;
};
