/*
 * Runs a database session over the ODBC driver manager: connecting, statements, transactions,
 * metadata and procedure calls. Connect chooses options by the driver guessed from the connect
 * string and connects anew when the server reached is of another kind. Execute gives a new
 * statement to a TOdbcCursor, binds the values into the cursor's buffers and runs it, trying again
 * while another process locks an SQLite file; Check and Diagnose turn failed calls into
 * exceptions. For SQLite the session also borrows the driver's own sqlite3 handle for interrupts,
 * transaction state and row values. m_cancelMutex guards what Cancel reads from another thread:
 * the running and the fetching statement and that handle.
 */
#include "OdbcSession.h"
#include "platform/KeptBytesUtf8.h"

#include "OdbcCursor.h"
#include "SqliteSentText.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbSessionSupport.h"
#include "platform/db/DbTimeText.h"

#include "OdbcConnectString.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
using DbSessionSupport::MakeSet;
using DbSessionSupport::MetadataColumns;

// Holds a QString's UTF-16 (and UTF-8 for the narrow functions) for a call; isNull gives no
// argument at all.
struct WArg
{
    // Both encodings are made here and kept, so the pointers handed out last as long as this
    // object, which must outlive the call. An empty text with isNull false still gives a pointer,
    // with length 0: ODBC catalog calls tell that apart from no argument.
    explicit WArg(const QString &s, bool isNull = false) : text(s), utf8(s.toUtf8()), none(isNull)
    {}
    // The cast drops const because ODBC declares its input strings as non-const pointers.
    SQLWCHAR *ptr() const
    {
        return none ? nullptr
                    : const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16()));
    }
    // Counted in UTF-16 units, as the wide functions expect; alen() counts UTF-8 bytes. A single
    // "é" is 1 here and 2 there.
    SQLSMALLINT len() const { return none ? 0 : SQLSMALLINT(text.size()); }
    SQLCHAR *a() const
    {
        return none ? nullptr : reinterpret_cast<SQLCHAR *>(const_cast<char *>(utf8.constData()));
    }
    SQLSMALLINT alen() const { return none ? 0 : SQLSMALLINT(utf8.size()); }
    QString text;
    QByteArray utf8;
    bool none;
};

// Picks the 1-based columns of a driver's catalog result in our column order.
QVector<QVector<QVariant>> Pick(const QVector<QVector<QVariant>> &rows,
                                std::initializer_list<int> cols)
{
    QVector<QVector<QVariant>> out;
    for (const auto &r : rows) {
        QVector<QVariant> o;
        // The numbers follow ODBC's documentation, so {2, 1} takes r[1] and then r[0]. A number of
        // 0, or one past the end of a short row, gives a null value instead of failing.
        for (int c : cols)
            o.append(c > 0 ? r.value(c - 1) : QVariant());
        out.append(o);
    }
    return out;
}

// The 08 states are the standard ones for a broken or missing connection; 57P01 is PostgreSQL's
// own state for a session an administrator ended, which would otherwise look like an ordinary
// error.
bool IsLostState(const QString &state)
{
    return state == QLatin1String("08S01") || state == QLatin1String("08003") ||
           state == QLatin1String("08007") || state == QLatin1String("57P01");
}
} // namespace

TOdbcSession::TOdbcSession(std::shared_ptr<TOdbcApi> api) : m_api(std::move(api)) {}

TOdbcSession::~TOdbcSession()
{
    // Works after a Connect that failed halfway too: Release tests each handle before it frees it.
    Disconnect();
}

// Makes a value fit to stand after "KEY=" in a connect string. Plain values pass unchanged; one
// with a delimiter, or with blanks at an end that could be trimmed away, is put in braces.
QString TOdbcSession::ConnectValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
        value.trimmed() == value)
        return value;
    QString v = value;
    // Inside braces only "}" is special and is doubled: a}b becomes {a}}b}. The doubling must come
    // before the outer braces are added, or the closing one would be doubled as well.
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// Refuses a value instead of quoting it, for the parts Connect must hand over literally. what only
// names the value in the message.
void TOdbcSession::CheckPlainValue(const QString &what, const QString &value)
{
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
        value.contains(QLatin1Char('}')))
        throw EDbError(QStringLiteral("The %1 of an ODBC login must not contain \";\", \"{\" or "
                                      "\"}\": such a value would change the connect string. "
                                      "Write it into the connect string instead.")
                           .arg(what),
                       QStringLiteral("28000"));
}

// HY008 is ODBC's own state for a cancelled operation, so a stop noticed here looks to callers
// like one the driver reports.
void TOdbcSession::ThrowCancelled()
{
    throw EDbError(QStringLiteral("Operation cancelled."), QStringLiteral("HY008"));
}

// Gathers the diagnostic records of a failed call. The first record gives state and native code,
// the texts of all records are joined by line breaks, and one lost-connection state among them is
// enough to set Lost.
TOdbcSession::TDiag TOdbcSession::Diagnose(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    TDiag d;
    QStringList messages;
    // An invalid handle has no records that could be read.
    if (rc == SQL_INVALID_HANDLE) {
        messages.append(QStringLiteral("Invalid ODBC handle."));
    } else {
        // Records count from 1. The first one that cannot be read ends the list, and at most 19
        // are taken, so a driver that keeps answering cannot hold us here.
        for (SQLSMALLINT i = 1; i < 20; ++i) {
            QString st, msg;
            SQLINTEGER native = 0;
            SQLSMALLINT len = 0;
            if (m_narrow) {
                SQLCHAR state[6] = {0}, text[2048];
                if (!SQL_SUCCEEDED(
                        m_api->GetDiagRecA(type, handle, i, state, &native, text, 2048, &len)))
                    break;
                st = QString::fromLatin1(reinterpret_cast<const char *>(state), 5);
                // The driver reports the full length of the message even when it had to cut it, so
                // the length is capped at the 2047 characters that fit beside the terminator.
                msg = QString::fromUtf8(reinterpret_cast<const char *>(text),
                                        std::min<int>(len, 2047));
            } else {
                SQLWCHAR state[6] = {0}, text[2048];
                if (!SQL_SUCCEEDED(
                        m_api->GetDiagRec(type, handle, i, state, &native, text, 2048, &len)))
                    break;
                st = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5);
                // The same cap, here in UTF-16 units.
                msg = QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                         std::min<int>(len, 2047));
            }
            // Later records often only add detail, so they do not replace the first state and
            // code.
            if (d.State.isEmpty()) {
                d.State = st;
                d.Native = int(native);
            }
            d.Lost = d.Lost || IsLostState(st);
            messages.append(msg.trimmed());
        }
    }
    if (messages.isEmpty())
        messages.append(QStringLiteral("ODBC call failed."));
    // Some failures come without a telling state, so the driver is asked as well. This needs a
    // connection that was established: an error while connecting is not a lost connection.
    if (!d.Lost && m_connected && m_dbc != SQL_NULL_HDBC) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(
                m_api->GetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
            dead == SQL_CD_TRUE)
            d.Lost = true;
    }
    d.Text = messages.join(QLatin1Char('\n'));
    return d;
}

// Throws for a failed call. It must follow the call directly, because the next ODBC call on the
// same handle discards the diagnostics that Diagnose reads.
void TOdbcSession::Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    // SQL_NO_DATA is no error: an UPDATE that matches no row returns it, as does a fetch past the
    // last row.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    const TDiag d = Diagnose(rc, type, handle);
    // Tested first so that a lock held by another process is reported with the file's name instead
    // of the driver's bare text.
    if (m_sqlite && IsBusy(d))
        ThrowBusy(d);
    // m_lost makes IsClosed answer true from now on without asking the driver.
    if (d.Lost && m_connected) {
        m_lost = true;
        throw EDbConnectionLost(d.Text, d.State, d.Native);
    }
    throw EDbError(d.Text, d.State, d.Native);
}

