#pragma once

#include <QIcon>
#include <QString>

// The picture of an edit's button: the desktop theme's icon, or a drawn "..." where the theme
// has none.
QIcon OptionButtonIcon(const QString &ThemeIconName);
