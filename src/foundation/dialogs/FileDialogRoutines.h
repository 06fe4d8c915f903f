#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Helpers shared by the open and save file-dialog managers.

// Splits a filter text ("Text Files|*.txt|All Files|*.*") into (display name, mask) pairs; an
// odd last part is ignored.
QList<QPair<QString, QString>> ParseFileTypeList(const QString &fileTypeList);

// The filter of the dialog for one pair: "Text Files (*.txt)", also for the name "Text Files
// (*.txt)", which shows its patterns already. Masks are separated by ";" in the filter text;
// "*.*" means every file.
QString NameFilterOf(const QString &displayName, const QString &mask);

// The extension a save dialog adds to a name typed without one while this filter ("SQL Files
// (*.sql)") is chosen: the first pattern's extension as the filter writes it, or
// defaultExtension when that pattern names no single extension ("*", "*.*", "*.sq?").
QString SuffixForNameFilter(const QString &nameFilter, const QString &defaultExtension);

// The 1-based filter index whose mask names the file's extension (letter case ignored), else
// the one holding ".*", else 1. A name holding a NUL character raises EInOutError.
int FileTypeIndexForFile(const QString &fileTypeList, const QString &fileName);

// The folder last chosen in a dialog with this client id (empty when none, when it no longer
// exists, or without an id), kept in the user's settings.
QString RememberedFolder(const QString &clientGuid);
void RememberFolder(const QString &clientGuid, const QString &folder);
