#pragma once

#include <QString>

// SPOOL OFF | OUT | TEXT, or SPOOL file [CREATE | REPLACE | APPEND] with the mode on the
// file's line. End is where the reading stopped: what follows is not the command's.
struct TSpoolCommand
{
    QString Target; // OFF, OUT, TEXT as written, or the file name without its quotes
    QString Mode;   // the word after the file name, as written; empty when none
    qsizetype End = 0;
};

TSpoolCommand ParseSpoolCommand(const QString &Statement);
