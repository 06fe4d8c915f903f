#include "resultgrid/findgrid/FindTextHistory.h"

void TFindTextHistory::Add(const QString &Text)
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].compare(Text, Qt::CaseInsensitive) == 0) {
            FItems.removeAt(i);
            break;
        }
    FItems.prepend(Text);
    while (FItems.size() > MaxEntries)
        FItems.removeLast();
}
