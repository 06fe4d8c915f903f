#pragma once

#include <QString>
#include <QStringList>

// The lines of a tab's log page: before a line is added, the first line is dropped while the
// page holds more than LogLineLimit lines, so it keeps at most LogLineLimit + 1.
class TLogPageLines
{
public:
    int LogLineLimit = 1000;

    // Adds a line; returns how many lines were dropped from the top for it (0 or 1).
    int AddLogLine(const QString &Text);
    void Clear() { FLines.clear(); }
    const QStringList &Lines() const { return FLines; }

private:
    QStringList FLines;
};
