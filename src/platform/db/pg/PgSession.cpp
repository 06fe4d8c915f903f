/*
 * Runs one PostgreSQL connection through a libpq loaded at run time: it logs in, sends statements,
 * follows the transaction state and answers catalog requests. Execute sends a statement and
 * returns a cursor that streams its rows; m_active remembers that cursor, and Exec, Execute,
 * Commit and TransactionOpen close it before they use the connection. Internal lookups go through
 * Query, which reads a cursor to its end. m_cancelMutex guards the cancel handle and the socket
 * number, because a stop request or the link watch may need them while a statement is waiting.
 * Connect has to succeed before statements can be sent.
 */
#include "PgSession.h"

#include "PgCursor.h"
#include "PgTypes.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSessionSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/socket.h>

namespace {
using DbSessionSupport::MakeSet;
using DbSessionSupport::MetadataColumns;
using DbSessionSupport::Text;

// Takes the field type from the column description PgTypes builds and drops the rest; a modifier
// of -1 is PostgreSQL's way of saying that none was given.
TFieldType TypeOfOid(unsigned oid, int mod = -1)
{
    TDbColumnDesc d;
    PgTypes::Describe(oid, mod, d);
    return d.DataType;
}

// Parses an array literal of names ("{a,b,\"c d\"}") as libpq returns it in text form.
QStringList ArrayItems(const QString &input)
{
    QStringList out;
    // An array whose lower bound is not 1 (an oidvector cast to an array starts at 0) is
    // written with its bounds first: "[0:1]={23,23}". The items follow the "=".
    QString text = input;
    if (text.startsWith(QLatin1Char('['))) {
        // In "[0:1]={23,23}" the "=" is at index 5, so "{23,23}" remains. Bounds without a "="
        // leave an empty text and so no items.
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        text = eq < 0 ? QString() : text.mid(eq + 1);
    }
    // The loop skips the first and the last character as the braces, so anything shorter, such as
    // the empty text of a NULL array, has no items.
    if (text.size() < 2)
        return out;
    QString cur;
    // any records that the current item has begun: "{}" gives an empty list, while "{\"\"}" gives
    // one empty name.
    bool quoted = false, any = false;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the item. The bound keeps the closing brace out of it.
            if (c == QLatin1Char('\\') && i + 1 < text.size() - 1)
                cur += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            out.append(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // Commas store the items before them, so the last one is stored here: for "{a,b}" the loop
    // adds a and this adds b.
    if (any || !out.isEmpty())
        out.append(cur);
    return out;
}
// True for statements that only read, so that stopping them early loses nothing: the first
// word is SELECT, VALUES, TABLE, SHOW or EXPLAIN, or WITH without a data-changing word.
bool IsReadStatement(const QString &sql)
{
    const QString word = DbSessionSupport::FirstWord(sql);
    // SELECT ... INTO creates a table and so counts as writing. The test is a plain substring
    // search: a SELECT that merely has "into" inside a name counts too, and its rest is then read
    // instead of cancelled.
    if (word == QLatin1String("SELECT") || word == QLatin1String("VALUES") ||
        word == QLatin1String("TABLE") || word == QLatin1String("SHOW") ||
        word == QLatin1String("EXPLAIN"))
        return !sql.contains(QLatin1String("INTO"), Qt::CaseInsensitive) ||
               word != QLatin1String("SELECT");
    if (word == QLatin1String("WITH")) {
        // Whole words are matched, so a column called updated_at does not count as an UPDATE. A
        // word inside a string does count, which only gives up the early stop.
        static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        return !writes.match(sql).hasMatch();
    }
    return false;
}
} // namespace

// The session shares ownership of the loaded library, and so do the closures it hands out, so that
// the library's functions stay callable as long as one of them lives.
TPgSession::TPgSession(std::shared_ptr<TPgApi> api) : m_api(std::move(api)) {}

TPgSession::~TPgSession()
{
    Disconnect();
}

// Collects libpq keywords and values, logs in, makes the session settings and starts the link
// watch. If the login or a setting fails, the connection is freed and m_conn is null again before
// the error goes out, so the session counts as not connected.
void TPgSession::Connect(const TDbConnectionProperties &props)
{
    std::vector<QByteArray> keys, values;
    // Empty values are left out, so that libpq falls back on its own defaults for them, such as
    // the environment.
    auto add = [&](const char *k, const QString &v) {
        if (!v.isEmpty()) {
            keys.emplace_back(k);
            values.push_back(v.toUtf8());
        }
    };
    add("host", props.HostName);
    if (props.Port > 0)
        add("port", QString::number(props.Port));
    add("dbname", props.Database);
    add("user", props.User);
    add("password", props.Password);
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("Tavrimoor"));
    // Driver properties that are libpq connection keywords pass through; others belong to
    // other protocols and are ignored.
    QSet<QString> known;
    // The loaded library itself lists the keywords it knows, so the set fits whichever libpq is in
    // use. The list ends at a null keyword and has to be given back. Without a list, no driver
    // property passes.
    if (PQconninfoOption *opts = m_api->conndefaults()) {
        for (PQconninfoOption *o = opts; o->keyword; ++o)
            known.insert(QString::fromLatin1(o->keyword));
        m_api->conninfoFree(opts);
    }
    bool timeout = false;
    for (const QString &line : props.Properties) {
        // Only the first "=" splits the line: "options=-c geqo=off" gives options and "-c
        // geqo=off". Lines without "=" or without a name before it are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString k = line.left(eq).trimmed();
        if (!known.contains(k))
            continue;
        timeout = timeout || k == QLatin1String("connect_timeout");
        // These come after the fields set above, and libpq keeps the later of two values for one
        // keyword, so a non-empty property replaces the field.
        keys.push_back(k.toUtf8());
        values.push_back(line.mid(eq + 1).toUtf8());
    }
    // Without a limit, libpq would wait for a silent host as long as the system lets it. A login
    // that sets its own limit keeps it.
    if (!timeout)
        add("connect_timeout", QStringLiteral("15"));
    // A link that dies without a word (a host gone, a cable pulled) is noticed by TCP keepalive
    // probes and by a limit on unacknowledged data, where this libpq knows the keywords and the
    // login does not set them itself. (A server process that hangs still has its host answer
    // the probes: AbortOperation deals with that.)
    const std::pair<const char *, const char *> liveness[] = {{"keepalives", "1"},
                                                              {"keepalives_idle", "60"},
                                                              {"keepalives_interval", "10"},
                                                              {"keepalives_count", "6"},
                                                              {"tcp_user_timeout", "120000"}};
    // A keyword libpq does not know would make the whole login fail, hence the test against known.
    // With these values a silent peer is noticed after about 60 + 6 * 10 = 120 seconds, the same
    // span as the 120000 milliseconds for unacknowledged data.
    for (const auto &[key, value] : liveness) {
        const char *name = key; // (clang 14 cannot capture a structured binding)
        if (known.contains(QString::fromLatin1(name)) &&
            std::none_of(keys.begin(), keys.end(), [&](const QByteArray &b) { return b == name; }))
            add(name, QString::fromLatin1(value));
    }
    // These arrays only point into keys and values, which have to stay unchanged until the login
    // call returns. The null entries added below mark the end for libpq.
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // The link watch logs in with the same arguments, except that it waits at most 5 seconds, so
    // that asking an unreachable server ends soon. They are shared so that the asking closure does
    // not depend on the session.
    auto args = std::make_shared<std::vector<std::pair<QByteArray, QByteArray>>>();
    for (size_t i = 0; i < keys.size(); ++i)
        args->emplace_back(keys[i], keys[i] == "connect_timeout" ? QByteArray("5") : values[i]);
    m_connectArgs = std::move(args);
    m_conn = m_api->connectdbParams(k.data(), v.data(), 0);
    if (!m_conn)
        throw EDbError(QStringLiteral("Out of memory while connecting."), QStringLiteral("08001"));
    if (m_api->status(m_conn) != CONNECTION_OK) {
        // A refused login still yields a connection object, which holds the reason. The text is
        // copied out before finish frees it.
        const QString msg = QString::fromUtf8(m_api->errorMessage(m_conn)).trimmed();
        m_api->finish(m_conn);
        m_conn = nullptr;
        throw EDbError(msg, QStringLiteral("08001"));
    }
    // Notices ("table does not exist, skipping") would go to the process's standard error.
    m_api->setNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // Setup reads these two members, so they are set before it runs, and Renew needs them again
    // for a new link.
    m_readOnly = props.ReadOnly;
    m_level = props.TransactIsolationLevel;
    try {
        Setup();
    } catch (...) {
        m_api->finish(m_conn);
        m_conn = nullptr;
        throw;
    }
    m_autoCommit = props.AutoCommit;
    {
        QMutexLocker lock(&m_cancelMutex);
        m_cancel = NewCancel();
        m_socket = m_api->socket(m_conn);
        // A cut made on an earlier link must not be named as the cause when this one fails.
        m_linkCut = false;
    }
    WatchLink();
}

