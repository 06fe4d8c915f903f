#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>

// Tests on a choice set, and its text form (the stored registry value): member names in
// ordinal order joined by ","; reading ignores any part that names no member.

bool IsSearchDownward(TFindUserChoices choices); // down unless only up is chosen
bool IsSearchUpward(TFindUserChoices choices);
bool IsSearchWrapped(TFindUserChoices choices);
bool IsSearchMatchCase(TFindUserChoices choices);
bool IsSearchWholeWord(TFindUserChoices choices);
bool IsSearchRegEx(TFindUserChoices choices);
bool IsSearchAcrossTabs(TFindUserChoices choices);

QString FindUserChoicesToText(TFindUserChoices choices);
TFindUserChoices TextToFindUserChoices(const QString &text);
