#pragma once

#include "DbTypes.h"

#include <QString>

// One parameter of a stored procedure, as discovered from the database.
struct TDbProcParamDesc
{
    QString Name;
    TParamType Direction = ptInput;
    TFieldType DataType = ftUnknown;
    QString TypeName;
    int Precision = 0;
    int Scale = 0;
    int Length = 0;
};