// Asked only for SQLite connections: on another server the native codes 5 and 6 mean something
// else. The text is searched too, for a lock reported under a different code.
bool TOdbcSession::IsBusy(const TDiag &d) const
{
    // SQLITE_BUSY and SQLITE_LOCKED
    return d.Native == 5 || d.Native == 6 ||
           d.Text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

// m_file is the path from the connect string until Connect replaces it with the name the driver
// reports, so a lock met while connecting shows the path as it was given.
void TOdbcSession::ThrowBusy(const TDiag &d) const
{
    throw EDbError(QStringLiteral("The database file \"%1\" is locked by another process (%2).")
                       .arg(m_file, d.Text),
                   d.State, d.Native);
}

namespace {
// How long a statement or a connect waits for another process's lock on an SQLite file. The
// driver's own wait (its Timeout=) is short, so a stop is seen between the tries.
constexpr int kBusyDeadlineMs = 100000;
// The deadline is looked at after a failed try. With 1000 ms a try, about 100 tries fit into it,
// and the last one may run past it by its own wait.
constexpr int kSqliteBusyTimeoutMs = 1000;
// Rows psqlODBC reads at a time when it uses a cursor.
constexpr int kPostgresFetchRows = 1000;

bool Mentions(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

// Tells the kind of driver from the connect string before any connection exists. DRIVER= goes
// before DSN=. A wrong answer costs one extra connect, as Connect compares it with the server's
// product name afterwards. m_env must be allocated, since the list of data sources is read through
// it.
TOdbcSession::TDriverKind TOdbcSession::GuessDriver(const TOdbcConnectString &cs)
{
    QString driver = cs.Value(QStringLiteral("DRIVER"));
    if (driver.isEmpty() && cs.Has(QStringLiteral("DSN"))) {
        // The driver a data source uses, from the driver manager's list.
        const QString dsn = cs.Value(QStringLiteral("DSN"));
        // Room for the longest data source name and its terminator; a longer description is cut,
        // which at worst hides the driver's name.
        SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1], desc[512];
        SQLSMALLINT nameLen = 0, descLen = 0;
        SQLUSMALLINT dir = SQL_FETCH_FIRST;
        while (SQL_SUCCEEDED(m_api->DataSources(m_env, dir, name, SQL_MAX_DSN_LENGTH + 1, &nameLen,
                                                desc, 512, &descLen))) {
            // Changed before anything else in the loop: asking with SQL_FETCH_FIRST again would
            // restart the list and return its first entry forever.
            dir = SQL_FETCH_NEXT;
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                                 std::min<int>(nameLen, SQL_MAX_DSN_LENGTH));
            // Data source names are compared without regard to case, so "Sales" finds an entry
            // "sales".
            if (n.compare(dsn, Qt::CaseInsensitive) == 0) {
                driver = QString::fromUtf16(reinterpret_cast<const char16_t *>(desc),
                                            std::min<int>(descLen, 511));
                break;
            }
        }
    }
    // The text may be a driver's name or the path of its library: "SQLite3" matches here, and
    // "psqlodbcw.so" matches the PostgreSQL test below.
    if (Mentions(driver, {"sqlite"}))
        return TDriverKind::Sqlite;
    if (Mentions(driver, {"postgres", "psql"}))
        return TDriverKind::Postgres;
    // Also the answer for a data source that is not in the list.
    return TDriverKind::Other;
}

// Adds the options the session relies on for this kind of driver. cs is changed in place, so
// Connect passes a fresh copy for each kind.
void TOdbcSession::AddDriverOptions(TDriverKind kind, TOdbcConnectString &cs)
{
    // A key the user wrote stays as it is, so each option here is a default and not a demand.
    auto add = [&](const char *key, const QString &value) {
        if (!cs.Has(QLatin1String(key)))
            cs.Add(QLatin1String(key), value);
    };
    if (kind == TDriverKind::Sqlite) {
        // Step mode streams rows instead of reading the whole result first; BigInt reports
        // 64-bit integers; a short busy wait lets a stop through while another process holds a
        // lock on the file (we try again ourselves).
        add("StepAPI", QStringLiteral("1"));
        add("BigInt", QStringLiteral("1"));
        // Not added when the user set a Timeout; Connect then also turns our own repeated tries
        // off.
        add("Timeout", QString::number(kSqliteBusyTimeoutMs));
    } else if (kind == TDriverKind::Postgres) {
        // Without a cursor psqlODBC reads a whole result into memory before the first row.
        if (!cs.Has(QStringLiteral("UseDeclareFetch"))) {
            // Fetch goes with this setting alone. A user who wrote UseDeclareFetch, with whatever
            // value, keeps the driver's own number of rows unless Fetch is given too.
            cs.Add(QStringLiteral("UseDeclareFetch"), QStringLiteral("1"));
            add("Fetch", QString::number(kPostgresFetchRows));
        }
        // A boolean as the bit it is, not the text "1" or "0".
        add("BoolsAsChar", QStringLiteral("0"));
    }
}

// Connects m_dbc, trying again while an SQLite file is locked. sqliteFile also tells the kind:
// null means not SQLite, so no busy handling; empty means SQLite with an unknown path, so busy
// tries but no reason worked out from the file; a path gives both.
void TOdbcSession::DriverConnect(const QString &text, const QString &sqliteFile)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        SQLRETURN rc;
        if (m_narrow) {
            // A copy with its own memory, because the call takes a non-const pointer. SQL_NTS
            // tells the driver to read up to the terminating zero.
            QByteArray utf8 = text.toUtf8();
            rc = m_api->DriverConnectA(m_dbc, nullptr, reinterpret_cast<SQLCHAR *>(utf8.data()),
                                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        } else {
            WArg arg(text);
            SQLWCHAR out[1024];
            SQLSMALLINT outLen = 0;
            rc = m_api->DriverConnect(m_dbc, nullptr, arg.ptr(), SQL_NTS, out, 1024, &outLen,
                                      SQL_DRIVER_NOPROMPT);
        }
        if (SQL_SUCCEEDED(rc))
            return;
        // Read before anything else touches the connection handle, as its diagnostics would be
        // gone.
        const TDiag d = Diagnose(rc, SQL_HANDLE_DBC, m_dbc);
        if (!sqliteFile.isNull() && IsBusy(d)) {
            // Looked at between the tries, since no statement exists yet that could be cancelled:
            // Cancel only sets the flag while m_connecting is on.
            if (CancelRequested())
                ThrowCancelled();
            // There is no pause here because the driver has already waited its own Timeout. With
            // m_retryBusy off, the user's Timeout is the whole wait.
            if (m_retryBusy && timer.elapsed() < kBusyDeadlineMs)
                continue;
            ThrowBusy(d);
        }
        if (!sqliteFile.isEmpty()) {
            // The driver says only "connect failed": name the file and what is wrong.
            const QFileInfo file(sqliteFile);
            const QFileInfo folder(file.absolutePath());
            // The tests go from the folder to the file, and the first that applies replaces the
            // driver's text. The folder comes first because a file in a missing folder is missing
            // too, which would hide the real cause. When none applies, the driver's text stays.
            QString reason = d.Text;
            if (!folder.exists())
                reason = QStringLiteral("the folder \"%1\" does not exist").arg(folder.filePath());
            else if (!folder.isDir())
                reason = QStringLiteral("\"%1\" is not a folder").arg(folder.filePath());
            else if (!file.exists() && !folder.isWritable())
                reason = QStringLiteral("no permission to create a file in the folder \"%1\"")
                             .arg(folder.filePath());
            else if (file.exists() && !file.isReadable())
                reason = QStringLiteral("no permission to read the file");
            else if (file.isDir())
                reason = QStringLiteral("it is a folder");
            throw EDbError(QStringLiteral("Cannot open the SQLite database \"%1\": %2.")
                               .arg(sqliteFile, reason),
                           d.State, d.Native);
        }
        // Reached for other drivers and for an SQLite data source whose path is not known.
        throw EDbError(d.Text, d.State, d.Native);
    }
}

