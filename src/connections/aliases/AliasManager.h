#pragma once

#include "foundation/lists/KVPairList.h"
#include "foundation/lists/KVStringTable.h"

#include <QString>

class QWidget;

// Table aliases of the saved login in use: the stored ones (one pair list per saved login,
// written at every change) and the temporary ones of this run (never stored). Before the
// first Setup it is bound to nothing: look-ups find nothing and changes stay in memory.
class TAliasMngr
{
public:
    TAliasMngr();

    // Binds the manager to a saved login: its stored aliases are loaded and the temporary
    // set is emptied.
    void Setup(const QString &ARegKey, const QString &AConnKey);
    // Renames the registry value that holds a login's stored aliases (also before any Setup),
    // in one rewrite of the settings file; the login in use follows its new name.
    void ChangeConnKey(const QString &AOldKey, const QString &ANewKey);
    // The alias list dialog over the stored aliases, modal over Parent.
    void ShowAliasEditor(QWidget *Parent = nullptr);

    // The stored alias of "ASchema.AName", else of AName alone; empty when none.
    QString GetAliasFromObject(const QString &ASchema, const QString &AName) const;
    // The temporary alias's table first, then the stored one's; empty when neither.
    QString GetObjectFromAlias(const QString &AAlias) const;
    // One alias per table: a pair holding the same table goes first; an empty alias only
    // removes.
    void AddAlias(const QString &AAlias, const QString &AName);
    // An empty table name removes the temporary alias.
    void AddTempAlias(const QString &AAlias, const QString &AName);

    TKVPairList &PairList() { return FPairList; }
    QString RegPath() const { return FRegPath; }
    QString ConnKey() const { return FConnKey; }

private:
    QString FRegPath;
    QString FConnKey;
    TKVPairList FPairList;
    TKVStringTable FTempAliasList;
};

// The process-wide manager, made at first use.
TAliasMngr &GetAliasManager();
