#pragma once

#include <QChar>

// Whether the alias edit takes a typed character: while the edit is empty only the letters
// A to Z and a to z; once it holds text also the digits, "_", "$" and Backspace (U+0008).
// The rule looks at whether the edit is empty, not at the caret.
bool AliasKeyAccepts(bool EditIsEmpty, QChar Typed);