// The order matters: environment, connection handle with its attributes, connect, product check,
// SQLite handle, then transaction mode and read-only statements, which already run through
// Execute. When a step throws, the handles stay in the members until Disconnect or the destructor
// releases them.
void TOdbcSession::Connect(const TDbConnectionProperties &props)
{
    {
        // m_connecting lets Cancel accept a stop although no statement is running. An old stop is
        // cleared under the same lock, so one that arrives just after is kept.
        QMutexLocker lock(&m_cancelMutex);
        m_cancelRequested = false;
        m_connecting = true;
    }
    // Clears m_connecting on every way out, exceptions included; otherwise Cancel would go on
    // claiming that there is something to stop.
    struct TEndConnecting
    {
        TOdbcSession &s;
        ~TEndConnecting()
        {
            QMutexLocker lock(&s.m_cancelMutex);
            s.m_connecting = false;
        }
    } endConnecting{*this};

    if (!SQL_SUCCEEDED(m_api->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        throw EDbError(QStringLiteral("Couldn't allocate an Environment handle"));
    // A driver manager that does not know ODBC 3.80 refuses it, and plain 3.x is asked for then;
    // only a second refusal is an error. The version must be set before a connection handle can be
    // allocated.
    if (!SQL_SUCCEEDED(m_api->SetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0)))
        Check(m_api->SetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, m_env);
    // Kept as a function because a reconnect needs a new handle with the same settings. Both
    // attributes must be in place before the connect. Their results are not checked, so a driver
    // that lacks one can still be used.
    auto allocDbc = [&] {
        if (!SQL_SUCCEEDED(m_api->AllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
            throw EDbError(QStringLiteral("Couldn't allocate a DBC handle"));
        m_api->SetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        if (props.ReadOnly)
            m_api->SetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE,
                                  reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    };
    allocDbc();

    // The user name and the password were not written as connect-string text: they must not
    // add attributes. (psqlODBC would keep braces as part of the name, so none are added.)
    CheckPlainValue(QStringLiteral("user name"), props.User);
    CheckPlainValue(QStringLiteral("password"), props.Password);
    // A database without "=" names a data source (from a list or the command line): the same.
    if (!props.Database.contains(QLatin1Char('=')))
        CheckPlainValue(QStringLiteral("data source name"), props.Database);
    // Text with "=" is taken as a complete connect string. Anything else is a data source: "sales"
    // becomes "DSN=sales".
    const TOdbcConnectString given(props.Database.contains(QLatin1Char('='))
                                       ? props.Database
                                       : QStringLiteral("DSN=") + ConnectValue(props.Database));
    // Starts from the user's own string each time, so options added for a wrong first choice do
    // not reach the second connect. UID and PWD in that string win over the separate properties.
    auto build = [&](TDriverKind kind) {
        TOdbcConnectString cs = given;
        AddDriverOptions(kind, cs);
        if (!props.User.isEmpty() && !cs.Has(QStringLiteral("UID")))
            cs.Add(QStringLiteral("UID"), props.User);
        if (!props.Password.isEmpty() && !cs.Has(QStringLiteral("PWD")))
            cs.Add(QStringLiteral("PWD"), props.Password);
        return cs.Text();
    };
    TDriverKind guessed = GuessDriver(given);
    // A Timeout in the user's string is taken as the full time to wait for a lock, so no further
    // tries are made by us.
    m_retryBusy = !given.Has(QStringLiteral("Timeout"));
    QString file; // null unless SQLite
    if (guessed == TDriverKind::Sqlite) {
        file = given.Value(QStringLiteral("Database"));
        // A missing path is acceptable with a data source, whose own settings may hold it.
        if (file.trimmed().isEmpty() && !given.Has(QStringLiteral("DSN")))
            throw EDbError(QStringLiteral("The connect string names no SQLite database file: "
                                          "give its path in Database=."));
        // Null would tell DriverConnect that this is not SQLite, and a locked file would then fail
        // at once.
        if (file.isNull())
            file = QStringLiteral("");
        // Set before the connect, as DriverConnect and Diagnose choose the narrow functions by it.
        m_narrow = true;
    }
    // Needed by ThrowBusy during the connect below.
    m_file = file;
    DriverConnect(build(guessed), file);
    // Must come before the next calls: Release disconnects only when this is set, and Diagnose
    // asks for a dead connection only then.
    m_connected = true;
    m_lost = false;
    m_dbms = Info(SQL_DBMS_NAME);
    // The options depend on the driver actually reached (a data source may name any).
    const TDriverKind actual =
        m_dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)       ? TDriverKind::Sqlite
        : m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ? TDriverKind::Postgres
                                                                            : TDriverKind::Other;
    // The options are read while connecting, so a connection made with the wrong set is dropped
    // and made again. A data source named only by its file, for instance, may turn out to be
    // PostgreSQL.
    if (actual != guessed) {
        m_api->Disconnect(m_dbc);
        // Cleared at once: should allocating or connecting throw below, Release must not
        // disconnect a handle that is not connected.
        m_connected = false;
        m_api->FreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
        allocDbc();
        m_narrow = actual == TDriverKind::Sqlite;
        // An empty path, not null, keeps the waiting for a locked file although the path is not
        // known here.
        DriverConnect(build(actual),
                      actual == TDriverKind::Sqlite ? QStringLiteral("") : QString());
        m_connected = true;
        m_dbms = Info(SQL_DBMS_NAME);
    }
    m_sqlite = actual == TDriverKind::Sqlite;
    m_postgres = actual == TDriverKind::Postgres;
    if (m_sqlite) {
        // The driver's own name for the file replaces the one from the connect string, which a
        // data source may lack. FindSqliteHandle compares with it, so it must be set first.
        m_file = Info(SQL_DATABASE_NAME);
        FindSqliteHandle();
    }
    // After m_sqlite is known, because Check uses it to recognise a locked file.
    SetAutoCommit(props.AutoCommit);
    SetTransactIsolation(props.TransactIsolationLevel);
    // PostgreSQL is told in SQL as well. It comes last since Execute needs the finished
    // connection; the cursor is closed at once, as there is no row to read.
    if (props.ReadOnly && actual == TDriverKind::Postgres)
        Execute(QStringLiteral("SET default_transaction_read_only = on"), {}, 0)->Close();
    // The SQLite driver accepts the access mode but writes anyway.
    if (props.ReadOnly && m_sqlite)
        Execute(QStringLiteral("PRAGMA query_only = ON"), {}, 0)->Close();
}

// When any test fails, m_sqliteDb stays null and the session goes on with ODBC alone: a stop then
// works through the flag, and values are read without their storage classes.
void TOdbcSession::FindSqliteHandle()
{
    // The driver's connection (from the driver manager) starts with a magic number, its
    // environment, the next connection and the sqlite3 handle, in every version of the driver;
    // the handle is used only when all of that checks out and SQLite names our file for it.
    SQLHDBC driverDbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(
            m_api->GetInfo(m_dbc, SQL_DRIVER_HDBC, &driverDbc, sizeof driverDbc, nullptr)) ||
        !driverDbc)
        return;
    // Mirrors the start of the driver's own connection record. Order and types of the fields
    // decide what is read, so they must not be rearranged.
    struct TDriverDbc
    {
        int magic;
        const int *env;
        void *next;
        void *sqlite;
    };
    const auto *d = static_cast<const TDriverDbc *>(driverDbc);
    constexpr int kDbcMagic = 0x53544144, kEnvMagic = 0x53544145;
    // Read from left to right: the environment pointer is followed only after the connection's own
    // magic number matched and the pointer is not null.
    if (d->magic != kDbcMagic || !d->env || *d->env != kEnvMagic || !d->sqlite)
        return;
    // RTLD_NOLOAD finds the library only if the process has loaded it already. A freshly loaded
    // second copy would have its own state and could not work on the driver's handle.
    void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return;
    auto interrupt = reinterpret_cast<void (*)(void *)>(dlsym(lib, "sqlite3_interrupt"));
    auto autocommit = reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_get_autocommit"));
    auto fileName =
        reinterpret_cast<const char *(*)(void *, const char *)>(dlsym(lib, "sqlite3_db_filename"));
    // "main" is SQLite's name for the database file the connection was opened with, as opposed to
    // attached ones.
    const char *name = fileName ? fileName(d->sqlite, "main") : nullptr;
    if (interrupt && name &&
        QFileInfo(QString::fromUtf8(name)).canonicalFilePath() ==
            QFileInfo(m_file).canonicalFilePath()) {
        // Cancel reads the handle and the interrupt function from another thread, so both must
        // appear together. Interrupt was tested above, which is why Cancel calls it without a test
        // of its own.
        QMutexLocker lock(&m_cancelMutex);
        m_sqliteDb = d->sqlite;
        m_sqliteInterrupt = interrupt;
        m_sqliteAutocommit = autocommit;
        m_sqliteNextStmt =
            reinterpret_cast<void *(*)(void *, void *)>(dlsym(lib, "sqlite3_next_stmt"));
        m_sqliteStmtBusy = reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_stmt_busy"));
        m_sqliteColumnCount =
            reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_column_count"));
        m_sqliteColumnType =
            reinterpret_cast<int (*)(void *, int)>(dlsym(lib, "sqlite3_column_type"));
        m_sqliteColumnInt64 =
            reinterpret_cast<int64_t (*)(void *, int)>(dlsym(lib, "sqlite3_column_int64"));
        m_sqliteColumnDouble =
            reinterpret_cast<double (*)(void *, int)>(dlsym(lib, "sqlite3_column_double"));
        m_sqliteColumnText = reinterpret_cast<const unsigned char *(*)(void *, int)>(
            dlsym(lib, "sqlite3_column_text"));
        m_sqliteColumnBlob =
            reinterpret_cast<const void *(*)(void *, int)>(dlsym(lib, "sqlite3_column_blob"));
        m_sqliteColumnBytes =
            reinterpret_cast<int (*)(void *, int)>(dlsym(lib, "sqlite3_column_bytes"));
        m_sqliteColumnDecltype = reinterpret_cast<const char *(*)(void *, int)>(
            dlsym(lib, "sqlite3_column_decltype"));
        // Looked up but not demanded: SqliteColumnUndeclared tests this pointer itself, as
        // SqliteUndeclared does with the one for declared types.
        m_sqliteTableColumnMetadata = reinterpret_cast<decltype(m_sqliteTableColumnMetadata)>(
            dlsym(lib, "sqlite3_table_column_metadata"));
        m_sqliteStep = reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_step"));
        m_sqliteReset = reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_reset"));
        m_sqliteStmtReadonly =
            reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_stmt_readonly"));
        m_sqliteBindParameterCount =
            reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_bind_parameter_count"));
        m_sqlitePrepare = reinterpret_cast<decltype(m_sqlitePrepare)>(
            dlsym(lib, "sqlite3_prepare_v2"));
        m_sqliteFinalize = reinterpret_cast<int (*)(void *)>(dlsym(lib, "sqlite3_finalize"));
        m_sqliteErrmsg =
            reinterpret_cast<const char *(*)(void *)>(dlsym(lib, "sqlite3_errmsg"));
        m_sqliteSetAuthorizer = reinterpret_cast<decltype(m_sqliteSetAuthorizer)>(
            dlsym(lib, "sqlite3_set_authorizer"));
        // SQLite offers these three only when it was built with column metadata, so each may stay
        // null.
        const char *const base[] = {"sqlite3_column_database_name", "sqlite3_column_table_name",
                                    "sqlite3_column_origin_name"};
        for (int i = 0; i < 3; ++i)
            m_sqliteColumnBase[i] =
                reinterpret_cast<const char *(*)(void *, int)>(dlsym(lib, base[i]));
        m_sqliteBindNull = reinterpret_cast<int (*)(void *, int)>(dlsym(lib, "sqlite3_bind_null"));
        m_sqliteBindInt64 =
            reinterpret_cast<int (*)(void *, int, int64_t)>(dlsym(lib, "sqlite3_bind_int64"));
        m_sqliteBindDouble =
            reinterpret_cast<int (*)(void *, int, double)>(dlsym(lib, "sqlite3_bind_double"));
        m_sqliteBindText =
            reinterpret_cast<decltype(m_sqliteBindText)>(dlsym(lib, "sqlite3_bind_text"));
        m_sqliteBindBlob =
            reinterpret_cast<decltype(m_sqliteBindBlob)>(dlsym(lib, "sqlite3_bind_blob"));
        // m_sqliteColumnType serves as the switch for reading values directly. Setting it to null
        // when one of these functions is missing lets the readers test a single pointer and then
        // call the others freely.
        if (!m_sqliteNextStmt || !m_sqliteStmtBusy || !m_sqliteColumnCount ||
            !m_sqliteColumnInt64 || !m_sqliteColumnDouble || !m_sqliteColumnText ||
            !m_sqliteColumnBlob || !m_sqliteColumnBytes)
            m_sqliteColumnType = nullptr;
    }
    dlclose(lib); // (the driver keeps the library loaded)
}

// Finds the statement behind the row just fetched and writes one class letter per column into
// Classes, which needs room for Columns letters. Null means that the classes are not known, and
// Classes must not be used then.
void *TOdbcSession::ReadValueClasses(int Columns, char *Classes) const
{
    if (!m_sqliteDb || !m_sqliteColumnType)
        return nullptr;
    // In step mode the driver's statement stands on the row it handed over last; it is the
    // one busy statement of the connection with these columns (the rows are read under the
    // connection's lock, so no other statement runs meanwhile).
    void *found = nullptr;
    // A null statement asks SQLite for the first one of the connection; each further call goes on
    // from the one given.
    for (void *s = m_sqliteNextStmt(m_sqliteDb, nullptr); s; s = m_sqliteNextStmt(m_sqliteDb, s)) {
        // Busy means stepped and neither finished nor reset, which holds for a statement standing
        // on a row.
        if (!m_sqliteStmtBusy(s) || m_sqliteColumnCount(s) != Columns)
            continue;
        // Two statements fit, say two open results of 3 columns each. Nothing tells them apart, so
        // no answer is given instead of another result's classes.
        if (found)
            return nullptr;
        found = s;
    }
    return found && ClassesOf(found, Columns, Classes) ? found : nullptr;
}

// Turns SQLite's type numbers into letters: text is 3 and gives kLetters[2], "t". No terminating
// zero is written.
bool TOdbcSession::ClassesOf(void *Stmt, int Columns, char *Classes) const
{
    static const char kLetters[] = "irtbn"; // SQLITE_INTEGER (1) .. SQLITE_NULL (5)
    for (int c = 0; c < Columns; ++c) {
        // To be asked before a value of the row is read in another form, because SQLite leaves the
        // type undefined after a conversion.
        const int type = m_sqliteColumnType(Stmt, c);
        if (type < 1 || type > 5)
            return false;
        Classes[c] = kLetters[type - 1];
    }
    return true;
}

// Finds the statement behind a result the driver has already read to its end, so that it can be
// stepped a second time. Params is the number of its parameters. Null when there is no single
// match or when running it again could change data.
void *TOdbcSession::FinishedReadingStatement(int Columns, int Params) const
{
    // The binding functions are demanded here although they are not used here: SqliteBindCopy
    // calls them untested.
    if (!m_sqliteDb || !m_sqliteColumnType || !m_sqliteStep || !m_sqliteReset ||
        !m_sqliteStmtReadonly || !m_sqliteBindParameterCount || !m_sqliteBindNull ||
        !m_sqliteBindInt64 || !m_sqliteBindDouble || !m_sqliteBindText || !m_sqliteBindBlob)
        return nullptr;
    // The driver keeps its statement, reset with its parameters still bound, until the ODBC
    // statement is freed: the one idle statement of these columns and parameters.
    void *found = nullptr;
    for (void *s = m_sqliteNextStmt(m_sqliteDb, nullptr); s; s = m_sqliteNextStmt(m_sqliteDb, s)) {
        // The reverse of ReadValueClasses: here the statement must be idle. The parameter count
        // narrows the choice further.
        if (m_sqliteStmtBusy(s) || m_sqliteColumnCount(s) != Columns ||
            m_sqliteBindParameterCount(s) != Params)
            continue;
        // With two idle candidates the wrong query might be run, so none is taken.
        if (found)
            return nullptr;
        found = s;
    }
    // Only a statement that changes nothing may run a second time.
    return found && m_sqliteStmtReadonly(found) ? found : nullptr;
}

// Moves to the next row and reads its classes. False means the end, an error or a type out of
// range, and the statement has been reset then; stepping it again would start from the first row.
bool TOdbcSession::StepReadingStatement(void *Stmt, int Columns, char *Classes) const
{
    constexpr int kRow = 100; // SQLITE_ROW
    if (m_sqliteStep(Stmt) == kRow && ClassesOf(Stmt, Columns, Classes))
        return true;
    // Without the reset the statement would stay active and could keep its read lock on the file.
    m_sqliteReset(Stmt);
    return false;
}

namespace {
// The value a buffer of its size holds.
template <typename T> T FromBuffer(const QByteArray &buffer)
{
    // Copied and not cast, because the bytes of the buffer need not be aligned for T. The buffer
    // must hold at least sizeof(T) bytes; the callers compare the sizes first.
    T value;
    std::memcpy(&value, buffer.constData(), sizeof value);
    return value;
}
} // namespace

// Binds a value that Bind prepared for the driver to an SQLite statement directly. CType and
// Buffer are what Bind left in the cursor; Index counts from 1. False means that the value could
// not be bound, and the statement should not be stepped with it.
bool TOdbcSession::SqliteBindCopy(void *Stmt, int Index, SQLSMALLINT CType,
                                  const QByteArray &Buffer, bool Null) const
{
    constexpr int kOk = 0; // SQLITE_OK
    // SQLITE_TRANSIENT: SQLite copies the bytes before the call returns.
    const auto transient = reinterpret_cast<void (*)(void *)>(intptr_t(-1));
    // Decided before the buffer is looked at, since Bind leaves it empty for a null.
    if (Null)
        return m_sqliteBindNull(Stmt, Index) == kOk;
    switch (CType) {
    case SQL_C_BIT:
        // The size test stands first in each number case, so a buffer of another length is refused
        // before its bytes are read.
        return Buffer.size() == 1 && m_sqliteBindInt64(Stmt, Index, Buffer[0] ? 1 : 0) == kOk;
    case SQL_C_SBIGINT:
        return Buffer.size() == sizeof(SQLBIGINT) &&
               m_sqliteBindInt64(Stmt, Index, FromBuffer<SQLBIGINT>(Buffer)) == kOk;
    case SQL_C_DOUBLE:
        return Buffer.size() == sizeof(double) &&
               m_sqliteBindDouble(Stmt, Index, FromBuffer<double>(Buffer)) == kOk;
    case SQL_C_WCHAR: {
        // Two bytes make one UTF-16 unit: the date text "2024-01-31" fills 20 bytes and gives 10
        // units. The buffer has no terminator, so the length has to be passed along.
        const QByteArray utf8 = KeptBytesUtf8::Encode(
            QStringView(reinterpret_cast<const QChar *>(Buffer.constData()), Buffer.size() / 2));
        return m_sqliteBindText(Stmt, Index, utf8.constData(), int(utf8.size()), transient) == kOk;
    }
    // Bind has encoded these texts already, so the bytes go through unchanged.
    case SQL_C_CHAR:
        return m_sqliteBindText(Stmt, Index, Buffer.constData(), int(Buffer.size()), transient) ==
               kOk;
    case SQL_C_BINARY:
        return m_sqliteBindBlob(Stmt, Index, Buffer.constData(), int(Buffer.size()), transient) ==
               kOk;
    // The date and time structures end up here. Bind uses the one for dates on SQLite only for
    // years outside 0 to 9999.
    default:
        return false;
    }
}

// Disconnect clears m_sqliteDb before the driver frees its statements, so a cursor closed after
// that does not touch a statement that no longer exists.
void TOdbcSession::ResetReadingStatement(void *Stmt) const
{
    if (m_sqliteDb) // (gone with the connection)
        m_sqliteReset(Stmt);
}

// Gives SQLite's own memory, not a copy: it holds until the statement is stepped or reset or the
// value is converted again.
const char *TOdbcSession::SqliteText(void *Stmt, int Col, int *Len) const
{
    // (the text first, then its length: the order SQLite asks for)
    const char *p = reinterpret_cast<const char *>(m_sqliteColumnText(Stmt, Col));
    *Len = p ? m_sqliteColumnBytes(Stmt, Col) : 0;
    // The caller gets a readable pointer in either case. A NULL and an empty text look alike here;
    // the class letter tells them apart.
    return p ? p : "";
}

// The same rules of lifetime as for SqliteText. SQLite answers a blob of no bytes with a null
// pointer, which becomes an empty text with length 0 here.
const char *TOdbcSession::SqliteBlob(void *Stmt, int Col, int *Len) const
{
    const char *p = static_cast<const char *>(m_sqliteColumnBlob(Stmt, Col));
    *Len = p ? m_sqliteColumnBytes(Stmt, Col) : 0;
    return p ? p : "";
}

bool TOdbcSession::SqliteUndeclared(void *Stmt, int Col) const
{
    // (an expression has no declared type either, but no table column to write to)
    if (!m_sqliteColumnDecltype)
        return false;
    const char *type = m_sqliteColumnDecltype(Stmt, Col);
    // SQLite gives null for a column declared without a type; an empty name counts the same.
    return !type || !*type;
}

// Asks by name and not by a running statement. An unknown table or column gives false, as does a
// missing SQLite handle, so false does not prove that a type was declared.
bool TOdbcSession::SqliteColumnUndeclared(const QString &Table, const QString &Column) const
{
    if (!m_sqliteDb || !m_sqliteTableColumnMetadata)
        return false;
    const char *type = nullptr;
    // A null database name makes SQLite search all attached databases. The UTF-8 copies live until
    // the call has returned, and type points into SQLite's memory, not into them.
    const int rc =
        m_sqliteTableColumnMetadata(m_sqliteDb, nullptr, Table.toUtf8().constData(),
                                    Column.toUtf8().constData(), &type, nullptr, nullptr,
                                    nullptr, nullptr);
    return rc == 0 && (!type || !*type); // SQLITE_OK
}

// ODBC asks for this order: disconnect, free the connection, then free the environment, which
// cannot go while it still has a connection. Each handle is set to null, so a second call does
// nothing.
void TOdbcSession::Release() noexcept
{
    if (m_dbc != SQL_NULL_HDBC) {
        if (m_connected)
            m_api->Disconnect(m_dbc);
        m_api->FreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
    }
    if (m_env != SQL_NULL_HENV) {
        m_api->FreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
    }
    m_connected = false;
}

void TOdbcSession::Disconnect() noexcept
{
    {
        // Waits for a Cancel in progress. Afterwards Cancel finds neither a statement nor the
        // SQLite handle, so the closing itself can run without the lock.
        QMutexLocker lock(&m_cancelMutex);
        m_running = SQL_NULL_HSTMT;
        m_fetching = SQL_NULL_HSTMT;
        m_sqliteDb = nullptr; // before the handle closes
        // Turns direct reading off together with the handle.
        m_sqliteColumnType = nullptr;
    }
    Release();
}

// A driver that cannot answer the question counts as open; the next failing statement then shows
// the loss through Check.
bool TOdbcSession::IsClosed() const
{
    if (!m_connected || m_lost)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               m_api->GetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

// The caller owns the handle until it gives it to a TOdbcCursor, which should happen before
// anything can throw.
SQLHSTMT TOdbcSession::NewStatement()
{
    if (!m_connected)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Errors are read from the connection, because the statement they concern was not created.
    Check(m_api->AllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), SQL_HANDLE_DBC, m_dbc);
    m_cancelRequested = false; // a stop of an earlier statement is not this one's
    return stmt;
}

// Makes the statement reachable for Cancel; to be called before the statement is sent.
// StatementExecuted then moves it from running to fetching, where SQLCancel is no longer used.
void TOdbcSession::StatementStarted(SQLHSTMT stmt)
{
    QMutexLocker lock(&m_cancelMutex);
    m_cancelRequested = false;
    m_running = stmt;
    m_fetching = SQL_NULL_HSTMT;
}

void TOdbcSession::StatementExecuted(SQLHSTMT stmt)
{
    // Taking the lock waits for an SQLCancel in progress, so none reaches the fetch.
    QMutexLocker lock(&m_cancelMutex);
    // Compared first, so that a late call for an older statement does not clear the entry of a
    // newer one.
    if (m_running == stmt)
        m_running = SQL_NULL_HSTMT;
    m_fetching = stmt;
}

// Forgets the statement in whichever state it is. After this Cancel answers that there is nothing
// to stop, unless another statement has started.
void TOdbcSession::StatementEnded(SQLHSTMT stmt)
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_running == stmt)
        m_running = SQL_NULL_HSTMT;
    if (m_fetching == stmt)
        m_fetching = SQL_NULL_HSTMT;
}

