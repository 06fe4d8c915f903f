#pragma once

#include <QString>

// DEFINE [name [= value]] and UNDEFINE name, read as the commands take them: the name on the
// command's line; a value is the rest of the line of its "=", or a quoted value, which may go
// on over lines. End is where the reading stopped: what follows is not the command's.
struct TDefineCommand
{
    QString Name;  // empty: DEFINE alone
    bool HasValue = false;
    QString Value; // as written: quotes kept, comments taken out
    qsizetype End = 0;
};

// Throws EVarParseError "Badly formed define statement." for a "=" without a name before it.
TDefineCommand ParseDefineCommand(const QString &Statement);

struct TUndefineCommand
{
    QString Name; // empty: nothing to undefine
    qsizetype End = 0;
};

TUndefineCommand ParseUndefineCommand(const QString &Statement);
