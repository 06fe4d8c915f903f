#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>
#include <QStringList>

// What the find dialog's check boxes and radio buttons show.
struct TFindCheckStates
{
    bool MatchCase = false;
    bool WholeWord = false;
    bool RegEx = false;
    bool AcrossTabs = false;
    bool Up = false; // else Down
    bool Wrap = false;
};

// The find dialog's rules, free of its widgets.
class TFindDialogLogic
{
public:
    // The choices of a button press: the boxes, the direction, Wrap and the button's action
    // (frucFindAction, frucReplaceAction or frucReplaceAllAction; any other raises
    // "Incorrect action in Find.").
    static TFindUserChoices GatherChoices(const TFindCheckStates &states, TFindUserChoice action);
    static TFindCheckStates StatesFromChoices(TFindUserChoices choices);
    // A stored choice set as the dialog loads it: always searching down.
    static TFindUserChoices ChoicesFromStoredText(const QString &text);
    // Moves Text to the top of a history list (an equal entry is removed first); the lists
    // have no length limit. Empty texts are not kept.
    static void MoveToHistoryTop(QStringList &history, const QString &text);
    // The text a selection gives the search box: its line breaks written as "\n", so that
    // the search finds the same lines again.
    static QString SearchTextFromSelection(const QString &selected);
};