// Called from another thread while the session's thread is busy. False means that nothing was
// running; true means that the stop was passed on or noted, not that the statement has ended.
bool TOdbcSession::Cancel() noexcept
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_running == SQL_NULL_HSTMT && m_fetching == SQL_NULL_HSTMT && !m_connecting)
        return false;
    // Set before any driver call, so the loops that wait for a lock see the stop even if the
    // driver refuses to cancel.
    m_cancelRequested = true;
    // SQLite runs a statement in its first fetch (step mode): its own interrupt stops it at any
    // point. (The lock keeps Disconnect from closing the handle meanwhile.)
    if (m_sqliteDb) {
        // The interrupt concerns the whole connection: each statement running on it is stopped.
        m_sqliteInterrupt(m_sqliteDb);
        return true;
    }
    // Drivers are not safe against SQLCancel while a fetch reads from the statement (the
    // SQLite driver frees what the fetch uses): a fetch is stopped by the flag alone.
    if (m_running != SQL_NULL_HSTMT && !m_sqlite)
        return SQL_SUCCEEDED(m_api->Cancel(m_running));
    // The flag alone has to do here, as during a connect, a fetch, or an SQLite statement without
    // a known handle.
    return true;
}

// An SQLite interrupt reaches only what runs at that moment. One sent just before the statement
// starts has no effect, so the caller should send it again until the statement has ended.
bool TOdbcSession::CancelNeedsRepeating() const
{
    QMutexLocker lock(&m_cancelMutex);
    return m_sqliteDb != nullptr;
}

