#pragma once

#include "CharSet.h"

#include <QFlags>
#include <QList>
#include <QString>

// Replacing from a position, plain word wrap and small integer routines.

enum TReplaceFlag
{
    rfReplaceAll = 1,
    rfIgnoreCase = 2
};
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// Replaces the first (or, with rfReplaceAll, every) OldPattern found from StartPos (1-based;
// below 1 counts as 1). With rfIgnoreCase the search ignores letter case; the text kept
// always comes from Text itself.
QString StringReplaceFrom(const QString &Text, int StartPos, const QString &OldPattern,
                          const QString &NewPattern, TReplaceFlags Flags);

// Breaks one line into lines of about MaxCol characters at members of BreakChars, joining
// them with BreakStr; a BreakStr already in the line is kept as a break.
QString WrapTextPlain(const QString &Line, const QString &BreakStr, const TSysCharSet &BreakChars,
                      int MaxCol);

int IntMin(int A, int B);
int IntMax(int A, int B);
// The smallest element greater than Value; 2147483647 when there is none.
int NextGreaterValue(int Value, const QList<int> &Values);
