/*
 * Moves large parameter values to the server ahead of the statement that uses them. SendAhead asks
 * the session's packet limit, measures the statement and each long value against it, and only then
 * has Send store the values one by one in user variables. BindText in the session writes the same
 * variable names into the statement text, so both sides must number the values alike. All requests
 * use the session's own connection, so they have to finish before the statement itself goes out.
 */
#include "MysqlLongValues.h"

#include "platform/db/DbError.h"

#include <QLocale>

namespace MysqlLongValues {

namespace {
constexpr qsizetype kPiece = 1 << 20;

// Text in the session's client character set, as the server reads a string parameter.
QByteArray Data(const QVariant &v, const TDbCharset &charset)
{
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : charset.Encode(v.toString());
}

// Callers go on to use a result or statement handle after a failed check, so this must not return;
// the second throw keeps that promise to the compiler.
[[noreturn]] void Throw(const TFail &fail, unsigned code, const QString &msg, const QString &state)
{
    fail(code, msg, state);
    throw EDbError(msg, state, int(code)); // (fail throws already)
}

// The server's packet limit for this session.
qint64 MaxPacket(const TMysqlApi &api, MYSQL *my, const TFail &fail)
{
    auto failed = [&] {
        Throw(fail, api.errNo(my), QString::fromUtf8(api.error(my)),
              QString::fromLatin1(api.sqlState(my)));
    };
    static const char sql[] = "SELECT @@max_allowed_packet";
    if (api.realQuery(my, sql, sizeof sql - 1) != 0)
        failed();
    MYSQL_RES *res = api.storeResult(my);
    if (!res)
        failed();
    const MYSQL_ROW row = api.fetchRow(res);
    // A missing row, a NULL or an unreadable number all become 0, which the return below replaces
    // with 1073741824 bytes.
    const qint64 limit = row && row[0] ? QByteArray(row[0]).toLongLong() : 0;
    api.freeResult(res);
    return limit > 0 ? limit : (qint64(1) << 30);
}

[[noreturn]] void TooLarge(const QString &what, qint64 size, qint64 limit)
{
    const QLocale c = QLocale::c();
    throw EDbError(QStringLiteral("%1 (%2 bytes) is larger than the server accepts "
                                  "(max_allowed_packet is %3 bytes); nothing was sent.")
                       .arg(what, c.toString(size), c.toString(limit)),
                   QStringLiteral("54000"));
}

void Send(const TMysqlApi &api, MYSQL *my, int n, const QByteArray &data, bool bytes,
          const TFail &fail)
{
    MYSQL_STMT *stmt = api.stmtInit(my);
    if (!stmt)
        Throw(fail, 2008, QStringLiteral("Out of memory."), QStringLiteral("HY001"));
    struct Closer
    {
        const TMysqlApi &api;
        MYSQL_STMT *stmt;
        ~Closer() { api.stmtClose(stmt); }
    } closer{api, stmt};
    // The error is copied out before the throw, because unwinding runs Closer, which closes the
    // statement that holds it.
    auto failed = [&] {
        const unsigned code = api.stmtErrNo(stmt);
        const QString msg = QString::fromUtf8(api.stmtError(stmt));
        const QString state = QString::fromLatin1(api.stmtSqlState(stmt));
        Throw(fail, code, msg, state);
    };
    const QByteArray sql = "SET " + Variable(n) + " = ?";
    if (api.stmtPrepare(stmt, sql.constData(), (unsigned long)sql.size()) != 0)
        failed();
    // No buffer is bound, only the type: the data follows in pieces.
    MYSQL_BIND bind{};
    bind.buffer_type = bytes ? MYSQL_TYPE_LONG_BLOB : MYSQL_TYPE_STRING;
    if (api.stmtBindParam(stmt, &bind))
        failed();
    // A value of 2621440 bytes goes as two pieces of 1048576 and a last one of 524288.
    for (qsizetype at = 0; at < data.size(); at += kPiece)
        if (api.stmtSendLongData(stmt, 0, data.constData() + at,
                                 (unsigned long)std::min(kPiece, data.size() - at)))
            failed();
    if (api.stmtExecute(stmt) != 0)
        failed();
}
} // namespace

// Text of 349525 UTF-16 units makes at most 1048575 bytes and is ruled out without encoding it;
// from 349526 on it is encoded and measured.
bool IsLong(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size() >= kLongValueBytes;
    // A UTF-8 text has at least as many bytes as UTF-16 units, at most three times as many.
    return v.typeId() == QMetaType::QString && v.toString().size() * 3 >= kLongValueBytes &&
           v.toString().toUtf8().size() >= kLongValueBytes;
}

QByteArray Variable(int n)
{
    return "@tavrimoor_long" + QByteArray::number(n);
}

void SendAhead(const TMysqlApi &api, MYSQL *my, const QByteArray &text,
               const QVector<TDbBoundValue> &params, const QVector<int> &longParams,
               const TDbCharset &charset, const TFail &fail)
{
    if (longParams.isEmpty() && text.size() < kLongValueBytes)
        return;
    const qint64 limit = MaxPacket(api, my, fail);
    // A packet holds the command byte and the statement; a long value arrives whole at the
    // server, which refuses it past the limit.
    if (text.size() + 1 > limit)
        TooLarge(QStringLiteral("The statement"), text.size(), limit);
    QVector<QByteArray> data;
    // Every value is encoded and checked before the first is sent, so an oversized later one
    // leaves no variable changed.
    for (int i : longParams) {
        data.append(Data(params[i].Value, charset));
        if (data.last().size() > limit)
            TooLarge(QStringLiteral("The value of parameter %1").arg(i + 1), data.last().size(),
                     limit);
    }
    // With longParams {0, 3}, parameter 3 goes into Variable(1): the position in the list counts,
    // not the parameter index.
    for (int n = 0; n < longParams.size(); ++n)
        Send(api, my, n, data[n], params[longParams[n]].Value.typeId() == QMetaType::QByteArray,
             fail);
}

} // namespace MysqlLongValues
