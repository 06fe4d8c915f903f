#include "MysqlSession.h"

#include "MysqlCharacters.h"
#include "MysqlCursor.h"
#include "MysqlLongValues.h"
#include "MysqlStmtCursor.h"
#include "MysqlStoredCalls.h"
#include "MysqlTypes.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbSessionSupport.h"
#include "platform/db/DbSingle.h"
#include "platform/db/DbStatementNames.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {
using DbSessionSupport::MakeSet;
using DbSessionSupport::MetadataColumns;
using DbSessionSupport::Text;

// Client and server error numbers that mean the session is gone.
bool IsLostConnection(unsigned code)
{
    switch (code) {
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection (extended)
    case 1927: // connection was killed
    case 4031: // disconnected for inactivity
    case 1053: // server shutdown in progress
        return true;
    default:
        return false;
    }
}

// Client error numbers that mean the server's answer could not be read: the library and the
// server no longer agree where in the stream they are.
bool IsBrokenStream(unsigned code)
{
    switch (code) {
    case 2000: // unknown error: an error packet too short to hold one
    case 2014: // commands out of sync
    case 2027: // malformed packet
        return true;
    default:
        return false;
    }
}

// The database a metadata request is about: the catalog, else the schema (this backend has
// one level of names), else the current database.
QString DatabaseArg(const QString &catalog, const QString &schema)
{
    return !catalog.isEmpty() ? catalog : schema;
}
// The first keyword of a statement, after blanks, comments and opening parentheses, in capitals.
QByteArray FirstKeyword(const QByteArray &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
            ++i;
        } else if (c == '#' || (c == '-' && i + 2 < n && sql[i + 1] == '-' &&
                                (sql[i + 2] == ' ' || sql[i + 2] == '\t'))) {
            const qsizetype e = sql.indexOf('\n', i);
            i = e < 0 ? n : e + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*' &&
                   !(i + 2 < n && sql[i + 2] == '!')) {
            const qsizetype e = sql.indexOf("*/", i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && ((sql[j] >= 'A' && sql[j] <= 'Z') || (sql[j] >= 'a' && sql[j] <= 'z')))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

// A statement that only reads (stopping it early changes nothing).
bool IsReadingStatement(const QByteArray &sql)
{
    const QByteArray word = FirstKeyword(sql);
    return word == "SELECT" || word == "WITH" || word == "SHOW" || word == "DESC" ||
           word == "DESCRIBE" || word == "EXPLAIN" || word == "VALUES" || word == "TABLE";
}

// A statement whose result columns are the query's own (so may be single-precision).
// Inside a versioned comment, as dumps write them, the statement it holds; trimmed.
QByteArray Unversioned(const QByteArray &sql)
{
    QByteArray trimmed = sql.trimmed();
    while (trimmed.startsWith("/*!") || trimmed.startsWith("/*M!")) {
        qsizetype i = trimmed.indexOf('!') + 1;
        while (i < trimmed.size() && std::isdigit(uchar(trimmed[i])))
            ++i;
        trimmed = trimmed.mid(i).trimmed();
    }
    return trimmed;
}

bool IsQuery(const QByteArray &sql)
{
    const QByteArray word = FirstKeyword(sql);
    return word == "SELECT" || word == "WITH" || word == "VALUES" || word == "TABLE";
}
} // namespace

QString TMysqlSession::PluginDir(const QString &asked, const QString &libraryPath)
{
    // A folder that is not there would make the library look for plug-ins in nowhere; Debian
    // keeps them in "<libdir>/libmariadb3/plugin". Without either, the library's own default.
    if (asked.isEmpty() || QFileInfo(asked).isDir())
        return asked;
    if (!libraryPath.isEmpty()) {
        const QString debian =
            QFileInfo(libraryPath).absolutePath() + QStringLiteral("/libmariadb3/plugin");
        if (QFileInfo(debian).isDir())
            return debian;
    }
    return QString();
}

TMysqlSession::TMysqlSession(std::shared_ptr<TMysqlApi> api) : m_api(std::move(api)) {}

TMysqlSession::~TMysqlSession()
{
    Disconnect();
}

