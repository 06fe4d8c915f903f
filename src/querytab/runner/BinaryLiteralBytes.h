#pragma once

#include "platform/db/DbSqlLexRules.h"

#include <QString>

// A MariaDB statement from a file read as Windows-1252 goes out in the session's character
// set, but the text of a _binary '...' literal (mariadb-dump writes binary values so) stands
// for the file's bytes: each of its characters past ASCII becomes the kept byte it was read
// from, which reaches the server unconverted. Comments, names and other literals stay.
QString BinaryLiteralsAsAnsiBytes(const QString &Sql, const TSqlLiteralRules &Rules);
