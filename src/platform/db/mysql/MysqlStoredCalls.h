#pragma once

#include <QString>

namespace MysqlStoredCalls {
// True when the statement's text may call a stored function: a name before "(" that is
// neither a keyword nor a function the server builds in, a qualified or quoted name before
// one. A stored function runs inside the statement, may read what the session's last
// statement left (ROW_COUNT(), FOUND_ROWS(), the warnings) and may change the session's
// variables, none of which its text shows. Texts inside literals count too, and so does any
// text past 64 KB (a dump's long INSERT is not searched): that only over-counts.
bool MayCall(const QString &sql);
} // namespace MysqlStoredCalls
