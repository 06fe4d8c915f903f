#pragma once

#include <QString>

// The desktop icon-theme name of an action's picture; empty when it has none (its caption
// shows instead).
QString ActionIconName(const QString &action);
