/*
 * Holds the decisions behind record editing as pure functions of their arguments, so they keep no
 * state and can be called in any order. Row numbers start at 1, and with n data rows the insert
 * row is n + 1, which the moves may reach but a delete selection leaves out.
 */
#include "EditModeRules.h"

#include <algorithm>

int TEditModeRules::MoveTarget(TMove Move, int CurrentRow, int DataRowCount)
{
    switch (Move) {
    case TMove::First:
        return 1;
    case TMove::Previous:
        return CurrentRow > 1 ? CurrentRow - 1 : CurrentRow;
    // With 5 data rows, Next goes from 5 to 6, the insert row, and stays there.
    case TMove::Next:
        // The insert row is the last place to go.
        return CurrentRow < DataRowCount + 1 ? CurrentRow + 1 : CurrentRow;
    case TMove::Last:
        // Without data rows this gives 1, which is then the insert row (0 + 1).
        return DataRowCount > 0 ? DataRowCount : 1;
    case TMove::InsertRow:
        return DataRowCount + 1;
    }
    return CurrentRow;
}

int TEditModeRules::ToolbarImageSize(const QString &IconSize)
{
    if (IconSize == QLatin1String("0"))
        return 16;
    if (IconSize == QLatin1String("2"))
        return 32;
    return 24;
}

QVector<int> TEditModeRules::RowsToSelect(TSelectionType Type, int CurrentRow, int RangeTop,
                                          int RangeBottom, int DataRowCount)
{
    QVector<int> rows;
    // Clamps both ends to the data rows: with 6 of them, a range 3 to 7 gives 3 to 6, and a
    // current row 7 gives nothing.
    auto addSpan = [&](int from, int to) {
        for (int r = std::max(from, 1); r <= std::min(to, DataRowCount); ++r)
            rows.append(r);
    };
    switch (Type) {
    case stNone:
        addSpan(CurrentRow, CurrentRow);
        break;
    case stRange:
        addSpan(std::min(RangeTop, RangeBottom), std::max(RangeTop, RangeBottom));
        break;
    case stCols:
        addSpan(1, DataRowCount);
        break;
    case stRows:
        break;
    }
    return rows;
}

QString TEditModeRules::DeleteQuestion(int Count)
{
    return Count == 1 ? QStringLiteral("Delete selected Record?")
                      : QStringLiteral("Delete %1 selected records?").arg(Count);
}

QString TEditModeRules::DeletedMessage(int Count)
{
    return QStringLiteral("EditMode: Deleted %1 records.").arg(Count);
}

QString TEditModeRules::BlobLoadRefusal(const TBlobTarget &Target)
{
    // The order decides the message: browse mode hides the later reasons, and IsBlob counts only
    // once column information exists.
    if (Target.Mode == gmBrowse)
        return QStringLiteral("Query must be run in edit mode before a file can be loaded into a "
                              "blob.");
    if (Target.EditorShowing)
        return QStringLiteral("To load a file into a blob field select that field first.");
    if (!Target.HasColInfo)
        return QStringLiteral("No column information found, please select a blob field first.");
    if (!Target.IsBlob)
        return QStringLiteral("Please select a blob field first.");
    return QString();
}
