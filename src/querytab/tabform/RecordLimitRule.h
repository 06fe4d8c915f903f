#pragma once

#include <QString>

#include <optional>

// Texts of the tab's record limit and of the rows a grid keeps after logout.
class TRecordLimitRule
{
public:
    // The preset of "Limit Resultset Size": the tab's limit, or the program's option text
    // while the tab has none (below -1).
    static QString Preset(int TabLimit, const QString &OptionText);
    // The entered limit; none for a text that is not an integer.
    static std::optional<int> Parse(const QString &Text);
    // The rows kept in the grid's own copy: the option's integer, -1 (all) for any other text.
    static int RetainSize(const QString &OptionText);
};