// Calls run until it succeeds. It returns normally for success and for SQL_NO_DATA and otherwise
// throws; only a locked SQLite file leads to another try, so run must be repeatable.
void TOdbcSession::ExecuteRetrying(SQLHSTMT stmt, const std::function<SQLRETURN()> &run)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const SQLRETURN rc = run();
        if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
            return;
        // Comes before the error is examined: a stopped statement fails with whatever text the
        // driver chooses, and the user should read of the stop instead.
        if (CancelRequested())
            ThrowCancelled();
        if (m_sqlite) {
            // The diagnostics must be read before the statement is closed below, which would
            // discard them.
            const TDiag d = Diagnose(rc, SQL_HANDLE_STMT, stmt);
            if (IsBusy(d)) {
                if (!m_retryBusy || timer.elapsed() >= kBusyDeadlineMs)
                    ThrowBusy(d);
                // Ends the failed attempt so that the statement can be executed again. SQL_CLOSE
                // keeps the prepared text and the bound parameters, so nothing has to be bound
                // anew.
                m_api->FreeStmt(stmt, SQL_CLOSE);
                continue;
            }
        }
        // Throws without exception here, as rc is neither a success nor SQL_NO_DATA; the loop goes
        // on only through the busy case.
        Check(rc, SQL_HANDLE_STMT, stmt);
    }
}

void TOdbcSession::Ping()
{
    // A catalog call is answered by every driver and, for client-server drivers, goes to the
    // server.
    SQLHSTMT stmt = NewStatement();
    // Takes the statement over, so it is freed even when the check below throws.
    TOdbcCursor cursor(*this, stmt);
    // Whether a table of this name exists does not matter: no row is read, only the success of the
    // call counts.
    WArg table(QStringLiteral("ZPINGZ"));
    Check(m_api->Tables(stmt, nullptr, 0, nullptr, 0, table.ptr(), table.len(), nullptr, 0),
          SQL_HANDLE_STMT, stmt);
}

void TOdbcSession::SetAutoCommit(bool on)
{
    // Inside an explicit transaction the wish is only remembered. Changing the attribute now would
    // commit the open transaction; EndTransaction applies it afterwards.
    m_autoCommit = on;
    if (!m_explicit)
        Check(m_api->SetConnectAttr(
                  m_dbc, SQL_ATTR_AUTOCOMMIT,
                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, m_dbc);
}

void TOdbcSession::SetTransactIsolation(TTransactIsolationLevel level)
{
    SQLULEN v = 0;
    switch (level) {
    // Leaves the level the driver or the server starts with.
    case tiNone:
        return;
    case tiReadUncommitted:
        v = SQL_TXN_READ_UNCOMMITTED;
        break;
    case tiReadCommitted:
        v = SQL_TXN_READ_COMMITTED;
        break;
    case tiRepeatableRead:
        v = SQL_TXN_REPEATABLE_READ;
        break;
    case tiSerializable:
        v = SQL_TXN_SERIALIZABLE;
        break;
    }
    // Drivers that do not offer a level answer with an error; the session keeps its default.
    m_api->SetConnectAttr(m_dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(v), 0);
}

// ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
void TOdbcSession::StartTransaction()
{
    Check(m_api->SetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_dbc);
    // Set after the check, so a refused change leaves the session in its old mode.
    m_explicit = true;
}

// SQLite is in autocommit mode exactly while no transaction is open, so 0 means open. False also
// stands for an unknown handle. The lock is taken here, so a caller must not hold it already.
bool TOdbcSession::SqliteTransactionOpen() const
{
    QMutexLocker lock(&m_cancelMutex);
    return m_sqliteDb && m_sqliteAutocommit && m_sqliteAutocommit(m_sqliteDb) == 0;
}

// recorded is what the caller knows from its own calls; if true, it saves the question. Servers
// other than SQLite and PostgreSQL are answered with false.
bool TOdbcSession::TransactionOpen(bool recorded)
{
    // A BEGIN the user typed is known only to the server: SQLite tells without a request,
    // PostgreSQL is asked.
    if (recorded)
        return true;
    if (m_sqlite)
        return SqliteTransactionOpen();
    if (!m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return false;
    // With BEGIN sent at 10:00:00 and this question at 10:00:05, now() still gives 10:00:00 and
    // the answer is 1. Without a block both times are equal and it is 0.
    try {
        // In a transaction block the asking statement starts later than the block did; on its
        // own it is its own transaction, started with it.
        std::unique_ptr<IDbCursor> c = Execute(
            QStringLiteral("SELECT CASE WHEN now() <> statement_timestamp() THEN 1 ELSE 0 END"), {},
            0);
        const auto rows = TDbBufferedCursor::ReadAll(*c);
        c->Close();
        return rows.value(0).value(0).toInt() == 1;
    } catch (const EDbConnectionLost &) {
        // A lost connection has to reach the caller and must not be read as "no transaction open".
        throw;
    } catch (const EDbError &e) {
        // A block an earlier error aborted answers nothing but its end.
        return e.SqlState() == QLatin1String("25P02");
    }
}

// Brings the session back in line after the user's SQL ended a transaction that StartTransaction
// began, without sending an end of our own.
void TOdbcSession::TransactionEndedBySql()
{
    // The driver still counts its transaction open and ends it as the mode changes back: that
    // COMMIT finds nothing to commit, which is no failure of the user's statement.
    m_explicit = false;
    // m_autoCommit holds the mode last asked for, even if that was during the transaction. The
    // result is left unchecked for the reason above.
    m_api->SetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(m_autoCommit ? SQL_AUTOCOMMIT_ON
                                                                    : SQL_AUTOCOMMIT_OFF),
                          0);
}

// Answers without a request to the server. An empty result means not known, which a caller must
// keep apart from false.
std::optional<bool> TOdbcSession::TransactionOpenNow() const
{
    if (!m_sqliteDb)
        return std::nullopt;
    // A transaction begun by StartTransaction counts even while SQLite itself has not opened it
    // yet.
    return m_explicit || SqliteTransactionOpen();
}

void TOdbcSession::EndTransaction(bool commit)
{
    // A failure throws here with m_explicit still set, so a commit that was refused can be
    // followed by a rollback.
    Check(m_api->EndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK),
          SQL_HANDLE_DBC, m_dbc);
    // The SQLite driver in autocommit mode leaves a transaction the user's own BEGIN opened
    // alone: it ends as SQL.
    if (SqliteTransactionOpen())
        Execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {}, 0)->Close();
    if (m_explicit) {
        // Cleared before the call, because SetAutoCommit sends nothing to the driver while it is
        // set.
        m_explicit = false;
        SetAutoCommit(m_autoCommit);
    }
}

void TOdbcSession::Commit()
{
    EndTransaction(true);
}

void TOdbcSession::Rollback()
{
    EndTransaction(false);
}

// Reads a text property of the connection. A failure and an empty answer both give a null string,
// so callers can only test for empty.
QString TOdbcSession::Info(SQLUSMALLINT what)
{
    SQLWCHAR buf[512];
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(m_api->GetInfo(m_dbc, what, buf, sizeof buf, &len)) || len <= 0)
        return QString();
    // The length is in bytes even for the wide call: "PostgreSQL" reports 20 and has 10 units. It
    // is capped at 511 because the driver reports the full length of a text it had to cut.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), std::min<int>(len / 2, 511));
}

QString TOdbcSession::ClientVersion() const
{
    // This is the version of the driver manager, not of the driver. The cast is needed because
    // Info is not const, though it changes nothing.
    return const_cast<TOdbcSession *>(this)->Info(SQL_DM_VER);
}

QString TOdbcSession::ServerVersion() const
{
    return const_cast<TOdbcSession *>(this)->Info(SQL_DBMS_VER);
}

