#pragma once

#include <QIcon>
#include <QString>

// Pictures of our own for the run, stop and transaction commands, drawn in colour: the desktop
// themes' pictures for them are grey outlines that read as disabled beside coloured ones.
// Null for any other command.
QIcon DrawnRunIcon(const QString &ActionName);
