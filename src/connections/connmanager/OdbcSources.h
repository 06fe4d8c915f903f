#pragma once

#include "platform/Exception.h"

#include <QString>
#include <QStringList>

TAVRIMOOR_EXCEPTION(EOdbcPromptError, Exception);

// What the ODBC driver manager (libodbc, opened at run time) reports: the names of the data
// sources and of the installed drivers. Raises EOdbcPromptError when the library cannot be
// loaded or a handle cannot be made ("Couldn't allocate an Environment handle" ...).
struct TOdbcSources
{
    QStringList DataSources;
    QStringList Drivers;
};
TOdbcSources ListOdbcSources(const QString &Library = QStringLiteral("libodbc.so.2"));
