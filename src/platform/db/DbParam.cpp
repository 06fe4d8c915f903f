/*
 * Holds a parameter's value with a separate assigned flag, so a NULL set on purpose differs from
 * no value.
 */
#include "DbParam.h"

#include "platform/DoubleText.h"

#include <QDateTime>

TDbParam::TDbParam(QString name, TParamType type) : m_name(std::move(name)), m_paramType(type) {}

void TDbParam::SetValue(const QVariant &value)
{
    m_value = value;
    m_assigned = true;
}

void TDbParam::SetAsString(const QString &text)
{
    // Stored as text whatever m_dataType says; TDbQuery::Run converts it when a type is set.
    SetValue(text);
}

QString TDbParam::AsString() const
{
    if (IsNull())
        return QString();
    // QVariant's own text would put a "T" between date and time.
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (m_value.typeId() == QMetaType::Double)
        return DoubleGeneralText(m_value.toDouble());
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return m_value.toString();
}

void TDbParam::Clear()
{
    m_value = QVariant();
    m_assigned = true;
}

void TDbParam::Unassign()
{
    m_value = QVariant();
    m_assigned = false;
}
