#pragma once

#include <QString>
#include <QVariant>

class TDbField;

// The display-mask hook of the driver layer's fields: numbers through FormatFloat (exact
// decimals keep their digits), dates and times through FormatDateTime.
QString FormatFieldValue(const TDbField &field, const QVariant &value, const QString &format);

// Installs FormatFieldValue as the fields' hook (once per process; later calls do nothing).
void InstallDisplayFormatter();
