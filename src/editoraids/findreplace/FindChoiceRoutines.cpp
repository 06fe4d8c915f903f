/*
 * Answers questions about a choice set and converts the set to text and back. Both conversions go
 * through one table of names, so what one writes the other can read.
 */
#include "FindChoiceRoutines.h"

#include <QStringList>

#include <array>

namespace {

// The position in this table is cast to TFindUserChoice, so the order must follow that type's
// values. Changing a name makes text stored under it unreadable.
constexpr std::array<const char *, 10> kNames = {
    "frucDown",  "frucUp",         "frucWrap",       "frucMatchCase",     "frucWholeWordOnly",
    "frucRegEx", "frucAcrossTabs", "frucFindAction", "frucReplaceAction", "frucReplaceAllAction"};

} // namespace

bool IsSearchDownward(TFindUserChoices choices)
{
    // With neither direction chosen the search goes down; with both chosen, this test and
    // IsSearchUpward are both true.
    return choices.Contains(frucDown) || !choices.Contains(frucUp);
}

bool IsSearchUpward(TFindUserChoices choices)
{
    return choices.Contains(frucUp);
}

bool IsSearchWrapped(TFindUserChoices choices)
{
    return choices.Contains(frucWrap);
}

bool IsSearchMatchCase(TFindUserChoices choices)
{
    return choices.Contains(frucMatchCase);
}

bool IsSearchWholeWord(TFindUserChoices choices)
{
    return choices.Contains(frucWholeWordOnly);
}

bool IsSearchRegEx(TFindUserChoices choices)
{
    return choices.Contains(frucRegEx);
}

bool IsSearchAcrossTabs(TFindUserChoices choices)
{
    return choices.Contains(frucAcrossTabs);
}

QString FindUserChoicesToText(TFindUserChoices choices)
{
    QStringList parts;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (choices.Contains(TFindUserChoice(i)))
            parts << QLatin1String(kNames[i]);
    return parts.join(QLatin1Char(','));
}

TFindUserChoices TextToFindUserChoices(const QString &text)
{
    TFindUserChoices choices;
    // A part must equal a name exactly, case and spaces included. Repeated parts change nothing,
    // and an empty text gives an empty set.
    for (const QString &part : text.split(QLatin1Char(',')))
        for (size_t i = 0; i < kNames.size(); ++i)
            if (part == QLatin1String(kNames[i]))
                choices.Include(TFindUserChoice(i));
    return choices;
}