// Starts a watch over the current socket with two callbacks: one asks the server over a second
// login what this session's process is doing, the other shuts the socket down. It has to run again
// after each new link, since the socket and the server process id change with it.
void TPgSession::WatchLink()
{
    m_linkStalled = false;
    m_streamBroken = false;
    if (m_socket < 0 || !m_connectArgs)
        return;
    // The process id is read here, when the closure is made, and the library and arguments are
    // captured by value. The question to the server therefore does not touch this connection,
    // which may be busy in a waiting call.
    m_watch = std::make_unique<TDbLinkWatch>(
        m_socket,
        [api = m_api, args = m_connectArgs, pid = m_api->backendPID(m_conn)] {
            return SessionState(*api, *args, pid);
        },
        [this] {
            // Renew and Disconnect set the socket to -1 under this lock before they close it.
            // Without the check, the shutdown could hit a number the system has since given to
            // something else.
            QMutexLocker lock(&m_cancelMutex);
            if (m_socket < 0)
                return;
            // Set before the shutdown: the call waiting on the socket then fails, and Fail looks
            // here for the reason.
            m_linkStalled = true;
            ::shutdown(m_socket, SHUT_RDWR);
        },
        m_progress);
}

// Reads the state of process pid from pg_stat_activity over a short connection of its own. It uses
// nothing but its arguments, and each failure on the way (no memory, no login, a failed query, no
// row, a null state) leaves the answer at Unknown.
TDbLinkWatch::TServerSays
TPgSession::SessionState(const TPgApi &api,
                         const std::vector<std::pair<QByteArray, QByteArray>> &args, int pid)
{
    std::vector<const char *> k, v;
    for (const auto &[key, value] : args) {
        k.push_back(key.constData());
        v.push_back(value.constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn *c = api.connectdbParams(k.data(), v.data(), 0);
    if (!c)
        return TDbLinkWatch::TServerSays::Unknown;
    auto says = TDbLinkWatch::TServerSays::Unknown;
    if (api.status(c) == CONNECTION_OK) {
        const QByteArray id = QByteArray::number(pid);
        const char *vals[] = {id.constData()};
        PGresult *r = api.execParams(c, "SELECT state FROM pg_stat_activity WHERE pid = $1", 1,
                                     nullptr, vals, nullptr, nullptr, 0);
        // Only a session the server shows waiting for its client is idle. One it does not show
        // is not taken for gone: behind a pooler the link's pid is not the server's.
        if (r && api.resultStatus(r) == PGRES_TUPLES_OK && api.ntuples(r) == 1 &&
            !api.getisnull(r, 0, 0)) {
            const QByteArray state = api.getvalue(r, 0, 0);
            // "idle in transaction" begins with "idle" too and counts as waiting for the client;
            // "active" gives Working.
            says = state.startsWith("idle") ? TDbLinkWatch::TServerSays::Idle
                                            : TDbLinkWatch::TServerSays::Working;
        }
        // r may be null here, when the query could not be sent; PQclear accepts that.
        api.clear(r);
    }
    api.finish(c);
    return says;
}

// Makes the settings the other code counts on. It runs after the login and again in Renew, because
// a new link starts a server session with default settings. Exec throws if a setting fails; only
// the time zone may fail silently.
void TPgSession::Setup()
{
    // Dates arrive year first, whatever DateStyle the server is configured with, so that they have
    // one form to parse.
    Exec("SET DateStyle = 'ISO, YMD'");
    // A database without an encoding checks and converts nothing: the session passes bytes
    // as they are, as the server's own client does there.
    const char *server = m_api->parameterStatus(m_conn, "server_encoding");
    if (server && qstrcmp(server, "SQL_ASCII") == 0)
        Exec("SET client_encoding = 'SQL_ASCII'");
    // Time stamps with a zone arrive in the client's zone, so that their wall-clock value is
    // what the user expects; an unknown zone name keeps the server's setting.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        // SET takes no parameters, so the zone name goes through set_config, where false makes the
        // value last for the session instead of the transaction.
        const char *vals[] = {zone.constData()};
        PGresult *r = m_api->execParams(m_conn, "SELECT set_config('TimeZone', $1, false)", 1,
                                        nullptr, vals, nullptr, nullptr, 0);
        m_api->clear(r);
    }
    if (m_readOnly)
        Exec("SET default_transaction_read_only = on");
    SetTransactIsolation(m_level);
}

// Replaces the link by a new one with the same login, which gets rid of a result that is still
// arriving. An open transaction is lost with the old link. Nothing is thrown: if the reset fails,
// the connection stays bad and IsClosed says so.
void TPgSession::Renew() noexcept
{
    if (!m_conn)
        return;
    m_active = nullptr;
    // The watch ends first, then the cancel handle and the socket number are withdrawn, and only
    // then does reset close the old socket. In another order, a stop request could reach a socket
    // that is no longer this session's.
    m_watch.reset();
    {
        QMutexLocker lock(&m_cancelMutex);
        m_cancel.reset();
        m_socket = -1;
    }
    m_api->reset(m_conn);
    // The cancel handle and the socket stay empty then, so Cancel and ShutdownLink do nothing on
    // the failed link.
    if (m_api->status(m_conn) != CONNECTION_OK)
        return;
    try {
        Setup();
    } catch (...) {
        // The settings could not be made: the next statement meets the same failure.
    }
    {
        QMutexLocker lock(&m_cancelMutex);
        m_cancel = NewCancel();
        m_socket = m_api->socket(m_conn);
    }
    WatchLink();
}

// Keeps the same order as Renew: watch, cancel handle and socket, then the connection. A second
// call, or one without a connection, finds the members empty and skips finish.
void TPgSession::Disconnect() noexcept
{
    m_active = nullptr;
    m_watch.reset();
    {
        QMutexLocker lock(&m_cancelMutex);
        // A request already handed out by CancelRequest holds its own share of the handle, so this
        // does not free it while a cancel is being sent.
        m_cancel.reset();
        m_socket = -1;
    }
    if (m_conn)
        m_api->finish(m_conn);
    m_conn = nullptr;
}

// m_streamBroken covers a link that Fail has given up after an unreadable answer, although libpq
// may still report it as good.
bool TPgSession::IsClosed() const
{
    return !m_conn || m_streamBroken || m_api->status(m_conn) == CONNECTION_BAD;
}

// Follows the client_encoding the server last reported, so that a script's own SET takes effect at
// the next call. The set is rebuilt only when the name changes; without a connection or a report
// the last one stands. m_convertibleCharset keeps the last set that could be converted, as the one
// to return to.
const TDbCharset &TPgSession::Charset()
{
    const char *name = m_conn ? m_api->parameterStatus(m_conn, "client_encoding") : nullptr;
    if (name && m_charset.Name() != name) {
        m_charset = TDbCharset::FromPostgres(name);
        if (m_charset.Convertible())
            m_convertibleCharset = m_charset.Name();
    }
    return m_charset;
}

// Execute calls this ahead of its statement. If the session has been switched to a set that cannot
// be converted, the last convertible one is restored and an error is thrown: the waiting statement
// is not sent, but the next one can be.
void TPgSession::RefuseUnconvertibleCharset()
{
    // A copy, not a reference: the call of Charset() in the throw below changes the member to the
    // restored set, and the message needs both names.
    const TDbCharset refused = Charset();
    if (refused.Convertible())
        return;
    const char *vals[] = {m_convertibleCharset.constData()};
    PGresult *r = m_api->execParams(m_conn, "SELECT set_config('client_encoding', $1, false)", 1,
                                    nullptr, vals, nullptr, nullptr, 0);
    m_api->clear(r);
    throw EDbError(refused.RefusalText(Charset().Name()), QStringLiteral("22021"));
}

// Turns a failure into an exception and does not return. It takes over res and frees it, so
// callers must not clear it themselves; with null, the message comes from the connection. A lost
// link gives EDbConnectionLost, with 08006 if no SQLSTATE is known, and other failures give
// EDbError.
void TPgSession::Fail(PGresult *res)
{
    QString msg, state;
    if (res) {
        msg = Charset().Decode(m_api->resultErrorMessage(res)).trimmed();
        // The field is null when the result has no SQLSTATE, which becomes an empty string here;
        // the test below relies on that. Both texts are copied before res is freed.
        state = QString::fromLatin1(m_api->resultErrorField(res, PG_DIAG_SQLSTATE));
        m_api->clear(res);
        // Every error the server sends has a SQLSTATE: one without is libpq's own, an answer
        // it could not read as the protocol has it (a garbled row). What else the link brings
        // cannot be trusted, so the session is lost with it.
        if (state.isEmpty() && !IsClosed()) {
            {
                QMutexLocker lock(&m_cancelMutex);
                if (m_socket >= 0)
                    ::shutdown(m_socket, SHUT_RDWR);
            }
            // From here on IsClosed is true, which also makes this very error a lost connection.
            m_streamBroken = true;
            msg += DbSessionSupport::UnreadableAnswerNote();
        }
    }
    if (msg.isEmpty() && m_conn)
        msg = Charset().Decode(m_api->errorMessage(m_conn)).trimmed();
    if (msg.isEmpty())
        msg = QStringLiteral("Unknown PostgreSQL error.");
    if (IsClosed()) {
        // libpq's own text would only say that the connection closed. Where this side closed it,
        // the real cause is named, and a cut after an unanswered stop request goes before a stall.
        if (m_linkCut)
            msg = QStringLiteral("The server did not answer the request to stop, so the "
                                 "connection to it was closed (connection lost).");
        else if (m_linkStalled)
            msg = DbSessionSupport::StalledLinkMessage();
        throw EDbConnectionLost(msg, state.isEmpty() ? QStringLiteral("08006") : state);
    }
    throw EDbError(msg, state);
}

// Runs a command without parameters and drops its result. PQexec throws away whatever is still
// arriving, so an open cursor is closed first and can settle its own state.
void TPgSession::Exec(const char *sql)
{
    if (m_active)
        m_active->Close();
    NoteTransactionState();
    const auto waiting = Waiting();
    PGresult *r = m_api->exec(m_conn, sql);
    // A null result, from a failed send or lack of memory, counts as a fatal error. The empty
    // query is accepted because Ping sends one.
    const ExecStatusType st = r ? m_api->resultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        Fail(r);
    m_api->clear(r);
}

// Records, just before a request goes out, whether a transaction block is open; once the link is
// lost, libpq can no longer tell. An aborted block counts as open, since it still has to be ended.
void TPgSession::NoteTransactionState()
{
    const PGTransactionStatusType status =
        m_conn ? m_api->transactionStatus(m_conn) : PQTRANS_UNKNOWN;
    m_transactionAtRequest = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void TPgSession::CursorClosed(TPgCursor *cursor)
{
    // A cursor that closes late, after Renew has forgotten it or a newer one has taken its place,
    // must not clear the newer one's entry.
    if (m_active == cursor)
        m_active = nullptr;
}

// An empty query makes the full round trip without running anything, so a dead link shows as an
// error. Like other commands sent through Exec, it closes an open cursor.
void TPgSession::Ping()
{
    Exec("");
}

// The handle is made ahead of need, because getting it reads the connection, while sending a
// cancel needs the handle alone and can be done from another thread. Its deleter holds a share of
// the library. The result is empty if libpq gives no handle.
std::shared_ptr<PGcancel> TPgSession::NewCancel()
{
    PGcancel *c = m_api->getCancel(m_conn);
    if (!c)
        return {};
    return std::shared_ptr<PGcancel>(c, [api = m_api](PGcancel *p) { api->freeCancel(p); });
}

// The lock is held while the handle is fetched but not while the request travels, so a slow
// network does not block others. True means that the request was sent; the statement may still run
// to its end.
bool TPgSession::Cancel() noexcept
{
    std::function<bool()> request = CancelRequest();
    return request && request();
}

bool TPgSession::IsStopAnswer(const EDbError &e) const
{
    // query_canceled: what a cancel request leaves the statement with.
    return e.SqlState() == QLatin1String("57014") || IDbSession::IsStopAnswer(e);
}

// The returned function holds shares of the library and the handle, not of the session, so it can
// still be called after a disconnect. Without a link, the function is empty.
std::function<bool()> TPgSession::CancelRequest()
{
    QMutexLocker lock(&m_cancelMutex);
    if (!m_cancel)
        return {};
    return [api = m_api, cancel = m_cancel] {
        char err[256];
        return api->cancel(cancel.get(), err, sizeof err) == 1;
    };
}

// An open cursor is closed first: while rows are arriving, libpq reports the connection as active,
// which is not idle and would pass for an open transaction.
bool TPgSession::TransactionOpen(bool recorded)
{
    if (m_active)
        m_active->Close();
    // A BEGIN the user typed is known only to the server.
    return recorded || (m_conn && m_api->transactionStatus(m_conn) != PQTRANS_IDLE);
}

// For a server that does not answer a stop request. The shutdown wakes a call waiting in libpq but
// frees nothing under it, as finish would. m_linkCut is set first, so that Fail can name the
// cause.
void TPgSession::ShutdownLink() noexcept
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_socket < 0)
        return;
    m_linkCut = true;
    ::shutdown(m_socket, SHUT_RDWR);
}

