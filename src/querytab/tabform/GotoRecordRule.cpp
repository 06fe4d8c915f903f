#include "querytab/tabform/GotoRecordRule.h"

#include <algorithm>

TGotoRecordTarget TGotoRecordRule::Resolve(const QString &Text, int RecordCount)
{
    TGotoRecordTarget t;
    bool ok = false;
    // Parsed as 64 bits so that a huge number clamps to the last record instead of failing.
    const qlonglong n = Text.trimmed().toLongLong(&ok);
    if (!ok)
        return t;
    t.IsNumber = true;
    t.PastLast = n > RecordCount;
    t.Record = RecordCount < 1 ? 0 : int(std::clamp<qlonglong>(n, 1, RecordCount));
    return t;
}