// The product name was read while connecting; everything else is asked for on each call.
TDbDatabaseInfo TOdbcSession::DatabaseInfo()
{
    TDbDatabaseInfo i;
    i.ProductName = m_dbms;
    i.ProductVersion = Info(SQL_DBMS_VER);
    i.DriverName = Info(SQL_DRIVER_NAME);
    i.DriverVersion = Info(SQL_DRIVER_VER);
    // ODBC answers with a single blank when identifiers cannot be quoted. Trimmed it becomes
    // empty, which CallProcedure takes as "do not quote".
    i.IdentifierQuoteString = Info(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    // 0 is none of the SQL_IC values, so if the question fails all four flags below stay false.
    SQLUSMALLINT icase = 0;
    m_api->GetInfo(m_dbc, SQL_IDENTIFIER_CASE, &icase, sizeof icase, nullptr);
    i.StoresUpperCaseIdentifiers = icase == SQL_IC_UPPER;
    i.StoresLowerCaseIdentifiers = icase == SQL_IC_LOWER;
    i.SupportsMixedCaseIdentifiers = icase == SQL_IC_SENSITIVE;
    // A case-sensitive server keeps the spelling too, so it sets this flag together with the one
    // above.
    i.StoresMixedCaseIdentifiers = icase == SQL_IC_MIXED || icase == SQL_IC_SENSITIVE;
    // ODBC gives an empty term where the server has no catalogs; the same goes for schemas.
    i.SupportsCatalogs = !Info(SQL_CATALOG_TERM).isEmpty();
    i.SupportsSchemas = !Info(SQL_SCHEMA_TERM).isEmpty();
    i.SupportsStoredProcedures = Info(SQL_PROCEDURES) == QLatin1String("Y");
    return i;
}

TSqlLiteralRules TOdbcSession::LiteralRules()
{
    // The server behind the driver decides ([name] on SQLite, `name` and "#" on MariaDB).
    return TSqlLiteralRules::ForProduct(m_dbms);
}

QString TOdbcSession::CurrentCatalog()
{
    return Info(SQL_DATABASE_NAME);
}

QString TOdbcSession::CurrentSchema()
{
    // The query is PostgreSQL's own, so other servers answer with no schema.
    if (!m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return QString();
    std::unique_ptr<IDbCursor> c = Execute(QStringLiteral("SELECT current_schema()"), {}, 0);
    const auto rows = TDbBufferedCursor::ReadAll(*c);
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

namespace {
// Goes by how a field type is stored, so all types with the same storage share one SQL type.
SQLSMALLINT SqlTypeOf(TFieldType t)
{
    switch (StorageForFieldType(t)) {
    case TDbStorage::Bool:
        return SQL_BIT;
    case TDbStorage::Int32:
        return SQL_INTEGER;
    case TDbStorage::Int64:
        return SQL_BIGINT;
    case TDbStorage::Double:
        return SQL_DOUBLE;
    case TDbStorage::Date:
        return SQL_TYPE_DATE;
    case TDbStorage::Time:
        return SQL_TYPE_TIME;
    case TDbStorage::DateTime:
        return SQL_TYPE_TIMESTAMP;
    case TDbStorage::Bytes:
        return SQL_LONGVARBINARY;
    case TDbStorage::Text:
        return SQL_WVARCHAR;
    }
    // For a storage value outside the list, which is then sent as text.
    return SQL_WVARCHAR;
}

// Binds parameter i (1-based); buffers live in the cursor.
void Bind(TOdbcSession &s, TOdbcCursor &c, SQLUSMALLINT i, const TDbBoundValue &p)
{
    const TOdbcApi &api = s.Api();
    SQLHSTMT stmt = c.Statement();
    SQLSMALLINT io = SQL_PARAM_INPUT;
    if (p.Direction == ptOutput || p.Direction == ptResult)
        io = SQL_PARAM_OUTPUT;
    else if (p.Direction == ptInputOutput)
        io = SQL_PARAM_INPUT_OUTPUT;
    // References into the cursor's vectors: ODBC keeps the addresses of the data and of the
    // indicator until the statement runs, so neither may move or be freed before that.
    QByteArray &buf = c.Buffers[i - 1];
    SQLLEN &ind = c.Indicators[i - 1];
    SQLSMALLINT &boundType = c.CTypes[i - 1];
    // Holds for outputs and nulls, which return early; the other values set their own type at the
    // end.
    boundType = SQL_C_WCHAR;
    const QVariant &v = p.Value;
    if (io != SQL_PARAM_INPUT) {
        // Outputs come back as text, converted by the caller.
        const QString text = (v.isValid() && !v.isNull()) ? v.toString() : QString();
        // 8002 bytes are 4000 UTF-16 units and one unit for the terminator. The buffer is filled
        // with zeros.
        buf = QByteArray(8002, 0);
        // At most 4000 units, 8000 bytes, are copied. The last unit therefore stays zero, and
        // SQL_NTS finds the end of the text.
        std::memcpy(buf.data(), text.utf16(), size_t(std::min<qsizetype>(text.size(), 4000)) * 2);
        ind = (v.isValid() && !v.isNull()) ? SQL_NTS : SQL_NULL_DATA;
        s.Check(api.BindParameter(stmt, i, io, SQL_C_WCHAR,
                                  SqlTypeOf(p.DataType) == SQL_WVARCHAR ? SQL_WVARCHAR
                                                                        : SqlTypeOf(p.DataType),
                                  4000, 0, buf.data(), SQLLEN(buf.size()), &ind),
                SQL_HANDLE_STMT, stmt);
        return;
    }
    // A null sends no data at all. Its SQL type comes from the declared type, as the value itself
    // has none to offer.
    if (!v.isValid() || v.isNull()) {
        ind = SQL_NULL_DATA;
        s.Check(api.BindParameter(stmt, i, io, SQL_C_WCHAR, SqlTypeOf(p.DataType), 1, 0, nullptr, 0,
                                  &ind),
                SQL_HANDLE_STMT, stmt);
        return;
    }
    SQLSMALLINT ctype = SQL_C_WCHAR, stype = SQL_WVARCHAR, digits = 0;
    SQLULEN size = 0;
    // The type of the value decides from here on, not p.DataType, so nothing is converted before
    // the driver or the server does it.
    switch (v.typeId()) {
    case QMetaType::Bool: {
        buf = QByteArray(1, v.toBool() ? 1 : 0);
        ctype = SQL_C_BIT;
        stype = SQL_BIT;
        size = 1;
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const SQLBIGINT n = v.toLongLong();
        buf = QByteArray(reinterpret_cast<const char *>(&n), sizeof n);
        ctype = SQL_C_SBIGINT;
        stype = SQL_BIGINT;
        // The largest 64-bit number, 9223372036854775807, has 19 digits.
        size = 19;
        break;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        buf = QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
        ctype = SQL_C_DOUBLE;
        stype = SQL_DOUBLE;
        // The number of decimal digits a double keeps reliably.
        size = 15;
        break;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // Qt writes no ISO text for a year outside this range, so such a date goes as a structure.
        if (s.IsSqlite() && d.year() >= 0 && d.year() <= 9999) {
            // As text, as the driver writes a date: SQLite keeps the text it is given.
            const QString text = d.toString(Qt::ISODate);
            buf = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            stype = SQL_WVARCHAR;
            size = SQLULEN(text.size());
            break;
        }
        SQL_DATE_STRUCT ds{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        buf = QByteArray(reinterpret_cast<const char *>(&ds), sizeof ds);
        ctype = SQL_C_TYPE_DATE;
        stype = SQL_TYPE_DATE;
        // The length of "yyyy-mm-dd".
        size = 10;
        break;
    }
    case QMetaType::QTime: {
        // As text: SQL_TIME_STRUCT has no fraction of a second.
        const QTime t = v.toTime();
        // 10:20:30.250 goes as 12 characters with 3 digits, a whole second as "10:20:30" with
        // none, so equal times are written alike.
        const QString text =
            t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        buf = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // Elsewhere the server is told that the text is a time and converts it; SQLite stores it
        // as it is.
        stype = s.IsSqlite() ? SQL_WVARCHAR : SQL_TYPE_TIME;
        size = SQLULEN(text.size());
        digits = t.msec() ? 3 : 0;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (s.IsSqlite()) {
            // SQLite keeps the text it is given: the driver would add ".000" to every whole
            // second, which then no longer equals the same time stamp written without.
            const QString text = DbTimeText::WallClockText(dt, false);
            buf = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            stype = SQL_WVARCHAR;
            size = SQLULEN(text.size());
            break;
        }
        // The fraction counts billionths of a second, so 250 ms become 250000000.
        SQL_TIMESTAMP_STRUCT ts{
            SQLSMALLINT(dt.date().year()),           SQLUSMALLINT(dt.date().month()),
            SQLUSMALLINT(dt.date().day()),           SQLUSMALLINT(dt.time().hour()),
            SQLUSMALLINT(dt.time().minute()),        SQLUSMALLINT(dt.time().second()),
            SQLUINTEGER(dt.time().msec()) * 1000000u};
        buf = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
        ctype = SQL_C_TYPE_TIMESTAMP;
        stype = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff": 20 characters up to the point and 3 digits
        // after it.
        size = 23;
        digits = 3;
        break;
    }
    case QMetaType::QByteArray:
        buf = v.toByteArray();
        ctype = SQL_C_BINARY;
        stype = SQL_LONGVARBINARY;
        // Empty data still declares a size of 1, because a column size of 0 can be refused. The
        // indicator carries the true length, 0.
        size = SQLULEN(std::max<qsizetype>(buf.size(), 1));
        break;
    default: {
        // Strings and every type without a case of its own are sent as the text Qt makes of them.
        const QString text = v.toString();
        // The SQLite driver ends a text at its first U+0000 without a word.
        if (s.IsSqlite() && text.contains(QChar(0)))
            throw EDbError(QStringLiteral("Parameter %1 holds the character U+0000, which SQLite "
                                          "through ODBC would cut the text at; bind it as binary "
                                          "data instead.")
                               .arg(i),
                           QStringLiteral("22000"));
        // Longer texts are declared as a long type, as 4000 characters is a common limit for the
        // ordinary one.
        stype = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        if (s.IsSqlite()) {
            // As the statement's own text goes: the driver would write a kept byte's lone unit
            // as three bytes of UTF-8, where it stands for the one byte the file held.
            buf = KeptBytesUtf8::Encode(text);
            ctype = SQL_C_CHAR;
            // In bytes, matching the encoded buffer; the wide branch below counts UTF-16 units.
            size = SQLULEN(std::max<qsizetype>(buf.size(), 1));
            break;
        }
        buf = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        size = SQLULEN(std::max<qsizetype>(text.size(), 1));
        break;
    }
    }
    // A length in bytes for each C type. It ends the text for the driver, which is why the buffers
    // carry no terminator.
    ind = SQLLEN(buf.size());
    boundType = ctype;
    s.Check(api.BindParameter(stmt, i, io, ctype, stype, size, digits, buf.data(),
                              SQLLEN(buf.size()), &ind),
            SQL_HANDLE_STMT, stmt);
}
} // namespace

std::unique_ptr<IDbCursor> TOdbcSession::Execute(const QString &sqlText,
                                                 const QVector<TDbBoundValue> &params, int)
{
    // The cursor takes the statement over at once, so whatever throws further down also frees it.
    SQLHSTMT stmt = NewStatement();
    auto cursor = std::make_unique<TOdbcCursor>(*this, stmt);
    // SQLite's own COMMIT or END may end the transaction StartTransaction began.
    const bool explicitOpen = m_explicit && SqliteTransactionOpen();
    // From here on Cancel can reach the statement. It also clears an older stop, so it must
    // precede the first run.
    StatementStarted(stmt);
    const QString sql = m_sqlite ? SqliteSentText(sqlText) : sqlText;
    // Both encodings stay here until the statement has run, since each new try passes the same
    // pointers again. utf8 is empty for wide drivers.
    const WArg text(sql);
    QByteArray utf8 = m_narrow ? KeptBytesUtf8::Encode(sql) : QByteArray();
    const auto run = [&] {
        // Without parameters one call does it all. Otherwise the text is prepared first, because
        // the values are bound to the prepared statement.
        if (params.isEmpty()) {
            ExecuteRetrying(stmt, [&] {
                return m_narrow ? m_api->ExecDirectA(stmt, reinterpret_cast<SQLCHAR *>(utf8.data()),
                                                     SQLINTEGER(utf8.size()))
                                : m_api->ExecDirect(stmt, text.ptr(), SQLINTEGER(sql.size()));
            });
        } else {
            // Preparing is repeated like executing: SQLite reads the schema for it and can already
            // meet the lock of another process.
            ExecuteRetrying(stmt, [&] {
                return m_narrow ? m_api->PrepareA(stmt, reinterpret_cast<SQLCHAR *>(utf8.data()),
                                                  SQLINTEGER(utf8.size()))
                                : m_api->Prepare(stmt, text.ptr(), SQLINTEGER(sql.size()));
            });
            // All three are brought to full size before the first Bind. Growing them one by one
            // would move elements whose addresses the driver already holds.
            cursor->Buffers.resize(size_t(params.size()));
            cursor->Indicators.resize(size_t(params.size()));
            cursor->CTypes.resize(size_t(params.size()));
            for (int i = 0; i < params.size(); ++i)
                Bind(*this, *cursor, SQLUSMALLINT(i + 1), params[i]);
            ExecuteRetrying(stmt, [&] { return m_api->Execute(stmt); });
        }
    };
    try {
        run();
    } catch (const EDbConnectionLost &) {
        // With the connection gone there is no transaction state left to compare.
        throw;
    } catch (const EDbError &) {
        // SQLite rolls the whole transaction back when a statement in it is interrupted (a
        // Stop): the session follows, as after the user's own ROLLBACK.
        if (explicitOpen && !SqliteTransactionOpen())
            TransactionEndedBySql();
        throw;
    }
    // Done before any row is read: from now on a stop must not use SQLCancel, which could disturb
    // a fetch.
    StatementExecuted(stmt);
    // Only a change from open to closed counts. For drivers other than SQLite explicitOpen is
    // false, so nothing happens here.
    if (explicitOpen && !SqliteTransactionOpen())
        TransactionEndedBySql();
    // Has to be set before Describe, which depends on it. Catalog results go without it.
    cursor->SetValueTyping(true);
    cursor->Describe();
    return cursor;
}

// Makes an exact name usable where ODBC expects a pattern. With "\" as the escape, my_table
// becomes my\_table; unescaped, it would match myXtable too.
QString TOdbcSession::EscapePattern(const QString &name)
{
    const QString esc = Info(SQL_SEARCH_PATTERN_ESCAPE);
    // Without an escape character the name goes as it is, and a "_" in it may match more than the
    // one name.
    if (esc.isEmpty())
        return name;
    QString out;
    for (QChar c : name) {
        // The escape character itself is escaped as well, or it would swallow the character after
        // it.
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == esc)
            out += esc;
        out += c;
    }
    return out;
}

// Reads a whole catalog result. rc is the result of the catalog call already made on stmt; the
// cursor is created before rc is checked, so the statement is freed when the check throws.
QVector<QVector<QVariant>> TOdbcSession::ReadCatalog(SQLHSTMT stmt, SQLRETURN rc)
{
    TOdbcCursor cursor(*this, stmt);
    Check(rc, SQL_HANDLE_STMT, stmt);
    cursor.Describe();
    return TDbBufferedCursor::ReadAll(cursor);
}

// Each kind runs one catalog function on a new statement, reads all of it, and picks the columns
// in the order that MetadataColumns gives for that kind. The numbers passed to Pick are ODBC's
// column positions, so both lists must be changed together.
std::unique_ptr<TDbDataSet> TOdbcSession::Metadata(TDbMetadataKind kind, const TDbMetadataArgs &a)
{
    // An empty catalog is passed as no argument, which means no restriction. An empty text would
    // ask for objects that have no catalog.
    const WArg cat(a.Catalog, a.Catalog.isEmpty());
    auto pattern = [](const QString &p) { return WArg(p, p.isEmpty()); };
    const WArg none(QString(), true);
    // Names reach a narrow-only driver as UTF-8 (see Narrow()).
    auto tables = [&](SQLHSTMT s, const WArg &c, const WArg &sc, const WArg &t, const WArg &ty) {
        return m_narrow ? m_api->TablesA(s, c.a(), c.alen(), sc.a(), sc.alen(), t.a(), t.alen(),
                                         ty.a(), ty.alen())
                        : m_api->Tables(s, c.ptr(), c.len(), sc.ptr(), sc.len(), t.ptr(), t.len(),
                                        ty.ptr(), ty.len());
    };
    switch (kind) {
    case TDbMetadataKind::Catalogs: {
        SQLHSTMT s = NewStatement();
        // A special form of the tables call: "%" for one argument and empty texts for the others
        // list the catalogs themselves. The others must be empty and not null, or tables would be
        // listed.
        WArg all(QStringLiteral(SQL_ALL_CATALOGS)), empty{QString()};
        const auto rows = ReadCatalog(s, tables(s, all, empty, empty, none));
        return MakeSet(MetadataColumns(TDbMetadataKind::Catalogs), Pick(rows, {1}));
    }
    case TDbMetadataKind::Schemas: {
        SQLHSTMT s = NewStatement();
        WArg all(QStringLiteral(SQL_ALL_SCHEMAS)), empty{QString()};
        const auto rows = ReadCatalog(s, tables(s, empty, all, empty, none));
        // The schema comes first in our set and the catalog second, the reverse of the driver's
        // order.
        return MakeSet(MetadataColumns(TDbMetadataKind::Schemas), Pick(rows, {2, 1}));
    }
    case TDbMetadataKind::TableTypes: {
        SQLHSTMT s = NewStatement();
        WArg all(QStringLiteral(SQL_ALL_TABLE_TYPES)), empty{QString()};
        // Here the list of types is the argument that holds "%", and the answer stands in the
        // fourth column.
        const auto rows = ReadCatalog(s, tables(s, empty, empty, empty, all));
        return MakeSet(MetadataColumns(TDbMetadataKind::TableTypes), Pick(rows, {4}));
    }
    case TDbMetadataKind::Tables: {
        SQLHSTMT s = NewStatement();
        const WArg schema = pattern(a.SchemaPattern);
        const WArg table(a.TablePattern.isEmpty() ? QStringLiteral("%") : a.TablePattern);
        QStringList types;
        // Builds a list such as 'TABLE','VIEW'. Quotes inside a name are dropped, so a name cannot
        // end its own quotes; an empty list becomes no argument and selects all types.
        for (QString t : a.TableTypes)
            types.append(QLatin1Char('\'') + t.remove(QLatin1Char('\'')) + QLatin1Char('\''));
        const WArg typeArg(types.join(QLatin1Char(',')), types.isEmpty());
        const auto rows = ReadCatalog(s, tables(s, cat, schema, table, typeArg));
        return MakeSet(MetadataColumns(TDbMetadataKind::Tables), Pick(rows, {1, 2, 3, 4, 5}));
    }
    case TDbMetadataKind::Columns: {
        SQLHSTMT s = NewStatement();
        // Schema and table are exact names here, but the call reads them as patterns, so they are
        // escaped. The column argument really is a pattern and is not.
        const WArg schema(EscapePattern(a.Schema), a.Schema.isEmpty());
        const WArg table(EscapePattern(a.Table));
        const WArg column(a.ColumnPattern.isEmpty() ? QStringLiteral("%") : a.ColumnPattern);
        auto rows = Pick(
            ReadCatalog(
                s, m_narrow ? m_api->ColumnsA(s, cat.a(), cat.alen(), schema.a(), schema.alen(),
                                              table.a(), table.alen(), column.a(), column.alen())
                            : m_api->Columns(s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                             table.ptr(), table.len(), column.ptr(), column.len())),
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18});
        for (auto &r : rows) {
            // r[4] holds ODBC's type number and is replaced by our field type.
            r[4] = int(TOdbcCursor::FieldTypeOfSql(SQLSMALLINT(r[4].toInt())));
            // Some drivers leave IS_NULLABLE empty; NULLABLE says the same.
            if (r[14].toString().isEmpty() && !r[10].isNull())
                r[14] =
                    r[10].toInt() == SQL_NO_NULLS ? QStringLiteral("NO") : QStringLiteral("YES");
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::Columns), rows);
    }
    case TDbMetadataKind::PrimaryKeys: {
        SQLHSTMT s = NewStatement();
        // Not escaped: the primary key call takes plain names, and an added escape character would
        // become part of the name.
        const WArg schema(a.Schema, a.Schema.isEmpty());
        const WArg table(a.Table);
        auto rows = Pick(
            ReadCatalog(s, m_narrow ? m_api->PrimaryKeysA(s, cat.a(), cat.alen(), schema.a(),
                                                          schema.alen(), table.a(), table.alen())
                                    : m_api->PrimaryKeys(s, cat.ptr(), cat.len(), schema.ptr(),
                                                         schema.len(), table.ptr(), table.len())),
            {1, 2, 3, 4, 5, 6});
        // r[4] is the column's place in the key, so a key of several columns comes out in the
        // order it was declared.
        std::sort(rows.begin(), rows.end(),
                  [](const auto &x, const auto &y) { return x[4].toInt() < y[4].toInt(); });
        return MakeSet(MetadataColumns(TDbMetadataKind::PrimaryKeys), rows);
    }
    case TDbMetadataKind::IndexInfo: {
        SQLHSTMT s = NewStatement();
        const WArg schema(a.Schema, a.Schema.isEmpty());
        const WArg table(a.Table);
        const auto all = ReadCatalog(
            s, m_narrow
                   ? m_api->StatisticsA(s, cat.a(), cat.alen(), schema.a(), schema.alen(),
                                        table.a(), table.alen(),
                                        a.UniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL, SQL_QUICK)
                   : m_api->Statistics(s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                       table.ptr(), table.len(),
                                       a.UniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL, SQL_QUICK));
        QVector<QVector<QVariant>> rows;
        for (const auto &r : Pick(all, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) {
            // Such a row describes the table as a whole, for example its number of rows, and names
            // no index.
            if (r[6].toInt() == SQL_TABLE_STAT)
                continue;
            QVector<QVariant> o = r;
            // The flag for "not unique" arrives as a number and becomes a boolean; a null counts
            // as unique.
            o[3] = r[3].toInt() != 0;
            rows.append(o);
        }
        // Unique indexes come first, then the order is by index name and by the column's place in
        // the index, so the columns of one index stand together.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) {
            if (x[3].toBool() != y[3].toBool())
                return !x[3].toBool();
            if (x[5].toString() != y[5].toString())
                return x[5].toString() < y[5].toString();
            return x[7].toInt() < y[7].toInt();
        });
        return MakeSet(MetadataColumns(TDbMetadataKind::IndexInfo), rows);
    }
    case TDbMetadataKind::Procedures: {
        SQLHSTMT s = NewStatement();
        const WArg schema = pattern(a.SchemaPattern);
        const WArg proc(a.ProcedurePattern.isEmpty() ? QStringLiteral("%") : a.ProcedurePattern);
        const auto rows = ReadCatalog(s, m_api->Procedures(s, cat.ptr(), cat.len(), schema.ptr(),
                                                           schema.len(), proc.ptr(), proc.len()));
        // Columns 4 to 6 are left out; ODBC reserves them.
        return MakeSet(MetadataColumns(TDbMetadataKind::Procedures), Pick(rows, {1, 2, 3, 7, 8}));
    }
    case TDbMetadataKind::ProcedureColumns: {
        SQLHSTMT s = NewStatement();
        const WArg schema(EscapePattern(a.Schema), a.Schema.isEmpty());
        // The name is escaped here, so callers pass it as it is. DescribeProcedure relies on that.
        const WArg proc(EscapePattern(a.Procedure));
        const WArg column(QStringLiteral("%"));
        auto rows = Pick(ReadCatalog(s, m_api->ProcedureColumns(
                                            s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                            proc.ptr(), proc.len(), column.ptr(), column.len())),
                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        for (auto &r : rows) {
            // ODBC's codes for the role of a column become ours, which DescribeProcedure compares
            // with. A code not listed is kept as unknown and later treated as an input.
            switch (r[4].toInt()) {
            case SQL_PARAM_INPUT:
                r[4] = int(pctIn);
                break;
            case SQL_PARAM_INPUT_OUTPUT:
                r[4] = int(pctInOut);
                break;
            case SQL_RESULT_COL:
                r[4] = int(pctResultSet);
                break;
            case SQL_PARAM_OUTPUT:
                r[4] = int(pctOut);
                break;
            case SQL_RETURN_VALUE:
                r[4] = int(pctReturn);
                break;
            default:
                r[4] = int(pctUnknown);
                break;
            }
            r[5] = int(TOdbcCursor::FieldTypeOfSql(SQLSMALLINT(r[5].toInt())));
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::ProcedureColumns), rows);
    }
    }
    // Reached only for a kind without a case above, since each case returns.
    throw EDbNotSupported(QStringLiteral("Unknown metadata request."));
}

