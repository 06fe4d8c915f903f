/*
 * Maintains newest-first lists in place; the old match is removed before the new text goes in, so
 * the search cannot hit the new entry.
 */
#include "resultgrid/findgrid/FindTextHistory.h"

void TFindTextHistory::Add(const QString &Text)
{
    AddTo(FItems, Text, MaxEntries);
}

void TFindTextHistory::AddTo(QStringList &Items, const QString &Text, int Limit)
{
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].compare(Text, Qt::CaseInsensitive) == 0) {
            Items.removeAt(i);
            break;
        }
    Items.prepend(Text);
    while (Items.size() > Limit)
        Items.removeLast();
}
