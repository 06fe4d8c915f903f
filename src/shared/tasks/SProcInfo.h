#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A stored-procedure call being prepared by a query tab (one per tab). The worker sets
// HasResult before the call; the tab reads the output parameters back through
// GetParamVarFromIndex.
class TSProcInfo
{
public:
    QString ProcName;                 // as passed to the driver
    bool HasResult = false;           // the procedure's first parameter is its result
    QString ResultVarName;            // bind variable receiving the function result
    bool ReturnsDataSet = false;      // the call returns rows: opened instead of executed
    QStringList ParamVarList;         // bind-variable names of the arguments, in argument order
    QVector<QVariant> ParamVarValues; // argument values in the same order

    // Bind-variable name of the parameter at AIndex of the driver's parameter list (the result
    // parameter, when there is one, at 0); empty when there is none.
    QString GetParamVarFromIndex(int AIndex) const;
};
