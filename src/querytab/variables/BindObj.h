#pragma once

#include "VarDataSet.h"
#include "platform/db/DbTypes.h"

#include "platform/Exception.h"

#include <QObject>
#include <QString>

#include <memory>

// Raised by the bind-variable and column-setting routines.
TAVRIMOOR_EXCEPTION(EVarManagerError, Exception);

// One bind variable of a tab.
class TBindObj
{
public:
    TBindObj() = default;
    ~TBindObj();
    TBindObj(const TBindObj &) = delete;
    TBindObj &operator=(const TBindObj &) = delete;

    QString FName; // trimmed, without leading colons, in the case it was declared
    QString FType; // declared type text, upper-cased
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    QString FValue;
    std::unique_ptr<IVarDataSet> FDataSet;    // a result held by the variable
    std::unique_ptr<QObject> FRefCursorQuery; // nothing sets it

    // "Unknown", "In", "Out", "InOut" or "Result".
    QString ParamTypeAsString() const;
    // Raises "Invalid Parameter Type" for an unknown text.
    void SetParamTypeAsString(const QString &Value);

    // Type text to data type: the short names first, then the names of the type table, else
    // Unknown (ASCII case ignored).
    static TFieldType GetDataTypeFromString(const QString &Value);
    // The type's name; raises "Unknown Field Type." for a value outside the table.
    static QString GetDataTypeAsString(TFieldType Value);
    // Raises "Invalid Parameter Type" for an unknown text.
    static TParamType GetParamTypeFromString(const QString &Value);
};
