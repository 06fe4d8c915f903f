/*
 * Appends log lines, dropping at most one per call: with a limit of 1000, a page of 1001 lines
 * stays at 1001.
 */
#include "LogPageLines.h"

int TLogPageLines::AddLogLine(const QString &Text)
{
    int dropped = 0;
    if (FLines.size() > LogLineLimit && !FLines.isEmpty()) {
        FLines.removeFirst();
        dropped = 1;
    }
    FLines.append(Text);
    return dropped;
}
