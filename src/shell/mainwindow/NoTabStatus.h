#pragma once

#include <QString>

// The status text of a command that found no tab: it passes after a while, and the next tab
// takes it away at once.
inline QString NoTabStatus()
{
    return QStringLiteral("Please create a tab first.");
}
