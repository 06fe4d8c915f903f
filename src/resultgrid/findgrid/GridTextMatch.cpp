/*
 * Prepares the searched text once and each cell's text per test, by the same steps.
 */
#include "resultgrid/findgrid/GridTextMatch.h"

TGridTextMatch::TGridTextMatch(const QString &Text, bool MatchCase, bool WholeCell)
    : FMatchCase(MatchCase), FWholeCell(WholeCell)
{
    // Not in the initializer list: FText is declared before FMatchCase, which Prepare reads and
    // which would not be set yet.
    FText = Prepare(Text);
}

QString TGridTextMatch::Prepare(const QString &Text) const
{
    QString s = Text.normalized(QString::NormalizationForm_C);
    return FMatchCase ? s : s.toCaseFolded();
}

bool TGridTextMatch::Matches(const QString &CellText) const
{
    const QString cell = Prepare(CellText);
    return FWholeCell ? cell == FText : cell.contains(FText);
}
