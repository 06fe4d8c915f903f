#pragma once

#include "output/spreadsheet/Workbook.h"
#include "resultgrid/gridmgr/DataGridInterface.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QByteArrayView>
#include <QVariant>

#include <optional>

// The double of a number in the C notation when its shortest digits give back exactly the
// text's value ("1.50" yes, "0.1000000000000000000001" no) and, for a whole number, when it
// lies within 2^53, where a double holds every whole number; nothing otherwise.
std::optional<double> ExactDecimalDouble(QByteArrayView Text);

// One grid cell as it lands in a workbook.
struct TSpreadCell
{
    TSheetValue Value;
    TSheetFormat Format = TSheetFormat::General;
    // What the cell shows, to fit its column by.
    QString Shown;
};

// Reads grid cells for the workbook exporter by the kind of their column: texts formatted,
// line breaks as they are, in text-formatted cells; numbers as numbers (whole numbers past
// 2^53 as their exact text); dates as dates with the date or the date-and-time format by their
// column's kind (a time stamp at midnight too), but dates before 1900 as their formatted text (no workbook counts days before it). A value that fails to read unformatted, or that
// does not fit its kind, lands as the grid shows it.
class TSpreadCellReader
{
public:
    explicit TSpreadCellReader(IKVGridInterface &Grid,
                               const TFormatSettings &Settings = TFormatSettings::Current());

    // An empty text becomes an empty cell instead of an empty string.
    bool EmptyStringsAsNulls = false;
    // Whether Shown is filled for numbers and dates (formatting them costs more than the rest
    // of the read; columns are fitted by the first rows only).
    bool FillShown = true;

    TSpreadCell Read(int Col, int Row, TKVInterfaceDataType Kind);

    // The workbook formats behind TSheetFormat::Date and DateTime: the short date format,
    // and that with the long time format.
    QString DateFormat() const;
    QString DateTimeFormat() const;
    // Days since 1899-12-30 with the time as the fraction.
    static double DateSerial(const QDate &Date, const QTime &Time);

private:
    TSpreadCell Text(const QString &Text, TSheetFormat Format) const;
    // FormatText: a text value is a display format's text in the program's separators, else
    // the value's own digits with a point.
    TSpreadCell Number(const QVariant &Value, bool FormatText = false);
    TSpreadCell DateValue(const QVariant &Value, int Col, int Row);
    TSpreadCell Shown(int Col, int Row);
    QString NumberText(double Value) const;

    IKVGridInterface &FGrid;
    TFormatSettings FSettings;
};
