#pragma once

#include "platform/db/DbTypes.h"

#include <QString>
#include <QVariant>

// Dates and times of bind values, typed in the connection's edit formats.
namespace BindDateTime {

enum class TKind
{
    None,
    Date,
    Time,
    DateTime
};

// Which kind of value a bind data type holds (None for any other type).
TKind KindOf(TFieldType Type);

// The value read with the Qt pattern, or with the ISO forms when the pattern is empty; an
// invalid QVariant when it does not read.
QVariant Parse(TKind Kind, const QString &Text, const QString &QtPattern);

} // namespace BindDateTime
