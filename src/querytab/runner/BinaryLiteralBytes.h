#pragma once

#include "platform/db/DbSqlLexRules.h"

#include <QString>

// A MariaDB statement from a file read as Windows-1252 goes out in the session's character
// set, but the text of a _binary '...' literal (mariadb-dump writes binary values so) stands
// for the file's bytes: each of its characters past ASCII becomes the kept byte it was read
// from, which reaches the server unconverted. So does a plain literal holding such characters
// in an INSERT or REPLACE (a dump made with --skip-set-charset writes binary values so), an
// UPDATE, a DELETE, a CALL or a SET of a user variable, which gets the _latin1 introducer: the
// server reads it as the client reads such a file in latin1, converting it for a text column
// and keeping its bytes for a binary one. Comments, names and other literals stay.
QString BinaryLiteralsAsAnsiBytes(const QString &Sql, const TSqlLiteralRules &Rules);
