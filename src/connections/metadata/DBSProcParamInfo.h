#pragma once

#include "MetaDataTypes.h"

#include <QString>

class TDBSProcInfo;

// One parameter of a stored procedure, as the database's metadata lists it.
class TDBSProcParamInfo
{
public:
    TDBSProcInfo *Owner = nullptr;
    qint32 ParamID = 0; // position in the driver's list, from 0
    QString Name;
    TProcedureColumnType ParamType = pctUnknown;
    qint32 Datatype = 0; // the driver layer's field type
    QString DatatypeName;
    TZSQLType ZSQLType = stUnknown; // its SQL type group
    qint32 Precision = 0;
    qint32 Length = 0;
    qint32 Scale = 0;
    qint32 Radix = 0;
    qint32 Nullable = 0;
    QString Comment;

    // "VARCHAR(20)", "NUMERIC(10,2)"; from the SQL type group with " *" when the database
    // gave no type name.
    QString GetDataTypeAsString() const;
};
