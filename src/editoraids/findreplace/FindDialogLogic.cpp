/*
 * Converts between the find dialog's box states and a choice set, and prepares its history lists
 * and search text. GatherChoices and StatesFromChoices mirror each other except for the button's
 * action, which has no box and is dropped on the way back. No state is kept between calls.
 */
#include "FindDialogLogic.h"

#include "FindChoiceRoutines.h"

#include "foundation/strings/StringSearch.h"
#include "platform/Exception.h"

TFindUserChoices TFindDialogLogic::GatherChoices(const TFindCheckStates &states,
                                                 TFindUserChoice action)
{
    if (action != frucFindAction && action != frucReplaceAction && action != frucReplaceAllAction)
        throw Exception(QStringLiteral("Incorrect action in Find."));
    TFindUserChoices choices;
    if (states.MatchCase)
        choices.Include(frucMatchCase);
    if (states.WholeWord)
        choices.Include(frucWholeWordOnly);
    if (states.RegEx)
        choices.Include(frucRegEx);
    if (states.AcrossTabs)
        choices.Include(frucAcrossTabs);
    // One direction goes in, so a gathered set holds either frucUp or frucDown and not both.
    choices.Include(states.Up ? frucUp : frucDown);
    if (states.Wrap)
        choices.Include(frucWrap);
    choices.Include(action);
    return choices;
}

TFindCheckStates TFindDialogLogic::StatesFromChoices(TFindUserChoices choices)
{
    TFindCheckStates s;
    s.MatchCase = IsSearchMatchCase(choices);
    s.WholeWord = IsSearchWholeWord(choices);
    s.RegEx = IsSearchRegEx(choices);
    s.AcrossTabs = IsSearchAcrossTabs(choices);
    s.Up = !IsSearchDownward(choices);
    s.Wrap = IsSearchWrapped(choices);
    return s;
}

TFindUserChoices TFindDialogLogic::ChoicesFromStoredText(const QString &text)
{
    TFindUserChoices choices = TextToFindUserChoices(text);
    // Up is taken out as well as Down put in, since a stored set with frucUp would otherwise hold
    // two directions.
    choices.Exclude(frucUp);
    choices.Include(frucDown);
    return choices;
}

void TFindDialogLogic::MoveToHistoryTop(QStringList &history, const QString &text)
{
    if (text.isEmpty())
        return;
    // The comparison is case-sensitive, so "Foo" and "foo" stay separate entries.
    history.removeAll(text);
    history.prepend(text);
}

QString TFindDialogLogic::SearchTextFromSelection(const QString &selected)
{
    const QStringList lines = TextToStringArray(selected);
    // The joint is two characters, a backslash and an n: the lines "a" and "b" give a\nb, four
    // characters long.
    return lines.join(QStringLiteral("\\n"));
}
