#pragma once

#include <QString>

class QWidget;

// Asks for a client library file (filter "Shared libraries (*.so *.so.*)" and all files),
// proposing Current; true with the chosen file on OK.
bool ChooseLibraryFile(QWidget *Parent, const QString &Current, QString &Chosen);
