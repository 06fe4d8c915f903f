#pragma once

#include <QString>

// The status text of a command that found no tab; the next tab takes it away.
inline QString NoTabStatus()
{
    return QStringLiteral("Please create a tab first.");
}
