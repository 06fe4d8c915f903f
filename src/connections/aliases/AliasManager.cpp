#include "AliasManager.h"

#include "AliasListForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"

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
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(FRegPath, false) || !reg.ValueExists(AOldKey))
        return;
    const QString text = reg.ReadString(AOldKey);
    reg.WriteString(ANewKey, text);
    reg.DeleteValue(AOldKey);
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
