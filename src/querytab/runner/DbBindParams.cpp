#include "DbBindParams.h"

#include "platform/db/DbParam.h"
#include "platform/db/DbParams.h"
#include "shared/tasks/SProcInfo.h"

QString TDbBindParam::Name() const
{
    return P.Name();
}
TParamType TDbBindParam::ParamType() const
{
    return P.ParamType();
}
void TDbBindParam::SetParamType(TParamType Type)
{
    P.SetParamType(Type);
}
TFieldType TDbBindParam::DataType() const
{
    return P.DataType();
}
void TDbBindParam::SetDataType(TFieldType Type)
{
    P.SetDataType(Type);
}
void TDbBindParam::Clear()
{
    P.Clear();
}
void TDbBindParam::SetAsString(const QString &Text)
{
    P.SetAsString(Text);
}
QString TDbBindParam::AsString() const
{
    return P.AsString();
}

TDbBindParams::TDbBindParams(TDbParams &Params)
{
    FList.reserve(size_t(Params.Count()));
    for (int i = 0; i < Params.Count(); ++i)
        FList.emplace_back(Params[i]);
}

QString TSProcBindCall::GetParamVarFromIndex(int Index) const
{
    return FInfo.GetParamVarFromIndex(Index);
}

QString TSProcBindCall::ResultVarName() const
{
    return FInfo.ResultVarName;
}
