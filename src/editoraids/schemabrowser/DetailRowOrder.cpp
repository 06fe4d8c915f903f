/*
 * Compares two cell texts of one column; in column 0, text that is not a number counts as 0.
 */
#include "DetailRowOrder.h"

#include "SchemaObjectLists.h"

bool TDetailRowOrder::Less(const QString &a, const QString &b) const
{
    if (FColumn == 0)
        return a.toInt() < b.toInt();
    // Two empty texts give false both ways round, so they count as equal.
    if (a.isEmpty() || b.isEmpty())
        return !a.isEmpty() && b.isEmpty();
    return SchemaObjectLists::CompareTextAscii(a, b) < 0;
}
