#pragma once

#include "IncrementalTextFile.h"

#include <QDateTime>

#include <functional>

// A text file of lines, optionally time-stamped, with an optional size limit: past the limit
// the file is moved aside under a dated name and a new one started.
class TLogFile : public TIncrementalTextFile
{
public:
    using TIncrementalTextFile::AddLine;
    using TIncrementalTextFile::TIncrementalTextFile;

    bool AddLine(const QString &AMessage, bool AShowTime);

    // The time stamp of a line: the locale's short date and long time.
    static QString TimeStamp(const QDateTime &When);
    // Where a full log file is moved: its name with the extension replaced by " - ", the time
    // stamp and ".log"; characters a file name cannot hold become "-".
    static QString RolloverName(const QString &FileName, const QDateTime &When);

    // The clock; tests replace it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};
