#pragma once

#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QString>
#include <QVariant>

class TDbField;

// How the grid shows one value of a field, given that value: numbers as they are or through
// the column's format, dates and times through their display text, memos as their text, large
// objects as "[Blob]" or (FetchBlobs) hexadecimal, bytes as hexadecimal, the rest as the
// field's display text; NullText for a null when formatted. A value that cannot be shown gives
// "#Data Error: ...#" (or "#OutOfMemory#") and its message in *Error. Reads nothing but the
// field's description and the value, so any thread may call it while the rows stay unchanged.
QVariant GridCellValue(const TDbField &Field, const QVariant &Value, bool IsNull,
                       const QString &Format, const QString &NullText, bool Formatted,
                       bool FetchBlobs, QString *Error);

// The text the cell editor opens with: a date or time in full (TDbField::ExactTextOf), any
// other value as the grid shows it without a column format; empty for null.
QString GridEditText(const TDbField &Field, const QVariant &Value, bool IsNull, bool FetchBlobs);

// The kind a grid column of this field type (-1: none) has for exports; decimals and currency
// are text.
TKVInterfaceDataType GridColumnKind(int FieldType);
// Whether an INSERT script writes a value of this field type in quotes.
bool GridInsertQuotes(int FieldType);

// An exact decimal text ("1234.5678") with the locale's decimal separator, as the grid shows
// floats; other texts ("NaN") stay.
QString LocalDecimalText(const QString &Text);