MYSQL *TMysqlSession::Open(const TMysqlApi &api, const TDbConnectionProperties &props,
                           QString *error, unsigned *code, QString *state, bool forKill)
{
    MYSQL *my = api.init(nullptr);
    if (!my) {
        *error = QStringLiteral("Out of memory while connecting.");
        *code = 0;
        *state = QStringLiteral("HY001");
        return nullptr;
    }
    const unsigned timeout = forKill ? 5 : 15;
    api.options(my, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    if (forKill) {
        // A KILL is answered at once by a server that works at all. (The session's own
        // connection has no read limit: a long statement is legitimate there.)
        api.options(my, MYSQL_OPT_READ_TIMEOUT, &timeout);
        api.options(my, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    }
    api.options(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray pluginDir =
        PluginDir(props.Property(QStringLiteral("MYSQL_PLUGIN_DIR")), api.Library.ResolvedPath())
            .toLocal8Bit();
    if (!pluginDir.isEmpty())
        api.options(my, mysql_option(api.pluginDirOption), pluginDir.constData());
    const QByteArray host = props.HostName.toUtf8(), user = props.User.toUtf8(),
                     password = props.Password.toUtf8(), db = props.Database.toUtf8();
    // Found rows: an UPDATE that matches a row counts it even when the values did not change,
    // as record edits expect. Multiple results: CALL returns them.
    const unsigned long flags = CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS;
    if (!api.realConnect(my, host.isEmpty() ? nullptr : host.constData(),
                         user.isEmpty() ? nullptr : user.constData(), password.constData(),
                         db.isEmpty() ? nullptr : db.constData(), unsigned(qMax(0, props.Port)),
                         nullptr, flags)) {
        *error = QString::fromUtf8(api.error(my));
        *code = api.errNo(my);
        *state = QString::fromLatin1(api.sqlState(my));
        api.close(my);
        return nullptr;
    }
    return my;
}

void TMysqlSession::Connect(const TDbConnectionProperties &props)
{
    QString error, state;
    unsigned code = 0;
    MYSQL *my = Open(*m_api, props, &error, &code, &state);
    if (!my)
        throw EDbError(error.isEmpty() ? QStringLiteral("Could not connect to the server.") : error,
                       state.isEmpty() || state == QLatin1String("HY000") ? QStringLiteral("08001")
                                                                          : state,
                       int(code));
    m_my = my;
    m_lost = false;
    m_xaPrepared = false;
    m_charsetsUnknown = false;
    m_zoneUnknown = false;
    m_clientCharset = m_resultsCharset = m_convertibleClient = m_convertibleResults =
        TDbCharset::FromMysql("utf8mb4");
    {
        QMutexLocker lock(&m_cancelMutex);
        m_props = props;
        m_threadId = m_api->threadId(m_my);
        m_socket = m_api->getSocket ? int(m_api->getSocket(m_my)) : -1;
        m_linkCut = false;
        m_linkStalled = false;
    }
    if (m_socket >= 0)
        m_watch = std::make_unique<TDbLinkWatch>(
            m_socket,
            [api = m_api, props, id = m_threadId] {
                QByteArray command;
                if (!Command(*api, props, id, &command))
                    return TDbLinkWatch::TServerSays::Unknown;
                return command.isEmpty() || command == "Sleep"
                           ? TDbLinkWatch::TServerSays::Idle
                           : TDbLinkWatch::TServerSays::Working;
            },
            [this] { CutLink(m_linkStalled); }, m_progress);
    try {
        m_serverVersion = QString::fromUtf8(m_api->serverInfo(m_my));
        const auto settings = Query(QStringLiteral("SELECT @@lower_case_table_names, @@sql_mode, "
                                                   "@@time_zone, @@system_time_zone, "
                                                   "CONNECTION_ID()"),
                                    {});
        const QVector<QVariant> row = settings.value(0);
        m_lowerCaseTableNames = row.value(0).toInt();
        m_literalRules = LiteralRulesOf(row.value(1).toString());
        m_timeZone = row.value(2).toString();
        m_systemTimeZone = row.value(3).toString();
        // Behind a proxy the server's own id of the session is not the one the link was given:
        // the process list cannot tell of it, and the watch would take it for gone.
        if (row.value(4).toULongLong() != m_threadId)
            m_watch.reset();
        if (props.ReadOnly)
            Exec("SET SESSION TRANSACTION READ ONLY");
        SetTransactIsolation(props.TransactIsolationLevel);
        if (!props.AutoCommit)
            Exec("SET autocommit = 0");
    } catch (...) {
        m_watch.reset();
        {
            QMutexLocker lock(&m_cancelMutex);
            m_threadId = 0;
            m_socket = -1;
        }
        m_api->close(m_my);
        m_my = nullptr;
        throw;
    }
    QMutexLocker lock(&m_cancelMutex);
    if (m_socket >= 0) {
        // A link that dies without a word is noticed by TCP keepalive probes and by a limit on
        // unacknowledged data (failures are harmless: a local socket has neither).
        const int on = 1, idle = 60, interval = 10, count = 6;
        const unsigned userTimeout = 120000;
        ::setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    }
}

void TMysqlSession::Disconnect() noexcept
{
    if (m_active)
        m_active->Close();
    m_active = nullptr;
    m_watch.reset(); // before the socket goes (and outside the lock its cut takes)
    {
        QMutexLocker lock(&m_cancelMutex);
        m_threadId = 0;
        m_socket = -1;
    }
    if (m_my)
        m_api->close(m_my);
    m_my = nullptr;
}

bool TMysqlSession::IsClosed() const
{
    return !m_my || m_lost;
}

void TMysqlSession::Fail()
{
    Fail(m_my ? m_api->errNo(m_my) : 2006,
         m_my ? m_resultsCharset.Decode(m_api->error(m_my)).trimmed() : QString(),
         m_my ? QString::fromLatin1(m_api->sqlState(m_my)) : QString());
}

void TMysqlSession::Fail(unsigned code, QString msg, QString state)
{
    msg = msg.trimmed();
    if (msg.isEmpty())
        msg = QStringLiteral("Unknown MariaDB error.");
    if (state == QLatin1String("00000"))
        state.clear();
    const bool broken = !m_linkCut && !m_linkStalled && !IsLostConnection(code) &&
                        (IsBrokenStream(code) || LinkOutOfStep());
    if (broken) {
        // Whatever comes next on the link would be read as the answer to the next request.
        {
            QMutexLocker lock(&m_cancelMutex);
            if (m_socket >= 0)
                ::shutdown(m_socket, SHUT_RDWR);
        }
        msg += DbSessionSupport::UnreadableAnswerNote();
    }
    if (IsLostConnection(code) || m_linkCut || m_linkStalled || broken) {
        m_lost = true;
        if (m_linkCut)
            msg = QStringLiteral("The server did not answer the request to stop, so the "
                                 "connection to it was closed (connection lost).");
        else if (m_linkStalled)
            msg = DbSessionSupport::StalledLinkMessage();
        throw EDbConnectionLost(
            msg,
            state.isEmpty() || state == QLatin1String("HY000") ? QStringLiteral("08S01") : state,
            int(code));
    }
    throw EDbError(msg, state, int(code));
}

bool TMysqlSession::LinkOutOfStep() const
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_socket < 0)
        return false;
    pollfd p{m_socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void TMysqlSession::CursorClosed(IDbCursor *cursor)
{
    if (m_active == cursor)
        m_active = nullptr;
}

void TMysqlSession::Exec(const QByteArray &sql)
{
    std::unique_ptr<IDbCursor> c = Execute(QString::fromUtf8(sql), {}, 0);
    c->Close();
}

bool TMysqlSession::NoteCharsets()
{
    if (!m_my || !m_api->sessionTrackFirst || !m_api->sessionTrackNext)
        return false;
    // Name and value, one after the other, for each variable the answer changed.
    const char *data = nullptr;
    size_t length = 0;
    if (m_api->sessionTrackFirst(m_my, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
        return false;
    bool reported = false;
    do {
        const QByteArray name(data, qsizetype(length));
        if (m_api->sessionTrackNext(m_my, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
            break;
        const QByteArrayView value(data, qsizetype(length));
        if (name == "character_set_client") {
            m_clientCharset = TDbCharset::FromMysql(value);
            reported = true;
        } else if (name == "character_set_results") {
            // NULL: results come in each column's own character set, as stored.
            m_resultsCharset = TDbCharset::FromMysql(value);
            reported = true;
        } else if (name == "time_zone") {
            m_timeZone = QString::fromUtf8(value);
            m_zoneReported = true;
            m_zoneUnknown = false;
        }
    } while (m_api->sessionTrackNext(m_my, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) == 0);
    return reported;
}

bool TMysqlSession::MaySetTimeZone(const QByteArray &sql)
{
    const QByteArray trimmed = Unversioned(sql);
    const QByteArray word = FirstKeyword(trimmed);
    if (word == "SET")
        return trimmed.toLower().contains("time_zone");
    // Statements that run SQL their text does not show; a routine's SET time_zone outlives it.
    return word == "CALL" || MaySetCharsets(trimmed);
}

bool TMysqlSession::ReadsLastStatement(const QString &sql)
{
    for (const char *word : {"row_count", "found_rows", "warning", "error", "diagnostics"})
        if (sql.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

QString TMysqlSession::ResultTimeZone() const
{
    return ShownZone(m_resultTimeZone);
}

QString TMysqlSession::ShownZone(const QString &zone) const
{
    // The server's own zone is an offset only where it is UTC.
    if (zone.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0)
        return m_systemTimeZone == u"UTC" ? QStringLiteral("+00:00")
                                          : QStringLiteral("SYSTEM (%1)").arg(m_systemTimeZone);
    return zone;
}

void TMysqlSession::ProveResultZone(QVector<TDbColumnDesc> &columns) noexcept
{
    const auto zoned = [](const TDbColumnDesc &c) {
        return c.TypeName == u"TIMESTAMP" && !c.TimeZone.isEmpty();
    };
    if (std::none_of(columns.begin(), columns.end(), zoned))
        return;
    // Setting the zone to itself makes the server report it, and leaves FOUND_ROWS(), the
    // warnings and the diagnostics of the user's query as they were (a SELECT would reset
    // FOUND_ROWS()). A server that does not track time_zone says nothing: the zone is unknown.
    static const char sql[] = "SET @@session.time_zone = @@session.time_zone";
    const auto waiting = Waiting();
    m_zoneReported = false;
    if (m_my && !m_lost && !m_xaPrepared && m_api->realQuery(m_my, sql, sizeof sql - 1) == 0)
        NoteCharsets();
    if (!m_zoneReported)
        m_zoneUnknown = true;
    const QString now = m_zoneReported ? ShownZone(m_timeZone) : QString();
    for (TDbColumnDesc &c : columns)
        if (zoned(c) && c.TimeZone != now)
            c.TimeZone.clear();
}

bool TMysqlSession::MaySetCharsets(const QByteArray &sql)
{
    const QByteArray trimmed = Unversioned(sql);
    // Statements that run SQL their text does not show: a prepared or immediate statement, a
    // compound statement (labelled or not). A stored routine's own changes end with it.
    static const QRegularExpression compound(
        QStringLiteral("^\\s*(\\w+|`[^`]*`)\\s*:(?!=)|\\bBEGIN\\s+NOT\\s+ATOMIC\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QByteArray word = FirstKeyword(trimmed);
    for (const char *running : {"EXECUTE", "IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR"})
        if (word == running)
            return true;
    if (compound.match(QString::fromLatin1(trimmed)).hasMatch())
        return true;
    // SET NAMES, SET CHARACTER SET, SET [@@][session.]character_set_...
    if (word != "SET")
        return false;
    const QByteArray lower = trimmed.toLower();
    return lower.contains("names") || lower.contains("character") || lower.contains("charset");
}

void TMysqlSession::RefuseUnconvertibleCharsets()
{
    if (m_clientCharset.Convertible() && m_resultsCharset.Convertible()) {
        m_convertibleClient = m_clientCharset;
        m_convertibleResults = m_resultsCharset;
        return;
    }
    const TDbCharset refused =
        m_clientCharset.Convertible() ? m_resultsCharset : m_clientCharset;
    m_clientCharset = m_convertibleClient;
    m_resultsCharset = m_convertibleResults;
    const QByteArray client = m_clientCharset.Name();
    const QByteArray results = m_resultsCharset.Name().isEmpty() ? QByteArrayLiteral("NULL")
                                                                 : m_resultsCharset.Name();
    const QByteArray sql = "SET character_set_client = " + client +
                           ", character_set_connection = " + client +
                           ", character_set_results = " + results;
    if (m_api->realQuery(m_my, sql.constData(), (unsigned long)sql.size()) != 0)
        Fail();
    throw EDbError(refused.RefusalText(client), QStringLiteral("HY000"));
}

void TMysqlSession::AskCharsets()
{
    static const char sql[] = "SELECT @@character_set_client, @@character_set_results";
    if (m_api->realQuery(m_my, sql, sizeof sql - 1) != 0)
        Fail();
    MYSQL_RES *res = m_api->storeResult(m_my);
    if (!res)
        Fail();
    const MYSQL_ROW row = m_api->fetchRow(res);
    if (row) {
        const unsigned long *lengths = m_api->fetchLengths(res);
        const auto charset = [&](int i) {
            return row[i] ? TDbCharset::FromMysql(QByteArrayView(row[i], qsizetype(lengths[i])))
                          : TDbCharset::FromMysql("");
        };
        m_clientCharset = charset(0);
        m_resultsCharset = charset(1);
    }
    m_api->freeResult(res);
}

void TMysqlSession::AskTimeZone()
{
    static const char sql[] = "SELECT @@time_zone";
    const auto waiting = Waiting();
    if (m_api->realQuery(m_my, sql, sizeof sql - 1) != 0)
        return; // still unknown
    MYSQL_RES *res = m_api->storeResult(m_my);
    if (!res)
        return;
    if (const MYSQL_ROW row = m_api->fetchRow(res); row && row[0]) {
        m_timeZone = QString::fromUtf8(row[0], qsizetype(m_api->fetchLengths(res)[0]));
        m_zoneUnknown = false;
    }
    m_api->freeResult(res);
}

std::optional<bool> TMysqlSession::AskBackslashEscapes()
{
    static const char sql[] = "SELECT @@SESSION.sql_mode";
    const auto waiting = Waiting();
    if (m_api->realQuery(m_my, sql, sizeof sql - 1) != 0)
        return std::nullopt; // a refusal changes nothing in the session
    MYSQL_RES *res = m_api->storeResult(m_my);
    if (!res)
        return std::nullopt;
    const MYSQL_ROW row = m_api->fetchRow(res);
    std::optional<bool> escapes;
    if (row) {
        const unsigned long *lengths = m_api->fetchLengths(res);
        m_literalRules = LiteralRulesOf(
            row[0] ? QString::fromLatin1(row[0], qsizetype(lengths[0])) : QString());
        escapes = m_literalRules.BackslashEscapes;
    }
    m_api->freeResult(res);
    return escapes;
}

void TMysqlSession::NoteTransactionState()
{
    // The status flags of the server's last answer; a BEGIN the user typed shows there.
    unsigned int status = 0;
    if (m_api->getInfo && m_my &&
        m_api->getInfo(m_my, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0)
        m_transactionAtRequest = (status & SERVER_STATUS_IN_TRANS) != 0 && !m_xaPrepared;
    else
        m_transactionAtRequest = false;
}

std::optional<bool> TMysqlSession::TransactionOpenNow() const
{
    // The status flags of the server's last answer (an implicit commit by DDL included).
    unsigned int status = 0;
    if (!m_api->getInfo || !m_my || m_lost ||
        m_api->getInfo(m_my, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return std::nullopt;
    return (status & SERVER_STATUS_IN_TRANS) != 0 && !m_xaPrepared;
}

void TMysqlSession::NoteXaBranch(const QString &sql)
{
    const QStringList words = DbSessionSupport::LeadingWords(sql, 2);
    if (words.value(0) != QLatin1String("XA"))
        return;
    if (words.value(1) == QLatin1String("PREPARE"))
        m_xaPrepared = true;
    else if (words.value(1) == QLatin1String("COMMIT") ||
             words.value(1) == QLatin1String("ROLLBACK"))
        m_xaPrepared = false;
}

bool TMysqlSession::MayCommit(const QString &sql) const
{
    // Under autocommit, outside a transaction, the server commits the statement's work as it
    // ends.
    unsigned int status = 0;
    if (m_api->getInfo && m_my && !m_lost &&
        m_api->getInfo(m_my, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
        (status & SERVER_STATUS_AUTOCOMMIT) != 0 && (status & SERVER_STATUS_IN_TRANS) == 0 &&
        !DbSessionSupport::OnlyReads(sql))
        return true;
    const QStringList words = DbSessionSupport::LeadingWords(sql, 2);
    const QString first = words.value(0);
    if (first == QLatin1String("XA"))
        return words.value(1) == QLatin1String("COMMIT") ||
               words.value(1) == QLatin1String("PREPARE");
    if (first == QLatin1String("SET"))
        return sql.contains(QLatin1String("autocommit"), Qt::CaseInsensitive);
    static const QStringList committing = {
        QStringLiteral("COMMIT"),   QStringLiteral("BEGIN"),     QStringLiteral("START"),
        QStringLiteral("CREATE"),   QStringLiteral("ALTER"),     QStringLiteral("DROP"),
        QStringLiteral("RENAME"),   QStringLiteral("TRUNCATE"),  QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("LOCK"),      QStringLiteral("UNLOCK"),
        QStringLiteral("FLUSH"),    QStringLiteral("ANALYZE"),   QStringLiteral("CHECK"),
        QStringLiteral("OPTIMIZE"), QStringLiteral("REPAIR"),    QStringLiteral("CACHE"),
        QStringLiteral("LOAD"),     QStringLiteral("RESET"),     QStringLiteral("CHANGE"),
        QStringLiteral("INSTALL"),  QStringLiteral("UNINSTALL"), QStringLiteral("CALL")};
    return committing.contains(first);
}

void TMysqlSession::Ping()
{
    if (!m_my || m_lost)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    if (m_active)
        m_active->Close();
    NoteTransactionState();
    const auto waiting = Waiting();
    if (m_api->ping(m_my) != 0)
        Fail();
}

bool TMysqlSession::OnOwnConnection(const TMysqlApi &api, TDbConnectionProperties props,
                                    const std::function<bool(MYSQL *)> &ask) noexcept
{
    // The running statement holds the session's connection: a second, short-lived one asks.
    bool ok = false;
    try {
        if (api.threadInit)
            api.threadInit();
        props.ReadOnly = false;
        QString error, state;
        unsigned code = 0;
        if (MYSQL *other = Open(api, props, &error, &code, &state, true)) {
            ok = ask(other);
            api.close(other);
        }
        if (api.threadEnd)
            api.threadEnd();
    } catch (...) {
        ok = false;
    }
    return ok;
}

bool TMysqlSession::Kill(const TMysqlApi &api, TDbConnectionProperties props,
                         unsigned long id) noexcept
{
    if (id == 0)
        return false;
    // Only the statement ends; the session and its transaction stay.
    return OnOwnConnection(api, std::move(props), [&](MYSQL *killer) {
        const QByteArray sql = "KILL QUERY " + QByteArray::number(qulonglong(id));
        return api.realQuery(killer, sql.constData(), (unsigned long)sql.size()) == 0;
    });
}

bool TMysqlSession::Command(const TMysqlApi &api, TDbConnectionProperties props,
                            unsigned long id, QByteArray *command) noexcept
{
    if (id == 0)
        return false;
    return OnOwnConnection(api, std::move(props), [&](MYSQL *asker) {
        const QByteArray sql = "SELECT COMMAND FROM information_schema.PROCESSLIST WHERE ID = " +
                               QByteArray::number(qulonglong(id));
        if (api.realQuery(asker, sql.constData(), (unsigned long)sql.size()) != 0)
            return false;
        MYSQL_RES *result = api.storeResult(asker);
        if (!result)
            return false;
        command->clear();
        if (MYSQL_ROW row = api.fetchRow(result); row && row[0])
            *command = QByteArray(row[0]);
        api.freeResult(result);
        return true;
    });
}

bool TMysqlSession::Working(const TMysqlApi &api, TDbConnectionProperties props,
                            unsigned long id) noexcept
{
    // The server works on the session's statement while its thread runs one (Query, Execute,
    // Fetch) or undoes a killed one (Killed, or Query again while a stopped statement rolls
    // back). An idle thread (Sleep) whose answer never came is a link that lost it.
    QByteArray command;
    return Command(api, std::move(props), id, &command) &&
           (command == "Query" || command == "Execute" || command == "Fetch" ||
            command == "Killed");
}

bool TMysqlSession::Cancel() noexcept
{
    TDbConnectionProperties props;
    unsigned long id = 0;
    {
        QMutexLocker lock(&m_cancelMutex);
        props = m_props;
        id = m_threadId;
    }
    return Kill(*m_api, props, id);
}

std::function<bool()> TMysqlSession::CancelRequest()
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_threadId == 0)
        return {};
    return [api = m_api, props = m_props, id = m_threadId] { return Kill(*api, props, id); };
}

bool TMysqlSession::IsStopAnswer(const EDbError &e) const
{
    // ER_QUERY_INTERRUPTED: what KILL QUERY leaves the statement with.
    return e.NativeCode() == 1317 || IDbSession::IsStopAnswer(e);
}

std::function<bool()> TMysqlSession::WorkingRequest()
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_threadId == 0)
        return {};
    return [api = m_api, props = m_props, id = m_threadId] { return Working(*api, props, id); };
}

void TMysqlSession::CutLink(std::atomic<bool> &reason) noexcept
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_socket < 0)
        return;
    reason = true;
    ::shutdown(m_socket, SHUT_RDWR);
}

void TMysqlSession::ShutdownLink() noexcept
{
    CutLink(m_linkCut);
}

bool TMysqlSession::TransactionOpen(bool recorded)
{
    if (m_xaPrepared)
        return false;
    if (recorded)
        return true;
    // A START TRANSACTION the user typed is known only to the server (MySQL 8 lacks the
    // variable: then the record stands).
    try {
        const auto rows = Query(QStringLiteral("SELECT @@in_transaction"), {});
        return !rows.isEmpty() && !rows[0].isEmpty() && rows[0][0].toInt() != 0;
    } catch (const EDbConnectionLost &) {
        throw;
    } catch (const EDbError &) {
        return recorded;
    }
}

void TMysqlSession::SetAutoCommit(bool on)
{
    Exec(on ? "SET autocommit = 1" : "SET autocommit = 0");
}

void TMysqlSession::SetTransactIsolation(TTransactIsolationLevel level)
{
    switch (level) {
    case tiNone:
        return;
    case tiReadUncommitted:
        Exec("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
        return;
    case tiReadCommitted:
        Exec("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
        return;
    case tiRepeatableRead:
        Exec("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        return;
    case tiSerializable:
        Exec("SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE");
        return;
    }
}

void TMysqlSession::StartTransaction()
{
    Exec("START TRANSACTION");
}

void TMysqlSession::Commit()
{
    Exec("COMMIT");
}

void TMysqlSession::Rollback()
{
    Exec("ROLLBACK");
}

QString TMysqlSession::ClientVersion() const
{
    return QString::fromUtf8(m_api->clientInfo());
}

TDbDatabaseInfo TMysqlSession::DatabaseInfo()
{
    TDbDatabaseInfo i;
    i.ProductName = m_serverVersion.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
                        ? QStringLiteral("MariaDB")
                        : QStringLiteral("MySQL");
    i.ProductVersion = m_serverVersion;
    i.DriverName = QFileInfo(m_api->Library.File()).fileName();
    i.DriverVersion = ClientVersion();
    // Table names follow the server's lower_case_table_names setting.
    i.SupportsMixedCaseIdentifiers = m_lowerCaseTableNames == 0;
    i.StoresLowerCaseIdentifiers = m_lowerCaseTableNames == 1;
    i.StoresMixedCaseIdentifiers = m_lowerCaseTableNames != 1;
    i.IdentifierQuoteString = QStringLiteral("`");
    i.SupportsCatalogs = true;
    i.SupportsSchemas = false;
    return i;
}

TSqlLiteralRules TMysqlSession::LiteralRules()
{
    return m_literalRules;
}

TSqlLiteralRules TMysqlSession::LiteralRulesOf(const QString &sqlMode)
{
    const QStringList mode = sqlMode.toUpper().split(u',');
    TSqlLiteralRules r = TSqlLiteralRules::ForProtocol(QStringLiteral("mysql"));
    r.BackslashEscapes = !mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
    r.DoubleQuotedStrings = !mode.contains(QLatin1String("ANSI_QUOTES"));
    return r;
}

QByteArray TMysqlSession::BindText(const QString &sql, const QVector<TDbBoundValue> &params,
                                   const TDbCharset &clientCharset,
                                   const TSqlLiteralRules &literalRules,
                                   QVector<int> *longParams, const TDbCharset *textCharset,
                                   std::optional<bool> backslashEscapes)
{
    const QByteArray in = (textCharset ? *textCharset : clientCharset).Encode(sql);
    QByteArray out;
    out.reserve(in.size() + params.size() * 16);
    const auto text = [&clientCharset, backslashEscapes](const QString &value) {
        return MysqlTypes::TextLiteral(value, clientCharset, backslashEscapes);
    };
    // The server reads the text by the characters of its client set: a second byte of one
    // (0x5C, 0x60 in SJIS, GBK, Big5) is no backslash or backtick of its own.
    const TMysqlCharacters characters(clientCharset.Name());
    int next = 0;
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = in[i];
        if (const qsizetype w = characters.Length(in, i); w > 1) {
            out += in.mid(i, w);
            i += w;
        } else if (c == '\'' || c == '"' || c == '`') {
            // The marks inside are text; the session's SQL mode says where a backslash escapes.
            const bool backslash = literalRules.BackslashEscapes &&
                                   (c == '\'' || (c == '"' && literalRules.DoubleQuotedStrings));
            qsizetype j = i + 1;
            while (j < n) {
                if (const qsizetype w = characters.Length(in, j); w > 1) {
                    j += w;
                    continue;
                }
                if (in[j] == '\\' && backslash) {
                    j += 2;
                    continue;
                }
                if (in[j] == c) {
                    if (j + 1 < n && in[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += in.mid(i, j - i);
            i = j;
        } else if ((c == '-' && i + 1 < n && in[i + 1] == '-' &&
                    (i + 2 == n || uchar(in[i + 2]) <= 0x20 || in[i + 2] == 0x7f)) ||
                   c == '#') {
            qsizetype j = in.indexOf('\n', i);
            j = j < 0 ? n : j;
            out += in.mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*' && !(i + 2 < n && in[i + 2] == '!')) {
            qsizetype j = in.indexOf("*/", i + 2);
            j = j < 0 ? n : j + 2;
            out += in.mid(i, j - i);
            i = j;
        } else if (c == '?') {
            if (next >= params.size())
                throw EDbUsageError(
                    QStringLiteral("The statement has more parameter markers than values."));
            const TDbBoundValue &p = params[next];
            if (longParams && MysqlLongValues::IsLong(p.Value)) {
                out += MysqlLongValues::Variable(int(longParams->size()));
                longParams->append(next);
            } else {
                out += MysqlTypes::Literal(p.Value, text, p.DataType);
            }
            ++next;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (next != params.size())
        throw EDbUsageError(
            QStringLiteral("The statement has fewer parameter markers than values."));
    return out;
}

std::unique_ptr<IDbCursor>
TMysqlSession::Execute(const QString &sql, const QVector<TDbBoundValue> &params, int fetchSize)
{
    Q_UNUSED(fetchSize); // rows stream from the connection; the caller's chunk bounds each Fetch
    if (!m_my || m_lost)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    if (m_active)
        m_active->Close();
    // A statement that may have changed the character sets without a word, and whose rows
    // came before the server could be asked: asked before this one goes out.
    if (std::exchange(m_charsetsUnknown, false)) {
        const auto waiting = Waiting();
        AskCharsets();
        RefuseUnconvertibleCharsets();
    }
    NoteTransactionState();
    QVector<int> longParams;
    // A script's text as its file holds it; other text in the session's character set, which
    // a script's own SET NAMES changes.
    const std::optional<TDbCharset> source = std::exchange(m_source, std::nullopt);
    const TDbCharset &textCharset = source ? *source : m_clientCharset;
    // How a backslash reads is asked only where a value or the text around the markers holds
    // one: a script may change the SQL mode, which the server does not report. The question
    // resets ROW_COUNT() and FOUND_ROWS(): a statement that reads them keeps the hexadecimal
    // form for values, and its markers must be the same whichever way a backslash reads.
    const bool inText = !params.isEmpty() && sql.contains(u'\\');
    const bool inValue = std::any_of(params.begin(), params.end(), [](const TDbBoundValue &p) {
        return p.Value.typeId() == QMetaType::QString && p.Value.toString().contains(u'\\');
    });
    const bool mayAsk = !sql.contains(QLatin1String("row_count"), Qt::CaseInsensitive) &&
                        !sql.contains(QLatin1String("found_rows"), Qt::CaseInsensitive);
    const std::optional<bool> escapes =
        (inText || inValue) && mayAsk ? AskBackslashEscapes() : std::nullopt;
    const QByteArray text =
        params.isEmpty() ? textCharset.Encode(sql)
                         : BindText(sql, params, m_clientCharset, m_literalRules, &longParams,
                                    &textCharset, escapes);
    if (inText && !escapes) {
        TSqlLiteralRules other = m_literalRules;
        other.BackslashEscapes = !other.BackslashEscapes;
        QVector<int> otherLong;
        bool same = false;
        try {
            same = BindText(sql, params, m_clientCharset, other, &otherLong, &textCharset,
                            escapes) == text;
        } catch (const EDbUsageError &) {
        }
        if (!same)
            throw EDbUsageError(QStringLiteral(
                "The statement's text holds a backslash, and how the session reads one cannot "
                "be asked now: its parameter values are not sent."));
    }
    // Time stamps come in the session's zone, known before a statement that may change it
    // while its rows come. Where it is unknown, it is asked before a query that does not read
    // what the question resets (the last statement's counts and warnings), itself or through
    // a stored function. Such a function may also move the zone, even for one row and back
    // for the next, which neither the server's answer nor the zone once the rows are read
    // shows: a statement that may call one has its time stamps in no known zone.
    const bool callsStored = MysqlStoredCalls::MayCall(sql, IsQuery(text));
    const bool mayMoveZone = callsStored || MaySetTimeZone(text);
    if (m_zoneUnknown && IsQuery(text) && !ReadsLastStatement(sql) && !callsStored)
        AskTimeZone();
    m_resultTimeZone = mayMoveZone || m_zoneUnknown ? QString() : m_timeZone;
    m_zoneReported = false;
    const auto waiting = Waiting(); // the text is built: from here on the link is waited on
    MysqlLongValues::SendAhead(*m_api, m_my, text, params, longParams, m_clientCharset,
                               [this](unsigned code, const QString &msg, const QString &state) {
                                   Fail(code, msg, state);
                               });
    if (std::unique_ptr<IDbCursor> binary = ExecuteForSingles(text)) {
        // A procedure may set the zone; its answer is read with its rows.
        m_zoneUnknown = m_zoneUnknown || mayMoveZone;
        m_active = binary.get();
        return binary;
    }
    if (m_api->realQuery(m_my, text.constData(), (unsigned long)text.size()) != 0)
        Fail();
    const bool reported = NoteCharsets();
    NoteXaBranch(sql);
    auto cursor = std::make_unique<TMysqlCursor>(*this, IsReadingStatement(text));
    // A server that does not track the character set variables (session_track_system_variables)
    // says nothing of a change: it is asked, once the statement's answer has been read (before
    // the next statement where rows come first).
    m_charsetsUnknown = !reported && MaySetCharsets(text);
    m_zoneUnknown = m_zoneReported ? false : m_zoneUnknown || mayMoveZone;
    if (m_api->fieldCount(m_my) == 0 && !m_api->moreResults(m_my)) {
        if (std::exchange(m_charsetsUnknown, false))
            AskCharsets();
        RefuseUnconvertibleCharsets();
    }
    m_active = cursor.get();
    return cursor;
}

std::unique_ptr<IDbCursor> TMysqlSession::ExecuteForSingles(const QByteArray &sql)
{
    // A call's results are known only once it ran: all of them come over the binary protocol.
    const bool call = FirstKeyword(sql) == "CALL";
    if (!call && !IsQuery(sql))
        return nullptr;
    MYSQL_STMT *stmt = m_api->stmtInit(m_my);
    if (!stmt)
        return nullptr;
    // A statement that cannot be prepared runs as text, which reports what is wrong with it;
    // so does one with a "?" of its own, which a prepared statement would take for a parameter.
    const bool prepared = m_api->stmtPrepare(stmt, sql.constData(), (unsigned long)sql.size()) == 0 &&
                          m_api->stmtParamCount(stmt) == 0;
    if (prepared && call)
        return std::make_unique<TMysqlStmtCursor>(*this, stmt, nullptr, false);
    MYSQL_RES *meta = prepared ? m_api->stmtResultMetadata(stmt) : nullptr;
    bool single = false;
    if (meta) {
        const MYSQL_FIELD *fields = m_api->fetchFields(meta);
        for (unsigned i = 0, n = m_api->numFields(meta); i < n && !single; ++i)
            single = fields[i].type == MYSQL_TYPE_FLOAT;
    }
    if (!single) {
        if (meta)
            m_api->freeResult(meta);
        m_api->stmtClose(stmt);
        return nullptr;
    }
    return std::make_unique<TMysqlStmtCursor>(*this, stmt, meta, true);
}

QVector<QVector<QVariant>> TMysqlSession::Query(const QString &sql,
                                                const QVector<TDbBoundValue> &params,
                                                QVector<TDbColumnDesc> *columns)
{
    return DbSessionSupport::ReadAndClose(*Execute(sql, params, 0), columns);
}

QString TMysqlSession::ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns)
{
    if (std::none_of(columns.begin(), columns.end(),
                     [](const TDbColumnDesc &c) { return !c.BaseTable.isEmpty(); }))
        return {};
    // FOR SYSTEM_TIME reads a versioned table's history, whose rows share the current row's
    // key: an edit of one would change the current row.
    if (TDbStatementNames::TextMentions(sql, QStringLiteral("system_time")) != 0) {
        for (TDbColumnDesc &c : columns) {
            c.BaseTable.clear();
            c.BaseColumn.clear();
        }
        return QStringLiteral("The result cannot be modified: it reads a table's history (FOR "
                              "SYSTEM_TIME), whose rows share their key with the current row.");
    }
    if (QString history = HistoryRowsReason(sql, columns); !history.isEmpty()) {
        for (TDbColumnDesc &c : columns) {
            c.BaseTable.clear();
            c.BaseColumn.clear();
        }
        return history;
    }
    // Every view the login can see, found in the raw text as the table count finds a table.
    const auto views = Query(QStringLiteral("SELECT DISTINCT TABLE_NAME FROM "
                                            "information_schema.VIEWS"),
                             {});
    for (const auto &row : views) {
        const QString view = row.value(0).toString();
        if (view.isEmpty() || TDbStatementNames::TextMentions(sql, view) == 0)
            continue;
        for (TDbColumnDesc &c : columns) {
            c.BaseCatalog.clear();
            c.BaseSchema.clear();
            c.BaseTable.clear();
            c.BaseColumn.clear();
        }
        return QStringLiteral("The result cannot be modified: it is read through the view "
                              "\"%1\", whose columns the server names by the table under it, "
                              "so a second reading of that table cannot be ruled out.")
            .arg(view);
    }
    return {};
}

QString TMysqlSession::CurrentCatalog()
{
    const auto rows = Query(QStringLiteral("SELECT DATABASE()"), {});
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

QString TMysqlSession::QuoteName(QString s)
{
    return QLatin1Char('`') + s.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

TMysqlSession::ProcInfo TMysqlSession::FindProcedure(const QString &schema, const QString &name)
{
    const auto found = Query(
        QStringLiteral(
            "SELECT ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES "
            "WHERE ROUTINE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND ROUTINE_NAME = ? "
            "AND ROUTINE_TYPE IN ('PROCEDURE', 'FUNCTION') ORDER BY ROUTINE_TYPE DESC"),
        {Text(schema), Text(name)});
    if (found.isEmpty())
        throw EDbError(QStringLiteral("Stored procedure %1 not found.")
                           .arg(schema.isEmpty() ? name : schema + QLatin1Char('.') + name),
                       QStringLiteral("42000"), 1305);
    ProcInfo info;
    info.schema = found[0][0].toString();
    info.name = found[0][1].toString();
    info.function = found[0][2].toString() == QLatin1String("FUNCTION");
    const auto rows = Query(
        QStringLiteral(
            "SELECT ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DATA_TYPE, DTD_IDENTIFIER, "
            "NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
            "FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ? AND SPECIFIC_NAME = ? "
            "AND ROUTINE_TYPE = ? ORDER BY ORDINAL_POSITION"),
        {Text(info.schema), Text(info.name), Text(found[0][2].toString())});
    for (const auto &r : rows) {
        TDbProcParamDesc d;
        const QString mode = r[1].toString().toUpper();
        if (r[0].toInt() == 0) {
            d.Name = QStringLiteral("ReturnValue");
            d.Direction = ptResult;
        } else {
            d.Name = r[2].toString();
            d.Direction = mode == QLatin1String("OUT")     ? ptOutput
                          : mode == QLatin1String("INOUT") ? ptInputOutput
                                                           : ptInput;
        }
        d.Precision = r[5].toInt();
        d.Scale = r[6].toInt();
        d.Length = int(qMin<qlonglong>(r[7].toLongLong(), INT_MAX));
        d.DataType = MysqlTypes::TypeOfName(r[3].toString(), r[4].toString(), d.Precision, d.Scale);
        d.TypeName = r[4].toString();
        info.params.append(d);
    }
    return info;
}

QVector<TDbProcParamDesc> TMysqlSession::DescribeProcedure(const QString &schema,
                                                           const QString &name)
{
    return FindProcedure(schema, name).params;
}

std::unique_ptr<IDbCursor> TMysqlSession::CallProcedure(const QString &schema, const QString &name,
                                                        const QVector<TDbBoundValue> &params)
{
    const ProcInfo info = FindProcedure(schema, name);
    const QString target = QuoteName(info.schema) + QLatin1Char('.') + QuoteName(info.name);
    QVector<QVariant> outputs(info.params.size());
    auto typed = [&](int i, const QVariant &v) {
        const TDbProcParamDesc &d = info.params[i];
        if (v.isNull() || d.DataType == ftUnknown)
            return v;
        // A single comes back through a session variable, which holds it widened to a double.
        if (d.DataType == ftFloat && d.TypeName.startsWith(QLatin1String("float"), Qt::CaseInsensitive))
            return QVariant(DbSingle::AsDouble(float(TDbField::ConvertTo(ftFloat, v).toDouble())));
        return TDbField::ConvertTo(d.DataType, v);
    };
    if (info.function) {
        QStringList marks;
        QVector<TDbBoundValue> bound;
        for (int i = 0; i < info.params.size(); ++i) {
            if (info.params[i].Direction == ptResult)
                continue;
            marks.append(QStringLiteral("?"));
            bound.append(i < params.size() ? params[i] : TDbBoundValue());
        }
        QVector<TDbColumnDesc> cols;
        QVector<QVector<QVariant>> rows = Query(QStringLiteral("SELECT %1(%2) AS ReturnValue")
                                                    .arg(target, marks.join(QStringLiteral(", "))),
                                                bound, &cols);
        for (int i = 0; i < info.params.size(); ++i)
            if (info.params[i].Direction == ptResult && !rows.isEmpty())
                outputs[i] = typed(i, rows[0].value(0));
        return std::make_unique<TDbBufferedCursor>(cols, rows, -1, outputs);
    }
    // OUT and INOUT arguments travel through session variables: set, passed, read back.
    QStringList args, sets, reads;
    QVector<TDbBoundValue> bound, setValues;
    for (int i = 0; i < info.params.size(); ++i) {
        const TDbProcParamDesc &d = info.params[i];
        const TDbBoundValue v = i < params.size() ? params[i] : TDbBoundValue();
        if (d.Direction == ptInput) {
            args.append(QStringLiteral("?"));
            bound.append(v);
            continue;
        }
        const QString var = QStringLiteral("@tavrimoor_arg%1").arg(i);
        args.append(var);
        reads.append(var);
        sets.append(var + QStringLiteral(" = ?"));
        TDbBoundValue s;
        if (d.Direction == ptInputOutput)
            s = v;
        setValues.append(s);
    }
    if (!sets.isEmpty())
        Query(QStringLiteral("SET ") + sets.join(QStringLiteral(", ")), setValues);
    QVector<TDbColumnDesc> cols;
    QVector<QVector<QVariant>> rows;
    qint64 affected = -1;
    {
        std::unique_ptr<IDbCursor> c = Execute(
            QStringLiteral("CALL %1(%2)").arg(target, args.join(QStringLiteral(", "))), bound, 0);
        cols = c->Columns();
        rows = TDbBufferedCursor::ReadAll(*c);
        affected = c->RowsAffected();
        c->Close();
    }
    if (!reads.isEmpty()) {
        const auto out = Query(QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")), {});
        int col = 0;
        for (int i = 0; i < info.params.size(); ++i) {
            if (info.params[i].Direction == ptInput)
                continue;
            if (!out.isEmpty())
                outputs[i] = typed(i, out[0].value(col));
            ++col;
        }
    }
    return std::make_unique<TDbBufferedCursor>(cols, rows, affected, outputs);
}

std::unique_ptr<TDbDataSet> TMysqlSession::Metadata(TDbMetadataKind kind, const TDbMetadataArgs &a)
{
    auto likeOrAll = [](const QString &p) { return p.isEmpty() ? QStringLiteral("%") : p; };
    // Exact database name, or the current one.
    const QString dbExact = QStringLiteral("COALESCE(NULLIF(?, ''), DATABASE())");
    switch (kind) {
    case TDbMetadataKind::Catalogs:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::Catalogs),
            Query(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1"),
                  {}));
    case TDbMetadataKind::Schemas:
        // Databases are catalogs here; there is no level below them.
        return MakeSet(MetadataColumns(TDbMetadataKind::Schemas), {});
    case TDbMetadataKind::TableTypes: {
        QVector<QVector<QVariant>> rows;
        for (const char *t : {"SEQUENCE", "SYSTEM VIEW", "TABLE", "VIEW"})
            rows.append({QString::fromLatin1(t)});
        return MakeSet(MetadataColumns(TDbMetadataKind::TableTypes), rows);
    }
    case TDbMetadataKind::Tables: {
        QVector<TDbBoundValue> p;
        QString where;
        if (!a.Catalog.isEmpty()) {
            where = QStringLiteral("TABLE_SCHEMA = ?");
            p.append(Text(a.Catalog));
        } else if (!a.SchemaPattern.isEmpty()) {
            where = QStringLiteral("TABLE_SCHEMA LIKE ?");
            p.append(Text(a.SchemaPattern));
        } else {
            where = QStringLiteral("TABLE_SCHEMA = DATABASE()");
        }
        QString sql = QStringLiteral("SELECT * FROM (SELECT TABLE_SCHEMA AS cat, CAST(NULL AS "
                                     "CHAR) AS schem, TABLE_NAME AS name, "
                                     "CASE WHEN TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED', "
                                     "'TEMPORARY') THEN 'TABLE' ELSE TABLE_TYPE END AS type, "
                                     "TABLE_COMMENT AS remarks FROM information_schema.TABLES "
                                     "WHERE %1 AND TABLE_NAME LIKE ?) t")
                          .arg(where);
        p.append(Text(likeOrAll(a.TablePattern)));
        if (!a.TableTypes.isEmpty()) {
            QStringList marks;
            for (const QString &t : a.TableTypes) {
                marks.append(QStringLiteral("?"));
                p.append(Text(t));
            }
            sql += QStringLiteral(" WHERE type IN (%1)").arg(marks.join(QStringLiteral(", ")));
        }
        sql += QStringLiteral(" ORDER BY type, cat, name");
        return MakeSet(MetadataColumns(TDbMetadataKind::Tables), Query(sql, p));
    }
    case TDbMetadataKind::Columns: {
        QVector<QVector<QVariant>> rows = Query(
            QStringLiteral(
                "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, "
                "COALESCE(CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, DATETIME_PRECISION, 0), "
                "COALESCE(CHARACTER_OCTET_LENGTH, 0), COALESCE(NUMERIC_SCALE, 0), "
                "CASE WHEN NUMERIC_PRECISION IS NULL THEN 0 ELSE 10 END, "
                "CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END, COLUMN_COMMENT, COLUMN_DEFAULT, "
                "ORDINAL_POSITION, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE "
                "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = ? "
                "AND COLUMN_NAME LIKE ? ORDER BY ORDINAL_POSITION")
                .arg(dbExact),
            {Text(DatabaseArg(a.Catalog, a.Schema)), Text(a.Table),
             Text(likeOrAll(a.ColumnPattern))});
        for (auto &r : rows) {
            const int prec = r[15].toInt();
            r[4] =
                int(MysqlTypes::TypeOfName(r[4].toString(), r[5].toString(), prec, r[16].toInt()));
            r.resize(15);
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::Columns), rows);
    }
    case TDbMetadataKind::PrimaryKeys:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::PrimaryKeys),
            Query(
                QStringLiteral(
                    "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, SEQ_IN_INDEX, INDEX_NAME "
                    "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = ? "
                    "AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX")
                    .arg(dbExact),
                {Text(DatabaseArg(a.Catalog, a.Schema)), Text(a.Table)}));
    case TDbMetadataKind::IndexInfo:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::IndexInfo),
            Query(
                QStringLiteral(
                    "SELECT TABLE_SCHEMA, NULL, TABLE_NAME, NON_UNIQUE <> 0, TABLE_SCHEMA, "
                    "INDEX_NAME, 3, "
                    "SEQ_IN_INDEX, COLUMN_NAME, COLLATION, CARDINALITY, NULL, NULL "
                    "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = ? "
                    "AND (? = 0 OR NON_UNIQUE = 0) ORDER BY NON_UNIQUE, INDEX_NAME, SEQ_IN_INDEX")
                    .arg(dbExact),
                {Text(DatabaseArg(a.Catalog, a.Schema)), Text(a.Table),
                 TDbBoundValue{ptInput, ftInteger, a.UniqueOnly ? 1 : 0, QString()}}));
    case TDbMetadataKind::Procedures: {
        QVector<TDbBoundValue> p;
        QString where;
        if (!a.Catalog.isEmpty()) {
            where = QStringLiteral("ROUTINE_SCHEMA = ?");
            p.append(Text(a.Catalog));
        } else if (!a.SchemaPattern.isEmpty()) {
            where = QStringLiteral("ROUTINE_SCHEMA LIKE ?");
            p.append(Text(a.SchemaPattern));
        } else {
            where = QStringLiteral("ROUTINE_SCHEMA = DATABASE()");
        }
        p.append(Text(likeOrAll(a.ProcedurePattern)));
        return MakeSet(
            MetadataColumns(TDbMetadataKind::Procedures),
            Query(
                QStringLiteral("SELECT ROUTINE_SCHEMA, NULL, ROUTINE_NAME, ROUTINE_COMMENT, "
                               "CASE ROUTINE_TYPE WHEN 'PROCEDURE' THEN 1 ELSE 2 END "
                               "FROM information_schema.ROUTINES WHERE %1 AND ROUTINE_NAME LIKE ? "
                               "AND ROUTINE_TYPE IN ('PROCEDURE', 'FUNCTION') ORDER BY 1, 3")
                    .arg(where),
                p));
    }
    case TDbMetadataKind::ProcedureColumns: {
        const ProcInfo info = FindProcedure(DatabaseArg(a.Catalog, a.Schema), a.Procedure);
        QVector<QVector<QVariant>> rows;
        for (const TDbProcParamDesc &d : info.params)
            rows.append(DbSessionSupport::ProcedureColumnRow(info.schema, QVariant(), info.name, d,
                                                             /*outputsAreRows=*/false));
        return MakeSet(MetadataColumns(TDbMetadataKind::ProcedureColumns), rows);
    }
    }
    throw EDbNotSupported(QStringLiteral("Unknown metadata request."));
}

QString TMysqlSession::TriggerWithoutUndo(const QString &catalog, const QString &schema,
                                          const QString &table)
{
    // MyISAM, Aria and MEMORY keep a write whatever the transaction does: a trigger's change
    // there could not be undone where the row is not found as written.
    const auto rows = Query(
        QStringLiteral("SELECT t.TRIGGER_NAME, b.ENGINE FROM information_schema.TRIGGERS t JOIN "
                       "information_schema.TABLES b ON b.TABLE_SCHEMA = t.EVENT_OBJECT_SCHEMA "
                       "AND b.TABLE_NAME = t.EVENT_OBJECT_TABLE LEFT JOIN "
                       "information_schema.ENGINES e ON e.ENGINE = b.ENGINE WHERE "
                       "t.EVENT_OBJECT_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND "
                       "t.EVENT_OBJECT_TABLE = ? AND COALESCE(e.TRANSACTIONS, 'NO') <> 'YES' "
                       "ORDER BY t.ACTION_ORDER LIMIT 1"),
        {Text(schema.isEmpty() ? catalog : schema), Text(table)});
    return rows.isEmpty() ? QString()
                          : QStringLiteral("the trigger \"%1\" of a %2 table")
                                .arg(rows[0].value(0).toString(), rows[0].value(1).toString());
}
