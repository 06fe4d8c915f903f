/*
 * Turns statement parameters into editor rows and back. Fill takes direction, type and value from
 * the variable of the same name where one exists, and Apply writes the edited rows to both the
 * parameters and the variables. Rows keep the parameter name as written, while variables are
 * looked up and declared without its quotes.
 */
#include "BindEditorRows.h"

#include "querytab/variables/BindObj.h"
#include "querytab/variables/BindParams.h"
#include "querytab/variables/VarManager.h"

namespace {

// The parameter's name with one enclosing pair of double quotes removed.
QString Unquoted(const QString &Name)
{
    // The size test keeps a lone quote character, which both starts and ends with a quote, from
    // being cut to nothing.
    if (Name.size() >= 2 && Name.startsWith(u'"') && Name.endsWith(u'"'))
        return Name.mid(1, Name.size() - 2);
    return Name;
}

} // namespace

void TBindEditorRows::Fill(IBindParams &Params, const TVarManager &Vars)
{
    for (int i = 0; i < Params.Count(); ++i) {
        IBindParam &p = Params.Param(i);
        const TBindObj *bind = Vars.GetBindVarObjectByName(Unquoted(p.Name()));
        if (!bind) {
            Rows.AddRow({p.Name(), QStringLiteral("In"), QStringLiteral("String"), p.AsString()});
            continue;
        }
        // Output and result variables get no row, so Apply leaves their parameters untouched.
        if (bind->FParamType == ptOutput || bind->FParamType == ptResult)
            continue;
        Rows.AddRow({p.Name(), bind->ParamTypeAsString(), bind->FType, bind->FValue});
    }
}

void TBindEditorRows::Apply(IBindParams &Params, TVarManager &Vars) const
{
    for (int r = 0; r < Rows.RowCount(); ++r) {
        const QString name = Rows.GetCell(colName, r);
        IBindParam *param = nullptr;
        for (int i = 0; i < Params.Count() && !param; ++i) {
            // Compared with the quotes still on, because Fill stored the name that way.
            if (Params.Param(i).Name() == name)
                param = &Params.Param(i);
        }
        if (!param)
            continue;
        const TParamType direction =
            TBindObj::GetParamTypeFromString(Rows.GetCell(colParamType, r));
        const QString typeText = Rows.GetCell(colDataType, r);
        param->SetParamType(direction);
        param->SetDataType(TBindObj::GetDataTypeFromString(typeText));
        // The variable is looked up without the quotes, so it is declared without them.
        Vars.AddBindVar(Unquoted(name), typeText, direction);
        // The value is set after AddBindVar, so the variable is declared by then.
        Vars.SetBindVarValue(Unquoted(name), Rows.GetCell(colValue, r), direction);
    }
}
