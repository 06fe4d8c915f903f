#pragma once

#include <QString>

class TGridMgr;

// "Filter like the current cell": a client-side row view over the grid manager's bound data
// set (the data set's row filter, which shares the sort's index). A row is kept when its cell
// in the column holds the chosen cell's value and shows its text, or is null like it; the data
// set then binds again. Nothing is copied and no SQL is run.
class TGridRowFilter
{
public:
    // The filter as text, for the user: `name is null` or `name = 'literal'`, the literal with
    // every backslash doubled and inner quotes doubled.
    static QString FilterText(const QString &QuotedName, bool IsNull, const QString &CellText);
    // Filters on the cell DataCol of record RecNo (both from 1). A filter that fails is removed
    // and the exception passes on.
    static void Apply(TGridMgr &Mgr, int DataCol, int RecNo);
    static void Remove(TGridMgr &Mgr);
};
