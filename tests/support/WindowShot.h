#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

// With TAVRIMOOR_SHOTS_DIR set, saves the widget as a picture there for a look by eye.
inline void SaveWindowShot(QWidget &Widget, const char *Name)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    Widget.grab().save(QDir(dir).filePath(QLatin1String(Name)));
}
