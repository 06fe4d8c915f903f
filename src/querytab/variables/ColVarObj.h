#pragma once

#include <QString>

// One COLUMN ... NEW_VALUE link: the last row's value of the column defines the variable.
class TColVarObj
{
public:
    QString FColumnName;
    QString FVarName;
};