// PostgreSQL commits each statement on its own unless a block is open, so with autocommit off a
// BEGIN goes ahead of the first statement. A block that is already open is kept.
void TPgSession::EnsureTransaction()
{
    if (!m_autoCommit && m_api->transactionStatus(m_conn) == PQTRANS_IDLE)
        Exec("BEGIN");
}

// Work done so far is committed when autocommit is switched on, since the block would otherwise
// stay open. If that COMMIT throws, m_autoCommit keeps its old value.
void TPgSession::SetAutoCommit(bool on)
{
    if (on && !m_autoCommit && m_api->transactionStatus(m_conn) == PQTRANS_INTRANS)
        Exec("COMMIT");
    m_autoCommit = on;
}

// Sets the level for transactions that begin later in this session; one already open keeps its
// own. tiNone sends nothing and leaves the server's default.
void TPgSession::SetTransactIsolation(TTransactIsolationLevel level)
{
    const char *sql = nullptr;
    switch (level) {
    case tiNone:
        return;
    case tiReadUncommitted:
        sql = "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ UNCOMMITTED";
        break;
    case tiReadCommitted:
        sql = "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED";
        break;
    case tiRepeatableRead:
        sql = "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ";
        break;
    case tiSerializable:
        sql = "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL SERIALIZABLE";
        break;
    }
    Exec(sql);
}

