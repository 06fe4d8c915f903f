#pragma once

#include "DbTypes.h"

#include <QString>
#include <QVariant>

// One parameter of a query (":name" in its text) or of a stored procedure.
class TDbParam
{
public:
    explicit TDbParam(QString name = QString(), TParamType type = ptInput);

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType type) { m_paramType = type; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    QString TypeName() const { return m_typeName; } // database type of procedure parameters
    void SetTypeName(const QString &name) { m_typeName = name; }

    // A parameter that was never assigned is bound as NULL.
    bool IsAssigned() const { return m_assigned; }
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value);
    void SetAsString(const QString &text);
    QString AsString() const;
    // Sets NULL (assigned).
    void Clear();
    // Forgets the value (unassigned).
    void Unassign();

private:
    QString m_name;
    TParamType m_paramType;
    TFieldType m_dataType = ftUnknown;
    QString m_typeName;
    QVariant m_value;
    bool m_assigned = false;
};
