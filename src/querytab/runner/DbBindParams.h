#pragma once

#include "querytab/variables/BindParams.h"

#include <vector>

struct TEditFormats;
class TDbParam;
class TDbParams;
class TSProcInfo;

// A driver parameter as the bind-variable steps see it.
class TDbBindParam : public IBindParam
{
public:
    // With Formats, a date or time text that reads in the connection's edit format is bound
    // as that value, so the server never guesses the order of day and month.
    explicit TDbBindParam(TDbParam &Param, const TEditFormats *Formats = nullptr)
        : P(Param), FFormats(Formats)
    {}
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
    const TEditFormats *FFormats;
};

// The parameters of a query or procedure call as the bind-variable steps see them; valid while
// the driver's parameter list is not changed.
class TDbBindParams : public IBindParams
{
public:
    explicit TDbBindParams(TDbParams &Params, const TEditFormats *Formats = nullptr);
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
