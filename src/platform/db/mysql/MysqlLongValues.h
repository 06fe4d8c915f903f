#pragma once

#include "MysqlApi.h"
#include "platform/db/DbCharset.h"
#include "platform/db/DbColumnDesc.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include <functional>

// Parameter values too large to travel inside the statement text. The text protocol writes
// bytes and text as hexadecimal, so a value of half the server's packet limit
// (max_allowed_packet) makes a statement larger than the server accepts, and the server answers
// that by closing the session and with it the open transaction. Such values go ahead in pieces
// through a prepared "SET @variable = ?" (mysql_stmt_send_long_data), and the statement names
// the variable; what the server cannot take even so is refused before anything is sent, and
// the session stays. The variables keep their value until the next large value or the end of
// the session (clearing them would change ROW_COUNT() for the user's next statement).
namespace MysqlLongValues {

// Values from this size on (text in UTF-8, bytes raw) go apart from the statement.
constexpr qsizetype kLongValueBytes = 1 << 20;

bool IsLong(const QVariant &value);
// The user variable that carries the n-th long value of a statement.
QByteArray Variable(int n);

// Throws an error of the connection (code, message, SQLSTATE).
using TFail = std::function<void(unsigned code, const QString &message, const QString &state)>;

// Before the statement text is sent: checks the text and the long values against the server's
// packet limit (EDbError, nothing sent, when they exceed it) and sends the long values
// (longParams: their indexes in params, in the order of their variables; text values in the
// session's client character set).
void SendAhead(const TMysqlApi &api, MYSQL *my, const QByteArray &text,
               const QVector<TDbBoundValue> &params, const QVector<int> &longParams,
               const TDbCharset &charset, const TFail &fail);

} // namespace MysqlLongValues
