/*
 * Checks sheet names, cell positions and text lengths, and converts numbers and cell names. The
 * two checks throw at the first broken rule; the other functions keep no state and only compute a
 * value.
 */
#include "output/spreadsheet/WorkbookRules.h"

#include "output/export/BaseExport.h"

#include <cmath>

void CheckNewSheetName(const QString &Name, const QStringList &Taken)
{
    auto refuse = [&Name](const QString &why) {
        throw EExportError(QStringLiteral("Invalid sheet name \"%1\": %2").arg(Name, why));
    };
    if (Name.isEmpty())
        refuse(QStringLiteral("a sheet needs a name."));
    if (Name.size() > 31)
        refuse(QStringLiteral("a sheet name has at most 31 characters."));
    for (const QChar c : Name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            refuse(QStringLiteral("a sheet name cannot hold any of [ ] : * ? / \\."));
    if (Name.startsWith(u'\'') || Name.endsWith(u'\''))
        refuse(QStringLiteral("a sheet name cannot start or end with an apostrophe."));
    if (Taken.contains(Name, Qt::CaseInsensitive))
        refuse(QStringLiteral("the workbook already has a sheet of that name."));
}

void CheckCellFits(const TSheetLimits &Limits, const QString &Sheet, int Row, int Col,
                   const QString *Text)
{
    if (Row < 1 || Row > Limits.MaxRows || Col < 1 || Col > Limits.MaxCols)
        throw EExportError(
            QStringLiteral("Row %1, column %2 is outside a sheet of %3 rows and %4 columns.")
                .arg(Row)
                .arg(Col)
                .arg(Limits.MaxRows)
                .arg(Limits.MaxCols));
    constexpr int MaxTextLength = 32767;
    // Text is null for a value that is not text, which skips this check. The length counts UTF-16
    // units, so a character outside the basic plane counts twice.
    if (Text && Text->size() > MaxTextLength)
        throw EExportError(QStringLiteral("The text for cell %1 of sheet \"%2\" has %3 "
                                          "characters; a cell holds at most 32,767.")
                               .arg(SheetCellName(Row, Col), Sheet)
                               .arg(Text->size()));
}

QString SheetColumnName(int Col)
{
    QString s;
    // There is no zero digit, hence the - 1: column 52 gives 51 % 26 = 25, Z, then 51 / 26 = 1, A,
    // so "AZ".
    for (; Col > 0; Col = (Col - 1) / 26)
        s.prepend(QChar(u'A' + (Col - 1) % 26));
    return s;
}

QString SheetCellName(int Row, int Col)
{
    return SheetColumnName(Col) + QString::number(Row);
}

QString NonFiniteText(double Value)
{
    // NaN compares false with 0, so without the first test it would come out as -Infinity.
    return std::isnan(Value) ? QStringLiteral("NaN")
           : Value > 0       ? QStringLiteral("Infinity")
                             : QStringLiteral("-Infinity");
}

double CellNumber(const TSheetValue &Value)
{
    // 1 March 1900 is day 61 and stays; 28 February, day 60, becomes 59, which leaves 60 to the 29
    // February that never was.
    if (Value.kind == TSheetValue::Kind::Date && Value.number < 61)
        return Value.number - 1;
    return Value.number;
}
