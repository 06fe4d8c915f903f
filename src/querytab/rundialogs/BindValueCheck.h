#pragma once

#include "connections/connmanager/EditFormats.h"

#include <QChar>
#include <QString>

// The bind editor's row check: whether a value fits the data type named by a type text.
// Empty values and "[null]" (any case) always fit. Whole numbers must fit 64 bits, floating
// numbers are read with the program's decimal separator, and dates, times and time stamps in
// the connection's edit formats, their failure naming the format expected as the user set it.
class TBindValueCheck
{
public:
    TBindValueCheck(TEditFormats Formats, QChar DecimalSeparator);

    // False with ErrorText set (possibly empty) when the value does not fit.
    bool operator()(const QString &TypeText, const QString &Value, QString &ErrorText) const;

private:
    bool IsFloat(const QString &Value) const;

    TEditFormats FFormats;
    QChar FDecimalSeparator;
};
