/*
 * Decides whether a column selection can be formatted and with which dialog, and picks the format
 * text for a field type. Plan lets the first column choose the class, checks the others against
 * it, and only then narrows the date entry type.
 */
#include "querytab/tabform/ColumnFormatRule.h"

#include "platform/db/DbTypes.h"

#include <algorithm>

TColumnFormatRule::TPlan TColumnFormatRule::Plan(const std::vector<TColumn> &Columns)
{
    TPlan plan;
    if (Columns.empty())
        return plan;
    const TColumn &first = Columns.front();
    // Numbers are tested first, so a mixed selection gets the message for the class of its first
    // column.
    if (first.IsNumber) {
        if (!std::all_of(Columns.begin(), Columns.end(),
                         [](const TColumn &c) { return c.IsNumber; })) {
            plan.Refusal = QStringLiteral("Not all selected columns are number data types.");
            return plan;
        }
        plan.Kind = fkNumber;
        return plan;
    }
    if (!first.IsDate) {
        plan.Refusal = QStringLiteral("Only dates and numbers can be formatted.");
        return plan;
    }
    if (!std::all_of(Columns.begin(), Columns.end(), [](const TColumn &c) { return c.IsDate; })) {
        plan.Refusal = QStringLiteral("Not all selected columns are date data types.");
        return plan;
    }
    plan.Kind = fkDate;
    const bool sameType = std::all_of(Columns.begin(), Columns.end(), [&](const TColumn &c) {
        return c.FieldType == first.FieldType;
    });
    // Date or time alone needs one common type: a ftDate column beside a ftTime column keeps the
    // default fetTimestamp and asks for both.
    if (sameType && first.FieldType == ftDate)
        plan.EntryType = fetDate;
    else if (sameType && first.FieldType == ftTime)
        plan.EntryType = fetTime;
    return plan;
}

QString TColumnFormatRule::FormatFor(int FieldType, const QString &DateFormat,
                                     const QString &TimeFormat, const QString &TimestampFormat)
{
    if (FieldType == ftDate)
        return DateFormat;
    if (FieldType == ftTime)
        return TimeFormat;
    return TimestampFormat;
}
