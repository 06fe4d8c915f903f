/*
 * Looks a field up by scanning the names in order, so among equal names the lowest index wins.
 */
#include "VarDataSet.h"

int IVarDataSet::FindField(const QString &Name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        if (FieldName(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
