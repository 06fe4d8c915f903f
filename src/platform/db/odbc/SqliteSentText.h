#pragma once

#include <QString>

// The text the SQLite ODBC driver is given for a statement. The driver reads quotes but no
// comments: a ";" in a comment reads to it as a second statement ("only one SQL statement
// allowed"), a "?" as a parameter, a quote as an open literal. SQLite stores no comment of a
// statement other than CREATE and ALTER (whose text goes into sqlite_master, and which the
// driver runs as they are), so the comments of every other statement are left out: a block
// comment becomes one blank, a line comment (to LF, as SQLite ends it) nothing (its LF
// stays). Literals and quoted names are never touched. Where a "?" or a quote in the kept
// comments of CREATE or ALTER would mislead the driver, a comment SQLite does not store goes
// before the statement.
QString SqliteSentText(const QString &Sql);
