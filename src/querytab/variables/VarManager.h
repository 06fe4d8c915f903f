#pragma once

#include "BindObj.h"
#include "BindParams.h"
#include "CacheObj.h"
#include "ColSettingsObj.h"
#include "ColVarObj.h"
#include "VarDataSet.h"
#include "VarObj.h"

#include "foundation/sqllex/SqlLiteralRules.h"
#include "platform/Exception.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Raised by substitution and DEFINE.
TAVRIMOOR_EXCEPTION(EVarParseError, Exception);

// All the variable state of one query tab: the substitution variables of the statement about
// to run, the defined variables, the remembered answers, the bind variables and the COLUMN
// settings. One per tab, shared with its grid manager; main thread only.
class TVarManager
{
public:
    struct CaseInsensitiveLess
    {
        bool operator()(const QString &A, const QString &B) const
        {
            return A.compare(B, Qt::CaseInsensitive) < 0;
        }
    };
    template <class T> using TOwnedItems = std::vector<std::pair<QString, std::unique_ptr<T>>>;

    TVarManager();
    ~TVarManager();
    TVarManager(const TVarManager &) = delete;
    TVarManager &operator=(const TVarManager &) = delete;

    // COLUMN settings by column name as first given (sorted, case-insensitive).
    std::map<QString, std::unique_ptr<TColSettingsObj>, CaseInsensitiveLess> ColumnSettingsList;
    bool SQLPlusMode = false;
    // One item per recorded occurrence in the current statement; keys upper-cased.
    TOwnedItems<TVarObj> VarList;
    // Defined variables by upper-cased name (sorted).
    std::map<QString, std::unique_ptr<TCacheObj>> VarCacheList;
    // name=value: the last answer given for each prompted name.
    QStringList VarCachePromptList;
    TOwnedItems<TColVarObj> ColVarList;
    TOwnedItems<TBindObj> BindVarList;
    QString BeforeText;
    QString AfterText;
    bool NeedsVars = false;

    // ---- substitution and defined variables
    // The literal rules the substitution scan reads statements by: the ones set, else the
    // logged-in server's (the same rules the script parser splits by).
    TSqlLiteralRules LiteralRules() const;
    void SetLiteralRules(const TSqlLiteralRules &Rules) { FLiteralRules = Rules; }
    void Clear();
    void ClearCache();
    void MakeVarsFromScript(const QString &aScript);
    bool AddScriptVar(const QString &aVarName, bool aDouble, int aPos);
    void RemoveScriptVar(const QString &aVarName);
    void MakeAfterText();
    // BeforeText with the answers and defined values put in, hidden values masked: what may be
    // shown or echoed of the statement. AfterText is not changed.
    QString MaskedAfterText() const;
    // Text with every value ever entered hidden replaced by the mask: for log lines, echoes,
    // PRINT and title lines and error texts that may quote a value (a database error naming
    // the value it rejected).
    QString MaskHiddenValues(const QString &Text) const;
    // A hidden definition (a hidden prompt's answer) is never shown in clear; defining the
    // name again without Hidden makes it an ordinary variable (its old value stays masked).
    bool AddCacheVar(const QString &aVarName, const QString &aVarValue, bool Hidden = false);
    TCacheObj *GetCacheVar(const QString &aVarName) const;
    // A variable defined from a hidden value (DEFINE y = "&pw", DEFINE y = :b) is hidden too.
    void Define(const QString &aStatement, bool Hidden = false);
    void Undefine(const QString &aStatement);
    void ArgsDefine(const QString &scriptline);
    void ArgsUndefine();

    // ---- bind variables
    int AddBindVar(const QString &aVarName, const QString &aVarType, TParamType aVarParamType);
    void SetBindVarValue(const QString &aVarName, const QString &aVarValue,
                         TParamType aVarParamType);
    QString GetBindVarValue(const QString &aVarName) const;
    QString GetBindVarType(const QString &aVarName) const;
    TBindObj *GetBindVarObjectByName(const QString &aVarName) const;
    TBindObj *GetBindVarObjectByIndex(int index) const;
    bool DeleteBindVar(const QString &aVarName);
    void ClearAllBindVars();
    IVarDataSet *GetBindVarDataSet(const QString &aVarName) const;
    // Takes ownership of the data set.
    void SetBindVarDataSet(const QString &aVarName, std::unique_ptr<IVarDataSet> aDataSet);
    bool IsDataSetInBindList(const IVarDataSet *aDataSet) const;
    void ProcessParamsPreRun(IBindParams &AParams, const QString &ANullText,
                             const IBindSProcCall *SProcInfo = nullptr) const;
    void ProcessParamsPostRun(IBindParams &AParams, const IBindSProcCall *SProcInfo);
    // The name of the first parameter no bind variable was declared for, or empty.
    QString UndeclaredBindName(IBindParams &AParams) const;
    // Trimmed (U+0000 to U+0020) and without leading colons.
    static QString NormalizeBindName(const QString &aVarName);

    // ---- column settings
    void AddColumnSetting(const QString &ColName, TColSettingType Setting, const QString &Value);
    void ClearColumnSetting(const QString &ColName, TColSettingType Setting);
    void ClearColumnSettings(const QString &ColName);
    void ClearAllColumnSettings();
    TColSettingsObj *GetColumnSettings(const QString &ColName) const;
    bool AddScriptColVar(const QString &aColVarName, const QString &aPromptVarName);
    void FillPrompVarsFromColumns(IVarDataSet *Query);
    static QString ConvertNumberMask(const QString &Format);

    // Names upper-cased with ASCII rules only.
    static QString UpperName(const QString &Name);

private:
    std::optional<TSqlLiteralRules> FLiteralRules;
    // Every value entered hidden, for the tab's life: after UNDEFINE or a new definition of
    // its variable, bind variables and variables defined from it may still hold it.
    QStringList FSecretValues;

    int BindVarIndex(const QString &aVarName) const;
    QString BuildAfterText(bool Masked) const;
    bool HoldsSecret(const QString &Value) const;
};
