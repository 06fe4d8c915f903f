#pragma once

#include "PopupListType.h"

#include "connections/connmanager/IdentRules.h"

#include "shared/tasks/TaskEnums.h"

#include <QStringList>

#include <functional>

// Where the completion pop-up gets its lists. Readers answer from memory only and return false
// when a list has not been read yet; Request has the query worker read it and calls Done on
// the main thread once it is in memory (not when reading failed).
class ICompletionSource
{
public:
    virtual ~ICompletionSource() = default;

    virtual bool Connected() const = 0;
    virtual int LoginCounter() const = 0;
    virtual QString CurrentCatalog() const = 0;
    virtual QString CurrentSchema() const = 0;
    virtual TCaseChange CaseChange() const = 0;
    // A name as the editor needs it: quoted where the server needs quotes, else in ACase.
    virtual QString IdentQuote(const QString &Name, TCaseChange ACase) const = 0;
    // The same for a whole list (a source may read its rules once).
    virtual QStringList IdentQuoteAll(const QStringList &Names, TCaseChange ACase) const
    {
        QStringList out;
        out.reserve(Names.size());
        for (const QString &name : Names)
            out << IdentQuote(name, ACase);
        return out;
    }
    virtual bool KeywordsUpperCase() const = 0;
    // How the server reads the names typed: its quote and how it folds unquoted names.
    virtual TIdentCaseRules NameRules() const { return {}; }

    virtual bool CachedCatalogs(QStringList &Names) const = 0;
    virtual bool CachedSchemas(QStringList &Names) const = 0;
    // Raw names of the tables and views of a schema.
    virtual bool CachedTables(const QString &Schema, QStringList &Names) const = 0;
    // Raw column names in the server's order; fetched per request.
    virtual bool CachedColumns(const QString &Catalog, const QString &Schema, const QString &Table,
                               QStringList &Names) const = 0;
    virtual bool CachedProcedures(const QString &Catalog, const QString &Schema,
                                  QStringList &Names) const = 0;
    virtual void Request(TPopupListType List, const QString &Catalog, const QString &Schema,
                         const QString &Table, std::function<void()> Done) = 0;

    // Aliases: the object (possibly "schema.table") a word stands for, empty when none.
    virtual QString ObjectFromAlias(const QString &Alias) const = 0;
    virtual void AddTempAlias(const QString &Alias, const QString &Object) = 0;
};
