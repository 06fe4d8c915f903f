#pragma once

#include <QString>

// The answer to "Goto Record Number": the record to go to, or why not.
struct TGotoRecordTarget
{
    bool IsNumber = false; // false: "Must be a number." and nothing changes
    bool PastLast = false; // the number was above the record count (the last record is used)
    int Record = 0;        // 0 when there is no record to go to
};

// Parses the entered text and clamps it to the records 1..RecordCount.
class TGotoRecordRule
{
public:
    static TGotoRecordTarget Resolve(const QString &Text, int RecordCount);
};