// Unlike EnsureTransaction, this does not look at m_autoCommit, because here the caller asks for a
// block outright.
void TPgSession::StartTransaction()
{
    if (m_api->transactionStatus(m_conn) == PQTRANS_IDLE)
        Exec("BEGIN");
}

// Sends COMMIT itself instead of through Exec, because it needs the command tag: the server
// answers the COMMIT of an aborted transaction with success and the tag ROLLBACK.
void TPgSession::Commit()
{
    if (m_api->transactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    // The cursor is closed before the state is noted, since an error among its remaining results
    // could still abort the transaction.
    if (m_active)
        m_active->Close();
    NoteTransactionState();
    m_sentIntoAbortedTransaction =
        m_api->transactionStatus(m_conn) == PQTRANS_INERROR ? QStringLiteral("COMMIT") : QString();
    const auto waiting = Waiting();
    PGresult *r = m_api->exec(m_conn, "COMMIT");
    if (!r || m_api->resultStatus(r) != PGRES_COMMAND_OK)
        Fail(r);
    // The tag points into the result, so it is copied before the result is freed.
    const QByteArray tag = m_api->cmdStatus(r);
    m_api->clear(r);
    CheckEndOfAbortedTransaction(tag.constData());
}

// Throws if a COMMIT or PREPARE TRANSACTION sent into an aborted transaction came back as
// ROLLBACK, which libpq reports as a success. The exchange empties the note, so it is judged once
// and does not carry over to a later statement. An empty note means that a ROLLBACK is what was
// asked for.
void TPgSession::CheckEndOfAbortedTransaction(const char *tag)
{
    const QString asked = std::exchange(m_sentIntoAbortedTransaction, QString());
    if (asked.isEmpty() || qstrcmp(tag, "ROLLBACK") != 0)
        return;
    throw EDbError(QStringLiteral("%1 ended in ROLLBACK: an earlier statement of the "
                                  "transaction failed, so none of its work was kept.")
                       .arg(asked),
                   QStringLiteral("25P02"));
}

// Answers from libpq's own record, without a round trip and without closing the cursor, unlike
// TransactionOpen. While a cursor streams, the answer is therefore empty.
std::optional<bool> TPgSession::TransactionOpenNow() const
{
    if (!m_conn)
        return std::nullopt;
    const PGTransactionStatusType status = m_api->transactionStatus(m_conn);
    if (status == PQTRANS_IDLE)
        return false;
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        return true;
    return std::nullopt; // busy or lost: the server has not said
}

bool TPgSession::MayCommit(const QString &sql) const
{
    // Outside a transaction block the server commits the statement's work as it ends.
    if (m_conn && m_api->transactionStatus(m_conn) == PQTRANS_IDLE &&
        !DbSessionSupport::OnlyReads(sql))
        return true;
    // Both words are needed: PREPARE alone names a statement for later use, while PREPARE
    // TRANSACTION stores the work on disk, where it outlives the session.
    const QStringList words = DbSessionSupport::LeadingWords(sql, 2);
    return DbSessionSupport::AsksToCommit(sql) ||
           (words.value(0) == QLatin1String("PREPARE") &&
            words.value(1) == QLatin1String("TRANSACTION"));
}

void TPgSession::Rollback()
{
    // While a cursor is streaming the state is active, not idle, so ROLLBACK is sent then as well,
    // after Exec has closed the cursor.
    if (m_api->transactionStatus(m_conn) != PQTRANS_IDLE)
        Exec("ROLLBACK");
}

QString TPgSession::ClientVersion() const
{
    // libpq packs its version as the major number times 10000 plus the minor one, so division and
    // remainder give the two parts.
    const int v = m_api->libVersion();
    return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
}

QString TPgSession::ServerVersion() const
{
    // Reported by the server at login and kept by libpq, so no query is needed, even while a
    // cursor is open.
    return m_conn ? QString::fromUtf8(m_api->parameterStatus(m_conn, "server_version")) : QString();
}

TDbDatabaseInfo TPgSession::DatabaseInfo()
{
    TDbDatabaseInfo i;
    i.ProductName = QStringLiteral("PostgreSQL");
    i.ProductVersion = ServerVersion();
    i.DriverName = QStringLiteral("libpq");
    i.DriverVersion = ClientVersion();
    // The server folds unquoted names to lower case. Catalogs are not offered because one
    // connection reaches a single database.
    i.SupportsMixedCaseIdentifiers = false;
    i.StoresLowerCaseIdentifiers = true;
    i.IdentifierQuoteString = QStringLiteral("\"");
    i.SupportsCatalogs = false;
    return i;
}

TSqlLiteralRules TPgSession::LiteralRules()
{
    TSqlLiteralRules R = TSqlLiteralRules::ForProtocol(QStringLiteral("postgresql"));
    // With standard_conforming_strings off the server reads a backslash in '...' as an escape
    // (every server since 9.1 reports the setting at connect).
    const char *Standard =
        m_conn ? m_api->parameterStatus(m_conn, "standard_conforming_strings") : nullptr;
    // A missing report counts as on, so a backslash is then an ordinary character. The setting is
    // read at each call, since a statement can change it.
    R.BackslashEscapes = Standard && qstrcmp(Standard, "off") == 0;
    return R;
}

// Goes through Execute and shares its effects: an open cursor is closed, and with autocommit off a
// transaction begins. The cursor lives until the end of the expression, when its rows have been
// read.
QVector<QVector<QVariant>> TPgSession::Query(const QString &sql,
                                             const QVector<TDbBoundValue> &params,
                                             QVector<TDbColumnDesc> *columns)
{
    return DbSessionSupport::ReadAndClose(*Execute(sql, params, 0), columns);
}

QString TPgSession::CurrentCatalog()
{
    const auto rows = Query(QStringLiteral("SELECT current_database()"), {});
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

QString TPgSession::CurrentSchema()
{
    const auto rows = Query(QStringLiteral("SELECT current_schema()"), {});
    // The server returns null if no schema of the search path exists, which becomes an empty
    // string here.
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

// Sends one statement and returns the cursor that streams its rows. The previous cursor is closed,
// the character set checked and the transaction opened before the state is noted and the statement
// sent, because the first three can send commands of their own and change that state.
std::unique_ptr<IDbCursor> TPgSession::Execute(const QString &sql,
                                               const QVector<TDbBoundValue> &params, int fetchSize)
{
    // The COPY data and the script's character set serve this one statement. They are taken out
    // before anything can throw, so that a failure does not leave them to the next one.
    std::optional<QByteArray> copyIn = std::exchange(m_copyIn, std::nullopt);
    const std::optional<TDbCharset> source = std::exchange(m_source, std::nullopt);
    if (!m_conn)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    // An unfinished cursor keeps the connection busy: libpq would refuse to send, and the state
    // tests below would see neither idle nor an open block.
    if (m_active)
        m_active->Close();
    // (A set chosen by a statement that returned rows, set_config, is refused here.)
    RefuseUnconvertibleCharset();
    EnsureTransaction();
    // A fetch stopped early is cancelled on the server only where that cannot undo anything:
    // a reading statement outside a transaction. Otherwise the rest is read and dropped.
    const bool mayCancel =
        m_autoCommit && m_api->transactionStatus(m_conn) == PQTRANS_IDLE && IsReadStatement(sql);
    // A script's text as its file holds it; other text in the session's character set, which
    // a script's own SET client_encoding changes. Parameter values are the session's.
    const TDbCharset &charset = Charset();
    const TDbCharset &textCharset = source ? *source : charset;
    const QByteArray text = textCharset.Encode(sql);
    // The data of a COPY is held as UTF-8 and goes out in the same character set as the statement
    // it belongs to.
    if (copyIn)
        copyIn = textCharset.FromUtf8(*copyIn);
    NoteTransactionState();
    if (m_api->transactionStatus(m_conn) == PQTRANS_INERROR) {
        // What the statement asks for is known only by its words here: the server answers
        // ROLLBACK alike to a ROLLBACK and to a COMMIT it turned into one.
        const QString word = DbSessionSupport::FirstWord(sql);
        // A SELECT is noted as COMMIT too, but without effect: the server answers it with an
        // error, not with the tag ROLLBACK. ROLLBACK TO a savepoint begins with ROLLBACK, so it is
        // not mistaken for a failed commit.
        m_sentIntoAbortedTransaction =
            word == QLatin1String("ROLLBACK") || word == QLatin1String("ABORT") ? QString()
            : word == QLatin1String("PREPARE") ? QStringLiteral("PREPARE TRANSACTION")
                                               : QStringLiteral("COMMIT");
    } else {
        m_sentIntoAbortedTransaction.clear();
    }
    int ok = 0;
    // Without parameters the text goes by the simple protocol, which accepts several statements in
    // one string; with parameters the server takes only one.
    if (params.isEmpty()) {
        ok = m_api->sendQuery(m_conn, text.constData());
    } else {
        const int n = int(params.size());
        // data owns the converted bytes, and values points into them. Each entry gets its final
        // content before its pointer is taken, and data has to live until the send call returns.
        std::vector<QByteArray> data;
        data.resize(size_t(n));
        std::vector<const char *> values(size_t(n), nullptr);
        std::vector<int> lengths(size_t(n), 0), formats(size_t(n), 0);
        // A type of 0 leaves it to the server to infer the parameter's type.
        std::vector<Oid> types(size_t(n), 0u);
        for (int i = 0; i < n; ++i) {
            const TDbBoundValue &p = params[i];
            types[size_t(i)] = PgTypes::ParamOid(p.DataType);
            // A null pointer is how libpq passes SQL NULL. The type has been set already, so the
            // server still knows what kind of null it is.
            if (!p.Value.isValid() || p.Value.isNull()) {
                values[size_t(i)] = nullptr;
                continue;
            }
            bool binary = false;
            data[size_t(i)] = PgTypes::ParamText(p.Value, &binary);
            // Text leaves PgTypes as UTF-8 and is converted to the session's set. Binary data must
            // keep its bytes, so it skips the conversion.
            if (!binary)
                data[size_t(i)] = charset.FromUtf8(data[size_t(i)]);
            values[size_t(i)] = data[size_t(i)].constData();
            // libpq reads the length for binary values only, where a zero byte does not end the
            // data; text ends at its terminating zero.
            lengths[size_t(i)] = int(data[size_t(i)].size());
            formats[size_t(i)] = binary ? 1 : 0;
            if (binary)
                types[size_t(i)] = 17;
        }
        ok = m_api->sendQueryParams(m_conn, text.constData(), n, types.data(), values.data(),
                                    lengths.data(), formats.data(), 0);
    }
    // There is no result yet, so Fail takes its message from the connection.
    if (!ok)
        Fail(nullptr);
    // This has to come after the send and before the first result is read; otherwise libpq would
    // collect the entire result in memory.
    m_api->setSingleRowMode(m_conn);
    Q_UNUSED(fetchSize); // rows stream one by one; the caller's chunk size bounds each Fetch
    // The constructor reads up to the first row, so an error in the statement is thrown here,
    // before m_active is set. The caller owns the cursor; m_active is a plain pointer that
    // CursorClosed clears.
    auto cursor = std::make_unique<TPgCursor>(*this, mayCancel, std::move(copyIn));
    m_active = cursor.get();
    return cursor;
}

// Replaces placeholders in the column descriptions by real names. A BaseTable of "#" and a table's
// oid marks a column to look up; others are left alone. One query fetches the columns of all the
// tables concerned, and being a statement it closes an open cursor.
QString TPgSession::ResolveBaseColumns(const QString &, QVector<TDbColumnDesc> &columns)
{
    QStringList oids;
    for (const TDbColumnDesc &c : columns)
        if (c.BaseTable.startsWith(QLatin1Char('#')))
            oids.append(c.BaseTable.mid(1));
    if (oids.isEmpty())
        return {};
    oids.removeDuplicates();
    const auto rows = Query(
        QStringLiteral("SELECT c.oid::int8, n.nspname, c.relname, a.attnum::int4, a.attname, "
                       "current_database() "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_attribute a ON a.attrelid = c.oid "
                       "WHERE c.oid = ANY($1::oid[]) AND a.attnum > 0 AND NOT a.attisdropped"),
        {Text(QLatin1Char('{') + oids.join(QLatin1Char(',')) + QLatin1Char('}'))});
    QHash<QString, const QVector<QVariant> *> byKey;
    // The hash points into rows, which is not changed after this loop.
    for (const auto &r : rows)
        byKey.insert(r[0].toString() + QLatin1Char('#') + r[3].toString(), &r);
    for (TDbColumnDesc &c : columns) {
        if (!c.BaseTable.startsWith(QLatin1Char('#')))
            continue;
        // BaseColumn has to bring its own "#": "#16385" and "#2" give "16385#2", the key made
        // above from oid 16385 and column number 2.
        const auto *r = byKey.value(c.BaseTable.mid(1) + c.BaseColumn, nullptr);
        // No match is possible for a system column, whose number is not above 0, or a table
        // dropped meanwhile. The placeholders are cleared so that they do not pass for names.
        if (!r) {
            c.BaseTable.clear();
            c.BaseColumn.clear();
            continue;
        }
        c.BaseCatalog = (*r)[5].toString();
        c.BaseSchema = (*r)[1].toString();
        c.BaseTable = (*r)[2].toString();
        c.BaseColumn = (*r)[4].toString();
    }
    return {};
}

// Looks a routine up in pg_proc and turns its signature into a parameter list. Of several
// overloads, the one with the lowest oid is taken. An empty schema stands for whatever the search
// path makes visible. Throws if nothing is found.
TPgSession::ProcInfo TPgSession::FindProcedure(const QString &schema, const QString &name)
{
    // Exact name first, then folded to lower case as the server folds unquoted names.
    const QString sql = QStringLiteral(
        "SELECT n.nspname, p.proname, p.prokind::text, p.proretset, p.prorettype::int8, "
        "format_type(p.prorettype, NULL), "
        "COALESCE(p.proallargtypes::int8[], p.proargtypes::int8[])::text, "
        "p.proargmodes::text, p.proargnames::text, "
        "(SELECT array_agg(format_type(t, NULL) ORDER BY o) FROM unnest(COALESCE(p.proallargtypes, "
        "p.proargtypes::oid[])) WITH ORDINALITY u(t, o))::text "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.proname = $2 AND p.prokind IN ('f', 'p') AND "
        "(n.nspname = $1 OR ($1 = '' AND pg_function_is_visible(p.oid))) "
        "ORDER BY p.oid LIMIT 1");
    QVector<QVector<QVariant>> rows = Query(sql, {Text(schema), Text(name)});
    // A name already in lower case would only repeat the same lookup. "GetTotal" is tried as it is
    // and then as "gettotal", with the schema folded as well.
    if (rows.isEmpty() && name != name.toLower())
        rows = Query(sql, {Text(schema.toLower() == schema ? schema : schema.toLower()),
                           Text(name.toLower())});
    if (rows.isEmpty())
        throw EDbError(QStringLiteral("Stored procedure %1 not found.")
                           .arg(schema.isEmpty() ? name : schema + QLatin1Char('.') + name),
                       QStringLiteral("42883"));
    const QVector<QVariant> &r = rows[0];
    ProcInfo info;
    info.schema = r[0].toString();
    info.name = r[1].toString();
    {
        const QByteArray k = r[2].toString().toLatin1();
        info.kind = k.isEmpty() ? 'f' : k.at(0);
    }
    info.returnsSet = r[3].toBool();
    const unsigned retType = unsigned(r[4].toLongLong());
    // The four lists run in parallel, one entry for each argument. The server leaves the modes
    // null when all arguments are inputs, and the names null when none is named; those lists are
    // then empty, and value() supplies a default.
    const QStringList types = ArrayItems(r[6].toString());
    const QStringList modes = ArrayItems(r[7].toString());
    const QStringList names = ArrayItems(r[8].toString());
    const QStringList typeNames = ArrayItems(r[9].toString());
    bool hasOut = false;
    for (const QString &m : modes)
        hasOut =
            hasOut || m == QLatin1String("o") || m == QLatin1String("b") || m == QLatin1String("t");
    // A function with OUT, INOUT or TABLE columns returns its values through them, so only one
    // without gets a separate result parameter, ahead of its arguments.
    if (info.kind == 'f' && retType != 2278 && !hasOut) { // 2278: void
        TDbProcParamDesc d;
        d.Name = QStringLiteral("ReturnValue");
        d.Direction = ptResult;
        d.DataType = TypeOfOid(retType);
        d.TypeName = r[5].toString();
        info.params.append(d);
    }
    for (int i = 0; i < types.size(); ++i) {
        TDbProcParamDesc d;
        d.Name = names.value(i);
        // The number counts all arguments, OUT ones included but not ReturnValue: an unnamed
        // second argument is "$2".
        if (d.Name.isEmpty())
            d.Name = QStringLiteral("$%1").arg(i + 1);
        // No mode means an input. A variadic argument, mode "v", falls through to ptInput as well.
        const QString m = modes.value(i, QStringLiteral("i"));
        d.Direction = m == QLatin1String("o") || m == QLatin1String("t")
                          ? ptOutput
                          : (m == QLatin1String("b") ? ptInputOutput : ptInput);
        d.DataType = TypeOfOid(unsigned(types[i].toLongLong()));
        d.TypeName = typeNames.value(i);
        info.params.append(d);
    }
    return info;
}

QVector<TDbProcParamDesc> TPgSession::DescribeProcedure(const QString &schema, const QString &name)
{
    return FindProcedure(schema, name).params;
}

// Builds a CALL or SELECT from the catalog's signature, reads all rows and returns them buffered
// with the output values. params is matched by position against the list DescribeProcedure gives,
// so it needs places for ReturnValue and outputs too.
std::unique_ptr<IDbCursor> TPgSession::CallProcedure(const QString &schema, const QString &name,
                                                     const QVector<TDbBoundValue> &params)
{
    const ProcInfo info = FindProcedure(schema, name);
    // The names come from the catalog in their exact case, so they have to be quoted or the server
    // would fold them. A quote inside is doubled: a"b becomes "a""b".
    auto quote = [](QString s) {
        return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    };
    const QString target = quote(info.schema) + QLatin1Char('.') + quote(info.name);
    QStringList args;
    QVector<TDbBoundValue> bound;
    for (int i = 0; i < info.params.size(); ++i) {
        const TDbProcParamDesc &d = info.params[i];
        if (d.Direction == ptResult)
            continue;
        if (d.Direction == ptOutput) {
            if (info.kind == 'p')
                args.append(QStringLiteral("NULL")); // procedures take their OUT arguments
            continue;
        }
        TDbBoundValue v = i < params.size() ? params[i] : TDbBoundValue();
        // The type is left open and settled by the cast in the text, as in "$1::integer", which
        // also steers the server to the overload that was looked up.
        v.DataType = ftUnknown;
        bound.append(v);
        // The placeholder counts bound values, not parameters: in a function with IN, OUT and IN
        // arguments the third one is $2.
        args.append(QStringLiteral("$%1::%2")
                        .arg(bound.size())
                        .arg(d.TypeName.isEmpty() ? QStringLiteral("unknown") : d.TypeName));
    }
    const QString sql =
        info.kind == 'p'
            ? QStringLiteral("CALL %1(%2)").arg(target, args.join(QStringLiteral(", ")))
            : QStringLiteral("SELECT * FROM %1(%2)").arg(target, args.join(QStringLiteral(", ")));
    QVector<TDbColumnDesc> cols;
    QVector<QVector<QVariant>> rows = Query(sql, bound, &cols);
    // Output values: a scalar result or the OUT and INOUT columns of the first row, in order.
    QVector<QVariant> outputs(info.params.size());
    // col moves on only at parameters that yield a value. With one IN and two OUT parameters,
    // outputs[1] and outputs[2] take columns 0 and 1. Without a row, the outputs stay invalid.
    int col = 0;
    for (int i = 0; i < info.params.size(); ++i) {
        const TParamType dir = info.params[i].Direction;
        if (dir == ptResult || dir == ptOutput || dir == ptInputOutput) {
            if (!rows.isEmpty() && col < rows[0].size())
                outputs[i] = rows[0][col];
            ++col;
        }
    }
    if (info.kind == 'p')
        rows.clear(); // CALL returns its OUT values only, no rows
    return std::make_unique<TDbBufferedCursor>(cols, rows, -1, outputs);
}

// Answers each kind of request from the system catalogs. Rows are matched with MetadataColumns by
// position, so a change to a select list has to keep the order of its columns.
std::unique_ptr<TDbDataSet> TPgSession::Metadata(TDbMetadataKind kind, const TDbMetadataArgs &a)
{
    // The patterns are those of LIKE, where "%" matches everything, so an empty pattern sets no
    // limit.
    auto likeOrAll = [](const QString &p) { return p.isEmpty() ? QStringLiteral("%") : p; };
    switch (kind) {
    case TDbMetadataKind::Catalogs:
        return MakeSet(MetadataColumns(TDbMetadataKind::Catalogs),
                       Query(QStringLiteral("SELECT datname FROM pg_database WHERE datallowconn "
                                            "AND NOT datistemplate ORDER BY 1"),
                             {}));
    case TDbMetadataKind::Schemas:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::Schemas),
            Query(QStringLiteral(
                      "SELECT nspname, current_database() FROM pg_namespace "
                      "WHERE nspname !~ '^pg_toast' AND nspname !~ '^pg_temp_' ORDER BY 1"),
                  {}));
    case TDbMetadataKind::TableTypes: {
        QVector<QVector<QVariant>> rows;
        // These are the names the CASE expression under Tables produces. The type filter compares
        // against them, so the two lists have to agree.
        for (const char *t : {"FOREIGN TABLE", "MATERIALIZED VIEW", "SEQUENCE", "SYSTEM TABLE",
                              "SYSTEM VIEW", "TABLE", "VIEW"})
            rows.append({QString::fromLatin1(t)});
        return MakeSet(MetadataColumns(TDbMetadataKind::TableTypes), rows);
    }
    case TDbMetadataKind::Tables: {
        // The type is computed by the CASE, and a WHERE cannot use a name given in its own select
        // list; hence the outer SELECT, to which the filter is added.
        QString sql = QStringLiteral(
            "SELECT * FROM (SELECT current_database() AS cat, n.nspname AS schem, c.relname AS "
            "name, "
            "CASE WHEN n.nspname IN ('pg_catalog', 'information_schema') THEN "
            "  CASE WHEN c.relkind IN ('v', 'm') THEN 'SYSTEM VIEW' ELSE 'SYSTEM TABLE' END "
            "ELSE CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'p' THEN 'TABLE' WHEN 'v' THEN 'VIEW' "
            "  WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'f' THEN 'FOREIGN TABLE' WHEN 'S' THEN "
            "'SEQUENCE' END END AS type, "
            "obj_description(c.oid, 'pg_class') AS remarks "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') AND n.nspname LIKE $1 AND c.relname "
            "LIKE $2 "
            "AND n.nspname !~ '^pg_toast') t");
        QVector<TDbBoundValue> p{Text(likeOrAll(a.SchemaPattern)), Text(likeOrAll(a.TablePattern))};
        if (!a.TableTypes.isEmpty()) {
            QStringList quoted;
            // Each type becomes a quoted array item: TABLE and VIEW give {"TABLE","VIEW"}.
            // Backslashes are doubled before quotes are escaped, or those added for the quotes
            // would be doubled too.
            for (QString t : a.TableTypes)
                quoted.append(QLatin1Char('"') +
                              t.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                  .replace(QLatin1Char('"'), QLatin1String("\\\"")) +
                              QLatin1Char('"'));
            sql += QStringLiteral(" WHERE type = ANY($3::text[])");
            p.append(Text(QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')));
        }
        sql += QStringLiteral(" ORDER BY type, schem, name");
        return MakeSet(MetadataColumns(TDbMetadataKind::Tables), Query(sql, p));
    }
    case TDbMetadataKind::Columns: {
        // Size and scale are unpacked from atttypmod, which is 4 more than the packed value.
        // numeric(10,2) has 10 * 65536 + 2 + 4 = 655366: less 4, the upper half gives 10 and the
        // lower 2. varchar(20) has 24.
        QVector<QVector<QVariant>> rows = Query(
            QStringLiteral(
                "SELECT current_database(), n.nspname, c.relname, a.attname, a.atttypid::int8, "
                "t.typname, "
                "CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 4 THEN a.atttypmod - 4 "
                "     WHEN a.atttypid = 1700 AND a.atttypmod > 4 THEN ((a.atttypmod - 4) >> 16) & "
                "65535 "
                "     WHEN t.typlen > 0 THEN t.typlen::int4 ELSE 0 END, "
                "0, "
                "CASE WHEN a.atttypid = 1700 AND a.atttypmod > 4 THEN (a.atttypmod - 4) & 65535 "
                "     WHEN a.atttypid IN (1083, 1114, 1184, 1266) THEN CASE WHEN a.atttypmod >= 0 "
                "THEN a.atttypmod ELSE 6 END "
                "     ELSE 0 END, "
                "CASE WHEN a.atttypid IN (20, 21, 23, 700, 701, 790, 1700) THEN 10 ELSE 0 END, "
                "CASE WHEN a.attnotnull THEN 0 ELSE 1 END, col_description(c.oid, a.attnum), "
                "pg_get_expr(d.adbin, d.adrelid), a.attnum::int4, CASE WHEN a.attnotnull THEN 'NO' "
                "ELSE 'YES' END "
                "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = "
                "a.atttypid "
                "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relname = $2 "
                "AND (n.nspname = $1 OR ($1 = '' AND pg_table_is_visible(c.oid))) AND a.attname "
                "LIKE $3 "
                "ORDER BY n.nspname, c.relname, a.attnum"),
            {Text(a.Schema), Text(a.Table), Text(likeOrAll(a.ColumnPattern))});
        // The query delivers the type's oid in the fifth column; callers get the number of the
        // field type instead.
        for (auto &r : rows)
            r[4] = int(TypeOfOid(unsigned(r[4].toLongLong())));
        return MakeSet(MetadataColumns(TDbMetadataKind::Columns), rows);
    }
    case TDbMetadataKind::PrimaryKeys:
    case TDbMetadataKind::IndexInfo: {
        const bool pk = kind == TDbMetadataKind::PrimaryKeys;
        // Gives one row for each index column, numbered from 1 by ord. An expression in an index
        // has attnum 0 and no attribute to join, so its text from pg_get_indexdef stands in for
        // the name.
        const QString sql =
            QStringLiteral(
                "SELECT current_database(), n.nspname, c.relname, NOT i.indisunique, ci.relname, "
                "k.ord::int4, "
                "COALESCE(a.attname, pg_get_indexdef(i.indexrelid, k.ord::int4, true)) "
                "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_class ci ON ci.oid = "
                "i.indexrelid "
                "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY k(attnum, ord) "
                "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum AND "
                "k.attnum > 0 "
                "WHERE c.relname = $2 AND (n.nspname = $1 OR ($1 = '' AND "
                "pg_table_is_visible(c.oid))) "
                "AND ($3 = 'f' OR %1) "
                "ORDER BY NOT i.indisunique, ci.relname, k.ord")
                .arg(pk ? QStringLiteral("i.indisprimary") : QStringLiteral("i.indisunique"));
        // The value 'f' lets all indexes through; with 't' the condition put in for %1 applies,
        // which is the primary key or uniqueness.
        QVector<QVector<QVariant>> rows =
            Query(sql, {Text(a.Schema), Text(a.Table),
                        Text((pk || a.UniqueOnly) ? QStringLiteral("t") : QStringLiteral("f"))});
        QVector<QVector<QVariant>> out;
        for (const auto &r : rows) {
            // Both kinds use the same row in a different order: a primary key lists column,
            // position and index name after the table, while index information puts uniqueness and
            // the index name first.
            if (pk)
                out.append({r[0], r[1], r[2], r[6], r[5], r[4]});
            else
                out.append({r[0], r[1], r[2], r[3], r[0], r[4], 3, r[5], r[6], QStringLiteral("A"),
                            QVariant(), QVariant(), QVariant()});
        }
        if (pk)
            return MakeSet(MetadataColumns(TDbMetadataKind::PrimaryKeys), out);
        return MakeSet(MetadataColumns(TDbMetadataKind::IndexInfo), out);
    }
    // A function that returns void is classed with the procedures, since neither yields a result
    // value.
    case TDbMetadataKind::Procedures:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::Procedures),
            Query(
                QStringLiteral(
                    "SELECT current_database(), n.nspname, p.proname, obj_description(p.oid, "
                    "'pg_proc'), "
                    "CASE WHEN p.prokind = 'p' OR p.prorettype = 'void'::regtype THEN 1 ELSE 2 END "
                    "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                    "WHERE p.prokind IN ('f', 'p') AND n.nspname LIKE $1 AND p.proname LIKE $2 "
                    "ORDER BY 2, 3"),
                {Text(likeOrAll(a.SchemaPattern)), Text(likeOrAll(a.ProcedurePattern))}));
    case TDbMetadataKind::ProcedureColumns: {
        // Throws for an unknown routine, so the caller gets an error instead of an empty set.
        const ProcInfo info = FindProcedure(a.Schema, a.Procedure);
        const QString cat = CurrentCatalog();
        QVector<QVector<QVariant>> rows;
        for (const TDbProcParamDesc &d : info.params)
            rows.append(DbSessionSupport::ProcedureColumnRow(cat, info.schema, info.name, d,
                                                             info.returnsSet));
        return MakeSet(MetadataColumns(TDbMetadataKind::ProcedureColumns), rows);
    }
    }
    throw EDbNotSupported(QStringLiteral("Unknown metadata request."));
}

