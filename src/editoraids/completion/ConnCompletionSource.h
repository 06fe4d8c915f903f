#pragma once

#include "CompletionSource.h"

#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

class TZConnManager;
class TAliasMngr;
struct TTaskResultMetaData;

// The completion lists of the process's connection: schema and table lists from the
// connection manager's caches, the rest kept here until the next login; whatever is missing
// is read by the query worker (the session the user's scripts run in, so uncommitted tables
// show), never on the main thread. Columns are read again for each request.
class TConnCompletionSource : public QObject, public ICompletionSource
{
    Q_OBJECT
public:
    TConnCompletionSource(TZConnManager &Conn, TAliasMngr &Aliases, QObject *parent = nullptr);

    bool Connected() const override;
    int LoginCounter() const override;
    QString CurrentCatalog() const override;
    QString CurrentSchema() const override;
    TCaseChange CaseChange() const override;
    QString IdentQuote(const QString &Name, TCaseChange ACase) const override;
    QStringList IdentQuoteAll(const QStringList &Names, TCaseChange ACase) const override;
    bool KeywordsUpperCase() const override;
    TIdentCaseRules NameRules() const override;
    bool CachedCatalogs(QStringList &Names) const override;
    bool CachedSchemas(QStringList &Names) const override;
    bool CachedTables(const QString &Schema, QStringList &Names) const override;
    bool CachedColumns(const QString &Catalog, const QString &Schema, const QString &Table,
                       QStringList &Names) const override;
    bool CachedProcedures(const QString &Catalog, const QString &Schema,
                          QStringList &Names) const override;
    void Request(TPopupListType List, const QString &Catalog, const QString &Schema,
                 const QString &Table, std::function<void()> Done) override;
    QString ObjectFromAlias(const QString &Alias) const override;
    void AddTempAlias(const QString &Alias, const QString &Object) override;

    // Requests sent to the worker and not answered yet (for tests).
    int PendingRequests() const { return int(FWaiting.size()); }

private:
    void Arrived(const QString &Key, TPopupListType List, const QString &Catalog,
                 const QString &Schema, const QString &Table, TTaskResultMetaData &Result);
    void DropStale() const;

    TZConnManager &Conn;
    TAliasMngr &Aliases;
    // Lists kept here, for the login they were read in.
    mutable int FLogin = -1;
    mutable std::optional<QStringList> FCatalogs;
    mutable QHash<QString, QStringList> FProcedures;
    mutable QHash<QString, QStringList> FColumns;
    // Callers waiting for a list, by request key (one worker request per key).
    QHash<QString, std::vector<std::function<void()>>> FWaiting;
};
