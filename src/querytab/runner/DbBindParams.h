#pragma once

#include "querytab/variables/BindParams.h"

#include <vector>

class TDbParam;
class TDbParams;
class TSProcInfo;

// A driver parameter as the bind-variable steps see it.
class TDbBindParam : public IBindParam
{
public:
    explicit TDbBindParam(TDbParam &Param) : P(Param) {}
    QString Name() const override;
    TParamType ParamType() const override;
    void SetParamType(TParamType Type) override;
    TFieldType DataType() const override;
    void SetDataType(TFieldType Type) override;
    void Clear() override;
    void SetAsString(const QString &Text) override;
    QString AsString() const override;

private:
    TDbParam &P;
};

// The parameters of a query or procedure call as the bind-variable steps see them; valid while
// the driver's parameter list is not changed.
class TDbBindParams : public IBindParams
{
public:
    explicit TDbBindParams(TDbParams &Params);
    int Count() const override { return int(FList.size()); }
    IBindParam &Param(int Index) override { return FList[size_t(Index)]; }

private:
    std::vector<TDbBindParam> FList;
};

// A procedure call's variables, for copying its output values back.
class TSProcBindCall : public IBindSProcCall
{
public:
    explicit TSProcBindCall(const TSProcInfo &Info) : FInfo(Info) {}
    QString GetParamVarFromIndex(int Index) const override;
    QString ResultVarName() const override;

private:
    const TSProcInfo &FInfo;
};