// Lists the parameters in the driver's order, which CallProcedure uses as the order of the call.
// Throws when the procedure does not exist.
QVector<TDbProcParamDesc> TOdbcSession::DescribeProcedure(const QString &schema,
                                                          const QString &name)
{
    TDbMetadataArgs a;
    a.Schema = schema;
    a.Procedure = name;
    std::unique_ptr<TDbDataSet> cols = Metadata(TDbMetadataKind::ProcedureColumns, a);
    QVector<TDbProcParamDesc> out;
    for (cols->First(); !cols->Eof(); cols->Next()) {
        const int kind = cols->FieldByName(QStringLiteral("COLUMN_TYPE"))->AsInteger();
        // These describe the columns of a result the procedure returns and take no place in the
        // call.
        if (kind == pctResultSet)
            continue;
        TDbProcParamDesc d;
        d.Name = cols->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
        d.Direction = kind == pctReturn  ? ptResult
                      : kind == pctOut   ? ptOutput
                      : kind == pctInOut ? ptInputOutput
                                         : ptInput;
        d.DataType = TFieldType(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger());
        d.TypeName = cols->FieldByName(QStringLiteral("TYPE_NAME"))->AsString();
        d.Precision = cols->FieldByName(QStringLiteral("PRECISION"))->AsInteger();
        d.Length = cols->FieldByName(QStringLiteral("LENGTH"))->AsInteger();
        d.Scale = cols->FieldByName(QStringLiteral("SCALE"))->AsInteger();
        out.append(d);
    }
    // An empty list means either no parameters or no such procedure; a second lookup by name tells
    // the two apart.
    if (out.isEmpty()) {
        TDbMetadataArgs p;
        // The procedures request takes patterns and passes them on unescaped, unlike the one
        // above, so the names are escaped here.
        p.SchemaPattern = EscapePattern(schema);
        p.ProcedurePattern = EscapePattern(name);
        if (Metadata(TDbMetadataKind::Procedures, p)->IsEmpty())
            throw EDbError(QStringLiteral("Stored procedure %1 not found.")
                               .arg(schema.isEmpty() ? name : schema + QLatin1Char('.') + name),
                           QStringLiteral("42000"));
    }
    return out;
}

