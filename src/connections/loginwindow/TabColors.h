#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The tab colours a saved login can carry: index 0 "None", then six light colours. A login
// without a colour stores "Default", which is not among them.

// "None", "Light Red", ... "Light Purple" in index order.
const QStringList &TabColorNames();
// The colour of one of the six names (exact comparison, letter case counts); ADefault for
// any other text, "Default" and "None" included.
QColor GetColorFromName(const QString &AName, const QColor &ADefault);
// 1 to 6 for the six names, 0 for any other text.
int GetColorIndexFromName(const QString &AName);
