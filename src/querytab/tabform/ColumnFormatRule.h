#pragma once

#include "resultgrid/formatdlg/FormatEntryTypes.h"

#include <QString>

#include <vector>

// How the format command treats the selected result columns: the first column decides
// between the number and the date dialog, every other column must be of the same class, and
// the date dialog asks for a date, a time or both.
class TColumnFormatRule
{
public:
    struct TColumn
    {
        bool IsNumber = false;
        bool IsDate = false;
        int FieldType = -1;
    };
    enum TKind
    {
        fkRefused,
        fkNumber,
        fkDate
    };
    struct TPlan
    {
        TKind Kind = fkRefused;
        QString Refusal; // the information shown when refused; empty for no columns
        TFormatEntryType EntryType = fetTimestamp;
    };

    static TPlan Plan(const std::vector<TColumn> &Columns);
    // The dialog's format a column takes: the date format for a date column, the time format
    // for a time column, both for the rest.
    static QString FormatFor(int FieldType, const QString &DateFormat, const QString &TimeFormat,
                             const QString &TimestampFormat);
};
