#pragma once

#include "connections/connmanager/IdentRules.h"
#include "platform/sync/ManualResetEvent.h"
#include "shared/tasks/TaskDoneCallback.h"

#include <QString>
#include <QStringList>

// What the schema browser needs of the connection and the alias manager. The program uses
// TConnManagerBrowserHost; tests give a fake worker. Main thread only.
class ISchemaBrowserHost
{
public:
    virtual ~ISchemaBrowserHost() = default;

    virtual bool Connected() const = 0;
    virtual QString Catalog() const = 0;
    virtual QString Schema() const = 0;
    virtual QString Protocol() const = 0; // upper case, as "POSTGRESQL" or "MYSQL"
    virtual QStringList SchemaList() = 0;
    // A copy of the identifier rules, safe to hand to another thread.
    virtual TIdentCaseRules CaseRules() const = 0;
    virtual TCaseChange CaseChange() const = 0;
    virtual void RefreshCurrentSchema() = 0;
    // Queued to the query worker; the completion runs later on the main thread.
    virtual void QueueMetaData(TKvMetaType Kind, const QString &Catalog, const QString &Schema,
                               const QString &Name, TMetaDataDoneMethod Done,
                               TCancelEvent Cancel) = 0;

    // Aliases of the saved login in use.
    virtual QString AliasFromObject(const QString &Schema, const QString &Name) const = 0;
    virtual void AddAlias(const QString &Alias, const QString &Object) = 0;
};
