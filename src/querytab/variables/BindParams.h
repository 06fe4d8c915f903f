#pragma once

#include "platform/db/DbTypes.h"

#include <QString>

// The parameter collection of a query about to run or just run, as the bind-variable steps see
// it. The tab adapts the driver's parameters to this.
class IBindParam
{
public:
    virtual ~IBindParam() = default;
    virtual QString Name() const = 0;
    virtual TParamType ParamType() const = 0;
    virtual void SetParamType(TParamType Type) = 0;
    virtual TFieldType DataType() const = 0;
    virtual void SetDataType(TFieldType Type) = 0;
    // Sets the value to NULL.
    virtual void Clear() = 0;
    virtual void SetAsString(const QString &Text) = 0;
    virtual QString AsString() const = 0;
};

class IBindParams
{
public:
    virtual ~IBindParams() = default;
    virtual int Count() const = 0;
    virtual IBindParam &Param(int Index) = 0;
};

// The stored-procedure call whose parameters are copied back: the variable written at a
// parameter's position and the variable that receives a function result.
class IBindSProcCall
{
public:
    virtual ~IBindSProcCall() = default;
    // The argument text written at that driver parameter position, empty when there is none.
    virtual QString GetParamVarFromIndex(int Index) const = 0;
    virtual QString ResultVarName() const = 0;
};
