#pragma once

#include <QString>

// A hint holds a short part (tool tip) and a long part (status line) separated by "|".
// Without a "|" both parts are the whole text.
QString ShortHint(const QString &hint);
QString LongHint(const QString &hint);
