/*
 * Converts record limits to and from text, without state.
 */
#include "querytab/tabform/RecordLimitRule.h"

QString TRecordLimitRule::Preset(int TabLimit, const QString &OptionText)
{
    // A limit of -1 is a value of its own and shows as "-1"; from -2 down the option text is used.
    return TabLimit < -1 ? OptionText : QString::number(TabLimit);
}

std::optional<int> TRecordLimitRule::Parse(const QString &Text)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

int TRecordLimitRule::RetainSize(const QString &OptionText)
{
    return Parse(OptionText).value_or(-1);
}
