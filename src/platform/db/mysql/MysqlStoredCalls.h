#pragma once

#include <QString>

namespace MysqlStoredCalls {
// True when the statement's text may call a stored function. A stored function runs inside
// the statement, may read what the session's last statement left (ROW_COUNT(), FOUND_ROWS(),
// the warnings) and may change the session's variables, none of which its text shows.
//
// The text is read as the server reads it: literals, comments and the words of a /*! */
// comment's code, under either reading of a backslash. A call is a quoted or qualified name
// before "(", or a word the server does not build in (a word beginning with digits
// included) or builds in at other counts of top-level arguments only (POINT at two); a
// built-in's name with a blank or a comment before "(" is one where the server takes it for
// a stored function's (NOW (), COUNT (*)). Not calls: a type after CAST ... AS
// or CONVERT(..., , an index hint's list, a table's column list after INTO, and a keyword
// after a literal or ")" (OVER, AGAINST, ESCAPE, COLUMNS). A text that neither reading can
// read (an open literal) counts as calling one, and so does any text past 64 KB unless
// readWhole (a query, whose time stamps are exported only when it calls none): that only
// over-counts.
bool MayCall(const QString &sql, bool readWhole = false);
} // namespace MysqlStoredCalls
