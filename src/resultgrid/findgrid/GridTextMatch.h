#pragma once

#include <QString>

// The cell test of the grid search: a cell's display text matches when it equals the searched
// text (whole cell) or contains it. Both texts are compared in NFC, exactly or after Qt's
// locale-free case folding, so composed and decomposed letters match and the result does not
// depend on the user's locale.
class TGridTextMatch
{
public:
    TGridTextMatch(const QString &Text, bool MatchCase, bool WholeCell);
    bool Matches(const QString &CellText) const;

private:
    QString Prepare(const QString &Text) const;

    QString FText;
    bool FMatchCase;
    bool FWholeCell;
};
