#include "AliasManager.h"

#include "AliasListForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBatch.h"

#include <QStringList>

TAliasMngr::TAliasMngr()
{
    FTempAliasList.UpperCaseKeys = false;
    FTempAliasList.UpperCaseValuesWOraCheck = false;
}

void TAliasMngr::Setup(const QString &ARegKey, const QString &AConnKey)
{
    FRegPath = ARegKey + QStringLiteral("\\Aliaslists");
    FConnKey = AConnKey;
    FPairList.Load(FRegPath, FConnKey, TKVStorageOption::stsoSynched, TKVRegKeyOption::strkSingle);
    if (ARegKey.isEmpty())
        return;
    FTempAliasList.StorageOption = TStringTableStorageOption::stsoNone;
    FTempAliasList.RegPath = ARegKey + QStringLiteral("\\TempAliaslists");
    FTempAliasList.RegValueName = AConnKey;
    FTempAliasList.Clear();
}

void TAliasMngr::ChangeConnKey(const QString &AOldKey, const QString &ANewKey)
{
    if (AOldKey.isEmpty() || ANewKey.isEmpty() || AOldKey == ANewKey)
        return;
    // Before the first login the manager is bound to no login; the aliases are stored under
    // the program key all the same.
    const QString path = FRegPath.isEmpty() && !GetAppManager().RegKey().isEmpty()
                             ? GetAppManager().GetRegPath(QStringLiteral("Aliaslists"))
                             : FRegPath;
    TRegistry reg(HKEY_CURRENT_USER);
    QString text;
    if (path.isEmpty() || !reg.OpenKey(path, false) || !reg.ReadText(AOldKey, text))
        return;
    try {
        // One rewrite: the aliases stand under one of the two names, never both or neither.
        // Deleted first, so that a change of letter case alone renames the value too.
        TRegistryBatch batch(HKEY_CURRENT_USER);
        reg.DeleteValue(AOldKey);
        reg.WriteString(ANewKey, text);
        batch.Commit();
    } catch (const ERegistryException &) {
        return; // the registry warnings say why; the aliases stay under the old name
    }
    // The login in use keeps its aliases under its new name from now on.
    if (!FRegPath.isEmpty() && FConnKey.compare(AOldKey, Qt::CaseInsensitive) == 0) {
        FConnKey = ANewKey;
        FPairList.Load(FRegPath, FConnKey, TKVStorageOption::stsoSynched,
                       TKVRegKeyOption::strkSingle);
    }
}

void TAliasMngr::ShowAliasEditor(QWidget *Parent)
{
    TAliasListForm form(Parent ? Parent : ApplicationMainForm());
    form.PairList = &FPairList;
    form.SetInterface();
    ExecDialog(form);
}

QString TAliasMngr::GetAliasFromObject(const QString &ASchema, const QString &AName) const
{
    QStringList parts;
    for (const QString &p : {ASchema, AName})
        if (!p.isEmpty())
            parts << p;
    QString alias = FPairList.GetKeyFromVal(parts.join(QLatin1Char('.')));
    if (alias.isEmpty() && !ASchema.isEmpty())
        alias = FPairList.GetKeyFromVal(AName);
    return alias;
}

QString TAliasMngr::GetObjectFromAlias(const QString &AAlias) const
{
    const QString temp = FTempAliasList.GetValue(AAlias);
    return temp.isEmpty() ? FPairList.GetValFromKey(AAlias) : temp;
}

void TAliasMngr::AddAlias(const QString &AAlias, const QString &AName)
{
    FPairList.AddPair(AAlias, AName);
}

void TAliasMngr::AddTempAlias(const QString &AAlias, const QString &AName)
{
    FTempAliasList.SetValue(AAlias, AName);
}

TAliasMngr &GetAliasManager()
{
    static TAliasMngr manager;
    return manager;
}