// Runs the procedure and reads everything at once: rows first, then output values. The result is a
// cursor over copies, independent of the ODBC statement.
std::unique_ptr<IDbCursor> TOdbcSession::CallProcedure(const QString &schema, const QString &name,
                                                       const QVector<TDbBoundValue> &params)
{
    const QVector<TDbProcParamDesc> descs = DescribeProcedure(schema, name);
    const QString q = DatabaseInfo().IdentifierQuoteString;
    // A quote character inside the name is doubled, so a"b becomes "a""b". s is a copy and may be
    // changed.
    auto quote = [&](QString s) {
        if (q.isEmpty())
            return s;
        return q + s.replace(q, q + q) + q;
    };
    const QString target =
        schema.isEmpty() ? quote(name) : quote(schema) + QLatin1Char('.') + quote(name);
    // A return value is recognised only as the first entry, because its mark stands before the
    // call.
    const bool hasResult = !descs.isEmpty() && descs[0].Direction == ptResult;
    QStringList marks;
    for (int i = hasResult ? 1 : 0; i < descs.size(); ++i)
        marks.append(QStringLiteral("?"));
    // With a return value and two arguments this gives {? = call "s"."p"(?, ?)}, without
    // parameters {call "p"()}. The driver translates this ODBC form into the server's own.
    const QString sql = QStringLiteral("{%1call %2(%3)}")
                            .arg(hasResult ? QStringLiteral("? = ") : QString(), target,
                                 marks.join(QStringLiteral(", ")));
    QVector<TDbBoundValue> bound;
    for (int i = 0; i < descs.size(); ++i) {
        // Values are matched by position, a return value included. Missing ones are sent as null
        // and surplus ones are ignored.
        TDbBoundValue v = i < params.size() ? params[i] : TDbBoundValue();
        // The described direction and type replace the caller's, so that Bind sets up an output
        // buffer where the procedure writes one.
        v.Direction = descs[i].Direction;
        v.DataType = descs[i].DataType;
        bound.append(v);
    }
    std::unique_ptr<IDbCursor> base = Execute(sql, bound, 0);
    // Execute creates a TOdbcCursor in every case, so the cast holds. It is needed for the
    // statement and the parameter buffers.
    auto *cursor = static_cast<TOdbcCursor *>(base.get());
    QVector<QVector<QVariant>> rows;
    // A procedure without a result has no columns, and fetching from it would fail.
    if (!cursor->Columns().isEmpty())
        rows = TDbBufferedCursor::ReadAll(*cursor);
    // Copied after the rows were read, because reading can still change the type of a column, and
    // before the next result replaces the description.
    const QVector<TDbColumnDesc> columns = cursor->Columns();
    // Output parameters are complete once every result has been read.
    while (SQL_SUCCEEDED(m_api->MoreResults(cursor->Statement()))) {
    }
    QVector<QVariant> outputs(descs.size());
    for (int i = 0; i < descs.size(); ++i) {
        // Inputs keep their place as null values, so the positions in outputs match those of the
        // parameters.
        if (descs[i].Direction == ptInput || descs[i].Direction == ptUnknown)
            continue;
        if (cursor->Indicators[size_t(i)] == SQL_NULL_DATA)
            continue;
        const QByteArray &b = cursor->Buffers[size_t(i)];
        // Reads up to the terminating zero, as Bind had output parameters delivered as UTF-16 text
        // whatever their type.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()));
        try {
            outputs[i] = TDbField::ConvertTo(descs[i].DataType, text);
        } catch (const Exception &) {
            // A text that does not fit the described type is handed on as text; the procedure has
            // already run, so its result should not be lost to an exception.
            outputs[i] = text;
        }
    }
    // A function's value may come as a row instead of through the bound parameter. It is taken
    // from there when the return value is the only parameter, is still null, and the first row has
    // exactly one column.
    if (hasResult && outputs[0].isNull() && !rows.isEmpty() && rows[0].size() == 1 &&
        descs.size() == 1)
        outputs[0] = rows[0][0];
    // Ends the statement now: rows, columns and outputs are held separately. The -1 below stands
    // for a number of affected rows that is not known.
    base->Close();
    return std::make_unique<TDbBufferedCursor>(columns, rows, -1, outputs);
}
