#pragma once

#include "platform/db/DbTypes.h"

// How the grid manager reads a field's cells: date and time fields through their display
// text, memos as their whole text.
inline bool IsGridDateTimeField(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}

inline bool IsGridMemoField(TFieldType t)
{
    return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob;
}
