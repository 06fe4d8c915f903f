/*
 * Runs SQL on one Firebird attachment and turns the client's status vectors into exceptions.
 * Execute is the centre: it starts a transaction when none is open, prepares, binds and runs the
 * statement, and returns a TFbCursor; Query, the procedure calls and the metadata requests build
 * on it. At most one cursor is open, m_active, and a new statement closes it first. In autocommit
 * the transaction ends with the statement or its cursor, unless StartTransaction was called.
 * m_cancelMutex guards the attachment handle for Cancel, WorkingRequest and ShutdownLink, which
 * may run while a statement blocks.
 */
#include "FbSession.h"
#include "platform/KeptBytesUtf8.h"

#include "FbCursor.h"
#include "FbSqlda.h"
#include "FbTypes.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbSessionSupport.h"

#include <QFileInfo>

#include <cstring>
#include <utility>

namespace {
using DbSessionSupport::MakeSet;
using DbSessionSupport::MetadataColumns;
using DbSessionSupport::Text;

// Status codes that mean the attachment is gone.
bool IsLostConnection(ISC_STATUS code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

QString QuoteName(QString s)
{
    // Doubling an inner quote keeps it from ending the identifier: a"b becomes "a""b". A quoted
    // name is matched in its exact case, so it has to be given as the catalog stores it.
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void AddDpb(QByteArray &dpb, char item, const QByteArray &value)
{
    // An item is a tag byte, one length byte and the value. One byte counts to 255, so a longer
    // value is cut there; otherwise the length would wrap and the remaining bytes would be read as
    // further items.
    dpb.append(item);
    dpb.append(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}
} // namespace

TFbSession::TFbSession(std::shared_ptr<TFbApi> api) : m_api(std::move(api)) {}

TFbSession::~TFbSession()
{
    Disconnect();
}

// The parameter block and the "host/port:path" target of an attachment with these properties.
std::pair<QByteArray, QByteArray> TFbSession::AttachArguments(const TDbConnectionProperties &props,
                                                              qint32 timeoutSeconds)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    AddDpb(dpb, isc_dpb_user_name, props.User.toUtf8());
    AddDpb(dpb, isc_dpb_password, props.Password.toUtf8());
    AddDpb(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    dpb.append(char(isc_dpb_connect_timeout));
    dpb.append(char(4));
    dpb.append(reinterpret_cast<const char *>(&timeoutSeconds), 4);
    // host[/port]:path; no host: a local database. An IPv6 address goes in brackets.
    QString target = props.Database;
    QString host = props.HostName;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Host "srv", port 3050 and database "/data/a.fdb" give "srv/3050:/data/a.fdb"; with port 0
    // the "/3050" is left out.
    if (!host.isEmpty())
        target = host +
                 (props.Port > 0 ? QLatin1Char('/') + QString::number(props.Port) : QString()) +
                 QLatin1Char(':') + props.Database;
    return {dpb, target.toUtf8()};
}

// Attaches, then reads the server version and the attachment's own id with a first query. The
// settings are stored before that query because Execute already starts a transaction from
// m_readOnly and m_level. If the query fails, the attachment is closed again before the error goes
// on.
void TFbSession::Connect(const TDbConnectionProperties &props)
{
    const auto [dpb, path] = AttachArguments(props, 15);
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    if (m_api->attachDatabase(st, 0, path.constData(), &db, short(dpb.size()), dpb.constData())) {
        m_lost = false;
        try {
            // Fail throws in any case; the error is caught here to supply SQLSTATE 08001 when the
            // client gave none.
            Fail(st);
        } catch (EDbError &e) {
            throw EDbError(e.Message(),
                           e.SqlState().isEmpty() ? QStringLiteral("08001") : e.SqlState(),
                           e.NativeCode());
        }
    }
    {
        QMutexLocker lock(&m_cancelMutex);
        m_db = db;
    }
    m_lost = false;
    m_autoCommit = props.AutoCommit;
    m_readOnly = props.ReadOnly;
    m_level = props.TransactIsolationLevel;
    try {
        const auto rows =
            Query(QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION'), "
                                 "CURRENT_CONNECTION FROM RDB$DATABASE"),
                  {});
        m_serverVersion = rows.isEmpty() ? QString() : rows[0].value(0).toString();
        // WorkingRequest copies these two members, perhaps on another thread, hence the lock. It
        // is released by unwinding before the handler below runs, so Disconnect can take the mutex
        // there.
        QMutexLocker lock(&m_cancelMutex);
        m_props = props;
        m_attachmentId = rows.isEmpty() ? 0 : rows[0].value(1).toLongLong();
    } catch (...) {
        Disconnect();
        throw;
    }
}

// Closes from the inside out: cursor, transaction, attachment, since each of them needs the next
// one to be alive. Zero handles are skipped, so a second call does no harm.
void TFbSession::Disconnect() noexcept
{
    if (m_active)
        m_active->Close();
    m_active = nullptr;
    ISC_STATUS_ARRAY st;
    // Work still uncommitted here is discarded. In autocommit without an explicit transaction,
    // closing the cursor above has already committed.
    if (m_tr)
        m_api->rollbackTransaction(st, &m_tr);
    m_tr = 0;
    m_explicit = false;
    isc_db_handle db;
    {
        // The handle is taken out of m_db under the mutex before the detach. Cancel holds the
        // mutex during its call, so it either finishes first with a live handle or finds 0 and
        // gives up.
        QMutexLocker lock(&m_cancelMutex);
        db = m_db;
        m_db = 0;
        m_attachmentId = 0;
    }
    if (db)
        m_api->detachDatabase(st, &db);
}

bool TFbSession::IsClosed() const
{
    return !m_db || m_lost;
}

// Builds an exception from a status vector and throws it; control does not return to the caller,
// so handles are released beforehand. The text has one line per message and the native code is the
// first error code. A code that tells of a dead link marks the session lost and selects
// EDbConnectionLost.
void TFbSession::Fail(const ISC_STATUS *status)
{
    QStringList lines;
    ISC_STATUS_ARRAY copy;
    std::memcpy(copy, status, sizeof copy);
    const ISC_STATUS *p = copy;
    char buf[1024];
    while (m_api->interpret(buf, sizeof buf, &p) > 0)
        lines.append(QString::fromUtf8(buf));
    QString state;
    if (m_api->sqlState) {
        char s[6] = {};
        m_api->sqlState(s, status);
        state = QString::fromLatin1(s, 5);
        // These general states say nothing about the error, so they are dropped, and 08001 from
        // Connect or 08006 below can take their place.
        if (state == QLatin1String("HY000") || state == QLatin1String("00000"))
            state.clear();
    }
    // Walk the vector for a code that says the link is gone.
    bool lost = false;
    // The vector is a run of clusters, each starting with a tag. A counted string takes three
    // slots (tag, length, pointer) and the others two; a wrong step would read an argument as a
    // tag. In {gds, A, gds, B, end} slots 1 and 3 are both examined, so B can reveal a lost link
    // behind a general error A.
    for (int i = 0; i < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        const ISC_STATUS arg = status[i];
        if (arg == isc_arg_gds) {
            lost = lost || IsLostConnection(status[i + 1]);
            if (status[i + 1] == isc_read_only_trans)
                state =
                    QStringLiteral("25006"); // the standard's code for this, as other backends give
            i += 2;
        } else if (arg == isc_arg_cstring) {
            i += 3;
        } else {
            i += 2;
        }
    }
    QString msg =
        lines.isEmpty() ? QStringLiteral("Unknown Firebird error.") : lines.join(QLatin1Char('\n'));
    const int code = int(status[1]);
    // Once ShutdownLink has cut the link, whatever error the client reports is taken as a
    // consequence of that.
    if (m_linkCut) {
        lost = true;
        msg = QStringLiteral("The server did not answer the request to stop, so the connection "
                             "to it was closed (connection lost).");
    }
    if (lost) {
        m_lost = true;
        m_tr = 0; // the server forgot it with the attachment
        throw EDbConnectionLost(msg, state.isEmpty() ? QStringLiteral("08006") : state, code);
    }
    throw EDbError(msg, state, code);
}

// Reads a whole blob into memory through the transaction in m_tr. The cursor that delivered the id
// must therefore still hold that transaction open, which is one reason why autocommit waits for
// the cursor to close.
QByteArray TFbSession::ReadBlob(const ISC_QUAD &id)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD quad = id;
    if (m_api->openBlob2(st, &m_db, &m_tr, &blob, &quad, 0, nullptr))
        Fail(st);
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned short got = 0;
        m_api->getSegment(st, &blob, &got, sizeof buf, buf);
        // isc_segment means that the segment was larger than the buffer and its rest comes with
        // the next call, so these bytes count as well.
        if (st[1] == 0 || st[1] == isc_segment) {
            out.append(buf, got);
            continue;
        }
        if (st[1] == isc_segstr_eof)
            break;
        // closeBlob overwrites st, so the error is copied before the handle is released.
        ISC_STATUS_ARRAY saved;
        std::memcpy(saved, st, sizeof saved);
        m_api->closeBlob(st, &blob);
        Fail(saved);
    }
    m_api->closeBlob(st, &blob);
    return out;
}

// Creates a blob in the current transaction and returns its id, which Bind passes as the
// parameter's value. Empty data writes no segment and still gives a blob, which keeps it distinct
// from NULL.
ISC_QUAD TFbSession::WriteBlob(const QByteArray &data)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (m_api->createBlob2(st, &m_db, &m_tr, &blob, &id, 0, nullptr))
        Fail(st);
    // 70000 bytes go out as segments of 32768, 32768 and 4464; the length of a segment has to fit
    // an unsigned short.
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const qsizetype n = qMin<qsizetype>(32768, data.size() - pos);
        if (m_api->putSegment(st, &blob, (unsigned short)n, data.constData() + pos)) {
            ISC_STATUS_ARRAY saved;
            std::memcpy(saved, st, sizeof saved);
            m_api->cancelBlob(st, &blob);
            Fail(saved);
        }
    }
    if (m_api->closeBlob(st, &blob))
        Fail(st);
    return id;
}

void TFbSession::EnsureTransaction()
{
    // An open transaction is kept, so the statements after StartTransaction share it, as do those
    // run with autocommit off.
    if (m_tr)
        return;
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(m_readOnly ? isc_tpb_read : isc_tpb_write));
    // No level asked: read committed, so that statements of separate sessions wait for each
    // other instead of failing with the update conflicts of snapshots.
    switch (m_level) {
    // Firebird has no dirty reads, so read uncommitted becomes read committed. With rec_version a
    // reader takes the latest committed version of a row instead of waiting for its writer.
    case tiNone:
    case tiReadUncommitted:
    case tiReadCommitted:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        break;
    case tiSerializable:
        tpb.append(char(isc_tpb_consistency));
        break;
    case tiRepeatableRead:
        tpb.append(char(isc_tpb_concurrency));
        break;
    }
    tpb.append(char(isc_tpb_wait));
    ISC_STATUS_ARRAY st;
    if (m_api->startTransaction(st, &m_tr, 1, &m_db, (unsigned short)tpb.size(), tpb.constData()))
        Fail(st);
}

void TFbSession::EndTransaction(bool commit)
{
    // The cursor is closed while m_explicit is still set: EndStatement then leaves the transaction
    // alone, and the commit or rollback asked for decides its fate. In autocommit without an
    // explicit transaction this close already commits, and m_tr is 0 below.
    if (m_active)
        m_active->Close();
    const bool wasExplicit = std::exchange(m_explicit, false);
    if (!m_tr)
        return;
    ISC_STATUS_ARRAY st;
    const ISC_STATUS r =
        commit ? m_api->commitTransaction(st, &m_tr) : m_api->rollbackTransaction(st, &m_tr);
    if (r) {
        if (!commit)
            m_tr = 0; // a failed rollback leaves nothing to use
        else
            m_explicit = wasExplicit; // the server keeps the transaction a COMMIT failed to end
        Fail(st);
    }
    m_tr = 0;
}

// Ends the transaction of a single autocommit statement. It stays open when autocommit is off,
// when the caller started it, or while a cursor still reads from it. A failed commit is followed
// by a rollback and not reported, since this also runs while cursors close.
void TFbSession::EndStatement(bool ok) noexcept
{
    if (!m_autoCommit || m_explicit || !m_tr || m_active)
        return;
    ISC_STATUS_ARRAY st;
    if (ok && m_api->commitTransaction(st, &m_tr) == 0) {
        m_tr = 0;
        return;
    }
    m_api->rollbackTransaction(st, &m_tr);
    m_tr = 0;
}

void TFbSession::CursorClosed(TFbCursor *cursor) noexcept
{
    // Cursors without rows are not registered in m_active, so their closing cannot commit a
    // transaction that another cursor is using.
    if (m_active != cursor)
        return;
    m_active = nullptr;
    EndStatement(true);
}

void TFbSession::Ping()
{
    std::unique_ptr<IDbCursor> c = Execute(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), {}, 0);
    c->Close();
}

// Asks for the running statement to be stopped, and is meant to be called while that statement
// blocks its own thread. False means that no request was made or that it failed; true says only
// that the request was accepted, not that the statement has ended.
bool TFbSession::Cancel() noexcept
{
    if (!m_api->cancelOperation)
        return false;
    QMutexLocker lock(&m_cancelMutex);
    if (!m_db)
        return false;
    isc_db_handle db = m_db;
    ISC_STATUS_ARRAY st;
    return m_api->cancelOperation(st, &db, fb_cancel_raise) == 0;
}

bool TFbSession::IsStopAnswer(const EDbError &e) const
{
    // isc_cancelled: what the cancel, and the deletion of the statement's monitoring row, leave
    // the statement with. Its SQLSTATE (HY008) comes from fb_sqlstate, which a client library
    // may lack.
    return e.NativeCode() == isc_cancelled || IDbSession::IsStopAnswer(e);
}

// Asks over a second attachment whether the first one is still executing, since the first may be
// blocked. It uses its arguments and no session members, so it does not depend on the session
// object. An unknown id, a failed attach or a failed query gives false.
bool TFbSession::Working(const TFbApi &api, const TDbConnectionProperties &props,
                         qint64 attachment, const std::atomic<quint64> &statements,
                         quint64 asked) noexcept
{
    if (attachment == 0)
        return false;
    // The server works on the statement while the attachment has one running (MON$STATE 1:
    // executing, or undoing a stopped one); an attachment that merely exists is no sign of it.
    bool working = false;
    try {
        // A server that does not answer within a few seconds is taken for frozen.
        const auto [dpb, path] = AttachArguments(props, 5);
        ISC_STATUS_ARRAY st;
        isc_db_handle db = 0;
        if (api.attachDatabase(st, 0, path.constData(), &db, short(dpb.size()), dpb.constData()))
            return false;
        // One transaction: the monitoring tables show it one snapshot, taken at its first read,
        // so a row deleted below is one that read saw.
        isc_tr_handle tr = 0;
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version};
        if (!api.startTransaction(st, &tr, 1, &db, short(sizeof tpb), tpb)) {
            const QByteArray ask =
                "SELECT MON$STATEMENT_ID FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " +
                QByteArray::number(attachment) + " AND MON$STATE = 1";
            isc_stmt_handle stmt = 0;
            TFbSqlda out(1);
            ISC_INT64 id = 0;
            short nullFlag = 0;
            QList<ISC_INT64> running;
            if (!api.allocateStatement(st, &db, &stmt) &&
                !api.prepare(st, &tr, &stmt, 0, ask.constData(), SQL_DIALECT_V6, out.Get()) &&
                out.Get()->sqld == 1) {
                XSQLVAR &v = out.Get()->sqlvar[0];
                v.sqltype = SQL_INT64 + 1;
                v.sqlscale = 0;
                v.sqllen = sizeof id;
                v.sqldata = reinterpret_cast<char *>(&id);
                v.sqlind = &nullFlag;
                if (!api.execute(st, &tr, &stmt, SQL_DIALECT_V6, nullptr))
                    while (api.fetch(st, &stmt, SQL_DIALECT_V6, out.Get()) == 0)
                        running.append(id);
                // The descriptor would otherwise be destroyed while still pointing at local
                // variables that it did not allocate.
                v.sqldata = nullptr;
                v.sqlind = nullptr;
            }
            if (stmt)
                api.freeStatement(st, &stmt, DSQL_drop);
            working = !running.isEmpty();
            // Asked a grace time after a stop: a statement still at work did not take the
            // session's own cancel (seen on a loaded machine, where fb_cancel_operation never
            // reached it). Deleting its monitoring row stops it as the server stops its owner's
            // statements; the stop's ordinary end follows. Only while the session has begun no
            // statement since the question was taken: the snapshot then shows the stopped one
            // (a question that comes late never stops a statement begun after it).
            bool deleted = false;
            // If asked is 7 and the session begins another statement, the counter is 8 and nothing
            // is deleted, though the result is still true.
            if (working && statements.load() == asked) {
                for (const ISC_INT64 one : std::as_const(running)) {
                    const QByteArray stop =
                        "DELETE FROM MON$STATEMENTS WHERE MON$STATEMENT_ID = " +
                        QByteArray::number(qint64(one));
                    isc_stmt_handle del = 0;
                    if (!api.allocateStatement(st, &db, &del) &&
                        !api.prepare(st, &tr, &del, 0, stop.constData(), SQL_DIALECT_V6,
                                     nullptr) &&
                        !api.execute(st, &tr, &del, SQL_DIALECT_V6, nullptr))
                        deleted = true;
                    if (del)
                        api.freeStatement(st, &del, DSQL_drop);
                }
            }
            if (deleted)
                api.commitTransaction(st, &tr);
            else
                api.rollbackTransaction(st, &tr);
        }
        api.detachDatabase(st, &db);
    } catch (...) {
        return false;
    }
    return working;
}

// Packs what Working needs into a function with its own copies, so the client functions stay
// loaded and the properties and id do not change if the session disconnects meanwhile. The counter
// itself is captured beside its present value, because Working compares the two later. An empty
// function means that there is no attachment to ask about.
std::function<bool()> TFbSession::WorkingRequest()
{
    QMutexLocker lock(&m_cancelMutex);
    if (!m_db || m_attachmentId == 0)
        return {};
    return [api = m_api, props = m_props, id = m_attachmentId, statements = m_statements,
            asked = m_statements->load()] { return Working(*api, props, id, *statements, asked); };
}

void TFbSession::ShutdownLink() noexcept
{
    if (!m_api->cancelOperation)
        return;
    QMutexLocker lock(&m_cancelMutex);
    if (!m_db)
        return;
    // Set before the abort, because the abort makes the blocked call fail on its own thread, and
    // Fail looks at this flag there.
    m_linkCut = true;
    isc_db_handle db = m_db;
    ISC_STATUS_ARRAY st;
    m_api->cancelOperation(st, &db, fb_cancel_abort);
}

void TFbSession::SetAutoCommit(bool on)
{
    m_autoCommit = on;
    // Work left open from the time without autocommit is committed now; otherwise it would wait
    // for the next statement and share that statement's commit or rollback.
    if (on && !m_explicit && m_tr)
        EndTransaction(true);
}

void TFbSession::SetTransactIsolation(TTransactIsolationLevel level)
{
    // Takes effect with the next transaction.
    m_level = level;
}

void TFbSession::StartTransaction()
{
    // Closing the cursor in autocommit commits its transaction, so a new one starts below. With
    // autocommit off, a transaction already open is taken over as it is. m_explicit is set last,
    // so a failed start does not leave it set.
    if (m_active)
        m_active->Close();
    EnsureTransaction();
    m_explicit = true;
}

void TFbSession::Commit()
{
    EndTransaction(true);
}

void TFbSession::Rollback()
{
    EndTransaction(false);
}

QString TFbSession::ClientVersion() const
{
    char buf[256] = {};
    m_api->clientVersion(buf);
    return QString::fromLatin1(buf);
}

TDbDatabaseInfo TFbSession::DatabaseInfo()
{
    TDbDatabaseInfo i;
    i.ProductName = QStringLiteral("Firebird");
    i.ProductVersion = m_serverVersion;
    i.DriverName = QFileInfo(m_api->Library.File()).fileName();
    i.DriverVersion = ClientVersion();
    i.StoresUpperCaseIdentifiers = true;
    i.IdentifierQuoteString = QStringLiteral("\"");
    i.SupportsCatalogs = false;
    i.SupportsSchemas = false;
    return i;
}

TSqlLiteralRules TFbSession::LiteralRules()
{
    return TSqlLiteralRules::ForProtocol(QStringLiteral("firebird"));
}

// Fills the described parameters from the values; Execute has already checked that the counts
// agree and opened the transaction that WriteBlob needs. Mostly the value's own type decides how
// it is sent, and the server converts it. The described type matters for blobs and booleans, the
// described character set for text.
void TFbSession::Bind(TFbSqlda &in, const QVector<TDbBoundValue> &params)
{
    for (int i = 0; i < params.size(); ++i) {
        XSQLVAR &var = in.Var(i);
        const QVariant &v = params[i].Value;
        if (!v.isValid() || v.isNull()) {
            in.SetNull(i);
            continue;
        }
        // The lowest bit of sqltype is the nullable flag, so 448 and 449 both come out as
        // SQL_VARYING (448).
        const int target = var.sqltype & ~1;
        // Copies the value into a buffer of the descriptor, because the locals it comes from are
        // gone before the statement executes.
        auto put = [&](int type, const void *data, int len, int scale = 0) {
            std::memcpy(in.Reserve(i, len), data, size_t(len));
            var.sqltype = short(type | 1);
            var.sqllen = short(len);
            var.sqlscale = short(scale);
        };
        // A blob parameter takes an id, so the data is stored first. Long text goes this way too
        // and does not meet the length limit below.
        if (target == SQL_BLOB) {
            const QByteArray data = v.typeId() == QMetaType::QByteArray
                                        ? v.toByteArray()
                                        : KeptBytesUtf8::Encode(v.toString());
            const ISC_QUAD id = WriteBlob(data);
            put(SQL_BLOB, &id, int(sizeof id));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            if (target == SQL_BOOLEAN) {
                const FB_BOOLEAN b = v.toBool() ? 1 : 0;
                put(SQL_BOOLEAN, &b, 1);
            } else {
                const ISC_INT64 n = v.toBool() ? 1 : 0;
                put(SQL_INT64, &n, 8);
            }
            continue;
        // Unsigned 64-bit values are not in this list: the largest do not fit ISC_INT64, so they
        // go as text below.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long: {
            const ISC_INT64 n = v.toLongLong();
            put(SQL_INT64, &n, 8);
            continue;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            put(SQL_DOUBLE, &d, 8);
            continue;
        }
        case QMetaType::QDate: {
            const ISC_DATE d =
                ISC_DATE(TDbRowStore::DaysFromDate(v.toDate()) + FbTypes::kDateOffset);
            put(SQL_TYPE_DATE, &d, 4);
            continue;
        }
        case QMetaType::QTime: {
            // ISC_TIME counts ten-thousandths of a second: noon is 43200000 ms and becomes
            // 432000000.
            const ISC_TIME t = ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10;
            put(SQL_TYPE_TIME, &t, 4);
            continue;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date =
                ISC_DATE(TDbRowStore::DaysFromDate(dt.date()) + FbTypes::kDateOffset);
            ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10;
            put(SQL_TIMESTAMP, &ts, int(sizeof ts));
            continue;
        }
        default:
            break;
        }
        // Text (and bytes, and numbers beyond 64 bits) as a counted string the server
        // converts to the parameter's type.
        const bool bytes = v.typeId() == QMetaType::QByteArray;
        // A value read from a NONE column keeps the bytes the server holds, those that are no
        // UTF-8 included, so that it finds its own row again.
        const QByteArray data = bytes ? v.toByteArray() : KeptBytesUtf8::Encode(v.toString());
        // 32765 data bytes and the two length bytes in front of them make 32767, the most a short
        // can hold.
        if (data.size() > 32765)
            throw EDbUsageError(
                QStringLiteral("The value of parameter %1 is too long for a non-blob parameter.")
                    .arg(i + 1));
        char *buf = in.Reserve(i, int(data.size()) + 2);
        const ISC_USHORT len = ISC_USHORT(data.size());
        std::memcpy(buf, &len, 2);
        std::memcpy(buf + 2, data.constData(), size_t(data.size()));
        var.sqltype = SQL_VARYING | 1;
        var.sqllen = short(data.size());
        var.sqlscale = 0;
        // The low byte of sqlsubtype is the character set. Bytes are declared as octets so that
        // the server does not convert them as text.
        const int described = var.sqlsubtype & 0xFF;
        if (bytes)
            var.sqlsubtype = FbTypes::kCharsetOctets;
        else if (described != FbTypes::kCharsetNone)
            var.sqlsubtype = 4; // UTF8
        // A NONE parameter keeps its set: the server takes its bytes as they are, as it holds
        // them in a NONE column.
    }
}

// Closes the former cursor, makes sure of a transaction, prepares, finds out the statement's kind,
// binds, and then executes in the manner of that kind. Results with rows keep statement and
// transaction until their cursor closes; the others are finished, and in autocommit committed,
// before this returns.
std::unique_ptr<IDbCursor> TFbSession::Execute(const QString &sql,
                                               const QVector<TDbBoundValue> &params, int fetchSize)
{
    Q_UNUSED(fetchSize); // the client library fetches ahead in batches of its own
    if (!m_db || m_lost)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    if (m_active)
        m_active->Close();
    ++*m_statements; // before the server can see it: see Working
    EnsureTransaction();
    ISC_STATUS_ARRAY st;
    isc_stmt_handle stmt = 0;
    // Cleans up and throws, so the code after a call to it is not reached. In autocommit the
    // statement's transaction is rolled back; one begun by the caller is left for the caller to
    // end.
    auto fail = [&](const ISC_STATUS *status) {
        ISC_STATUS_ARRAY saved;
        std::memcpy(saved, status, sizeof saved);
        if (stmt) {
            ISC_STATUS_ARRAY s2;
            m_api->freeStatement(s2, &stmt, DSQL_drop);
        }
        EndStatement(false);
        Fail(saved);
    };
    if (m_api->allocateStatement(st, &m_db, &stmt))
        fail(st);
    auto out = std::make_unique<TFbSqlda>(16);
    const QByteArray text = KeptBytesUtf8::Encode(sql);
    if (m_api->prepare(st, &m_tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, out->Get()))
        fail(st);
    // A result of 20 columns does not fit the 16 slots: the prepare reports 20, and the enlarged
    // descriptor is described again before its buffers are allocated.
    if (out->NeedsMore()) {
        out->Resize(out->Count());
        if (m_api->describe(st, &stmt, SQL_DIALECT_V6, out->Get()))
            fail(st);
    }
    out->AllocateBuffers();

    char item = isc_info_sql_stmt_type;
    char info[16] = {};
    if (m_api->sqlInfo(st, &stmt, 1, &item, sizeof info, info))
        fail(st);
    int type = 0;
    // The answer is the item code, two bytes of length and then the number, which therefore starts
    // at offset 3. Without the item, type stays 0 and the statement takes the plain path at the
    // end.
    if (info[0] == isc_info_sql_stmt_type) {
        const int len = int(m_api->vaxInteger(info + 1, 2));
        type = int(m_api->vaxInteger(info + 3, short(len)));
    }
    if (type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback) {
        // The server runs it on our transaction. A plain COMMIT or ROLLBACK ends it and the
        // client library clears the handle; with RETAIN the transaction goes on.
        if (m_api->execute(st, &m_tr, &stmt, SQL_DIALECT_V6, nullptr))
            fail(st);
        m_api->freeStatement(st, &stmt, DSQL_drop);
        // A cleared handle means that an explicit transaction is over too. One continued by RETAIN
        // in autocommit would stay open, so EndStatement ends it.
        if (!m_tr)
            m_explicit = false;
        else
            EndStatement(true);
        return std::make_unique<TFbCursor>(*this, 0, nullptr, TFbCursor::Mode::NoRows, 0);
    }
    if (type == isc_info_sql_stmt_start_trans) {
        m_api->freeStatement(st, &stmt, DSQL_drop);
        EndStatement(true);
        throw EDbNotSupported(QStringLiteral(
            "SET TRANSACTION is not available here; use the connection's transaction settings."));
    }

    // There is at least one slot, so that markers can be counted even when no values were given.
    TFbSqlda in(qMax(1, int(params.size())));
    if (m_api->describeBind(st, &stmt, SQL_DIALECT_V6, in.Get()))
        fail(st);
    if (in.NeedsMore()) {
        in.Resize(in.Count());
        if (m_api->describeBind(st, &stmt, SQL_DIALECT_V6, in.Get()))
            fail(st);
    }
    if (in.Count() != params.size()) {
        ISC_STATUS_ARRAY s2;
        m_api->freeStatement(s2, &stmt, DSQL_drop);
        EndStatement(false);
        throw EDbUsageError(
            QStringLiteral("The statement has %1 parameter markers but %2 values were given.")
                .arg(in.Count())
                .arg(params.size()));
    }
    try {
        Bind(in, params);
    } catch (const EDbConnectionLost &) {
        throw;
    } catch (...) {
        ISC_STATUS_ARRAY s2;
        m_api->freeStatement(s2, &stmt, DSQL_drop);
        EndStatement(false);
        throw;
    }
    XSQLDA *inDa = params.isEmpty() ? nullptr : in.Get();

    // The cursor takes over the statement, and its entry in m_active keeps the transaction open
    // until it closes. The row count is not known here, hence -1.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        if (m_api->execute(st, &m_tr, &stmt, SQL_DIALECT_V6, inDa))
            fail(st);
        auto cursor =
            std::make_unique<TFbCursor>(*this, stmt, std::move(out), TFbCursor::Mode::Stream, -1);
        m_active = cursor.get();
        return cursor;
    }
    // A procedure with outputs puts its one row straight into the buffers of out, without a fetch.
    // It still counts as active, because blob ids in that row need the transaction until StoreRow
    // has read them. Without outputs it takes the plain path.
    if (type == isc_info_sql_stmt_exec_procedure && out->Count() > 0) {
        if (m_api->execute2(st, &m_tr, &stmt, SQL_DIALECT_V6, inDa, out->Get()))
            fail(st);
        auto cursor = std::make_unique<TFbCursor>(*this, stmt, std::move(out),
                                                  TFbCursor::Mode::SingleRow, -1);
        m_active = cursor.get();
        return cursor;
    }
    if (m_api->execute(st, &m_tr, &stmt, SQL_DIALECT_V6, inDa))
        fail(st);
    // -1 remains if the server gives no counts; 0 means that it gave them and nothing was changed.
    qint64 affected = -1;
    char recItem = isc_info_sql_records;
    char rec[64] = {};
    if (m_api->sqlInfo(st, &stmt, 1, &recItem, sizeof rec, rec) == 0 &&
        rec[0] == isc_info_sql_records) {
        affected = 0;
        // Behind the outer code and its two length bytes lies a list of counters, each again code,
        // length and number: with length 4 an entry takes 7 bytes.
        const char *p = rec + 3;
        while (p < rec + sizeof rec - 3 && *p != isc_info_end) {
            const char what = *p;
            const int len = int(m_api->vaxInteger(p + 1, 2));
            const qint64 n = m_api->vaxInteger(p + 3, short(len));
            // The select counter is left out, since rows merely read are not changes. A MERGE that
            // inserts 2 rows and updates 3 gives 5.
            if (what == isc_info_req_insert_count || what == isc_info_req_update_count ||
                what == isc_info_req_delete_count)
                affected += n;
            p += 3 + len;
        }
    }
    m_api->freeStatement(st, &stmt, DSQL_drop);
    // The statement's own transaction is committed here and a failed commit (work that
    // Firebird defers to the commit, as DDL is) is the statement's failure.
    if (m_autoCommit && !m_explicit && m_tr) {
        // EndStatement would not report a failed commit, so the commit is made here, where the
        // error can still be thrown.
        if (m_api->commitTransaction(st, &m_tr)) {
            ISC_STATUS_ARRAY saved;
            std::memcpy(saved, st, sizeof saved);
            ISC_STATUS_ARRAY s2;
            m_api->rollbackTransaction(s2, &m_tr);
            m_tr = 0;
            Fail(saved);
        }
        m_tr = 0;
    }
    return std::make_unique<TFbCursor>(*this, 0, nullptr, TFbCursor::Mode::NoRows, affected);
}

QVector<QVector<QVariant>> TFbSession::Query(const QString &sql,
                                             const QVector<TDbBoundValue> &params,
                                             QVector<TDbColumnDesc> *columns)
{
    return DbSessionSupport::ReadAndClose(*Execute(sql, params, 0), columns);
}

// Looks a name up as typed and, if that finds nothing, in upper case, the form in which Firebird
// stores unquoted names. So "employee" first finds a table created with that quoted name,
// otherwise EMPLOYEE. A name already in upper case is asked for once.
QVector<QVector<QVariant>> TFbSession::QueryName(const QString &sql, QVector<TDbBoundValue> params,
                                                 int nameParam)
{
    QVector<QVector<QVariant>> rows = Query(sql, params);
    const QString name = params[nameParam].Value.toString();
    if (rows.isEmpty() && name != name.toUpper()) {
        params[nameParam].Value = name.toUpper();
        rows = Query(sql, params);
    }
    return rows;
}

// Finds a procedure or, failing that, a function outside packages, and describes its parameters.
// If both have the name, the procedure wins. info.name is the name as stored, which the second
// lookup and QuoteName need in its exact case.
TFbSession::ProcInfo TFbSession::FindProcedure(const QString &name)
{
    ProcInfo info;
    auto found = QueryName(
        QStringLiteral(
            "SELECT TRIM(RDB$PROCEDURE_NAME), COALESCE(RDB$PROCEDURE_TYPE, 2) FROM RDB$PROCEDURES "
            "WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL"),
        {Text(name)}, 0);
    if (!found.isEmpty()) {
        info.name = found[0][0].toString();
        // Type 1 is a procedure read with SELECT. A missing type counts as 2, which leads to
        // EXECUTE PROCEDURE.
        info.selectable = found[0][1].toInt() == 1;
        const auto rows =
            Query(QStringLiteral("SELECT TRIM(pp.RDB$PARAMETER_NAME), pp.RDB$PARAMETER_TYPE, "
                                 "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                                 "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, "
                                 "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
                                 "f.RDB$CHARACTER_SET_ID FROM RDB$PROCEDURE_PARAMETERS pp "
                                 "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = pp.RDB$FIELD_SOURCE "
                                 "WHERE pp.RDB$PROCEDURE_NAME = ? AND pp.RDB$PACKAGE_NAME IS NULL "
                                 "ORDER BY pp.RDB$PARAMETER_TYPE, pp.RDB$PARAMETER_NUMBER"),
                  {Text(info.name)});
        for (const auto &r : rows) {
            TDbProcParamDesc d;
            d.Name = r[0].toString();
            d.Direction = r[1].toInt() == 0 ? ptInput : ptOutput;
            d.DataType = FbTypes::TypeOfField(r[2].toInt(), r[3].toInt(), r[4].toInt(),
                                              r[7].toInt(), &d.TypeName);
            // The catalog holds the scale as a negative power of ten: NUMERIC(9,2) has -2 there
            // and gives 2.
            d.Scale = -r[4].toInt();
            d.Precision = r[5].toInt();
            d.Length = r[6].toInt();
            info.params.append(d);
        }
        return info;
    }
    found = QueryName(
        QStringLiteral(
            "SELECT TRIM(RDB$FUNCTION_NAME), COALESCE(RDB$RETURN_ARGUMENT, 0) FROM RDB$FUNCTIONS "
            "WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL"),
        {Text(name)}, 0);
    if (found.isEmpty())
        throw EDbError(QStringLiteral("Stored procedure %1 not found.").arg(name),
                       QStringLiteral("42000"));
    info.name = found[0][0].toString();
    info.function = true;
    // The position of the argument that is the result. The ORDER BY below puts it first, so the
    // result comes before the inputs in params.
    const int returnArg = found[0][1].toInt();
    const auto rows =
        Query(QStringLiteral("SELECT TRIM(a.RDB$ARGUMENT_NAME), a.RDB$ARGUMENT_POSITION, "
                             "COALESCE(f.RDB$FIELD_TYPE, a.RDB$FIELD_TYPE), "
                             "COALESCE(f.RDB$FIELD_SUB_TYPE, a.RDB$FIELD_SUB_TYPE), "
                             "COALESCE(f.RDB$FIELD_SCALE, a.RDB$FIELD_SCALE), "
                             "COALESCE(f.RDB$FIELD_PRECISION, a.RDB$FIELD_PRECISION), "
                             "COALESCE(f.RDB$CHARACTER_LENGTH, a.RDB$CHARACTER_LENGTH, "
                             "f.RDB$FIELD_LENGTH, a.RDB$FIELD_LENGTH), "
                             "COALESCE(f.RDB$CHARACTER_SET_ID, a.RDB$CHARACTER_SET_ID) FROM "
                             "RDB$FUNCTION_ARGUMENTS a "
                             "LEFT JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE "
                             "WHERE a.RDB$FUNCTION_NAME = ? AND a.RDB$PACKAGE_NAME IS NULL "
                             "ORDER BY CASE WHEN a.RDB$ARGUMENT_POSITION = ? THEN 0 ELSE 1 END, "
                             "a.RDB$ARGUMENT_POSITION"),
              {Text(info.name), TDbBoundValue{ptInput, ftInteger, returnArg, QString()}});
    for (const auto &r : rows) {
        TDbProcParamDesc d;
        const bool isReturn = r[1].toInt() == returnArg;
        d.Name = isReturn ? QStringLiteral("ReturnValue") : r[0].toString();
        if (d.Name.isEmpty())
            d.Name = QStringLiteral("$%1").arg(r[1].toInt());
        d.Direction = isReturn ? ptResult : ptInput;
        d.DataType = FbTypes::TypeOfField(r[2].toInt(), r[3].toInt(), r[4].toInt(), r[7].toInt(),
                                          &d.TypeName);
        d.Scale = -r[4].toInt();
        d.Precision = r[5].toInt();
        d.Length = r[6].toInt();
        info.params.append(d);
    }
    return info;
}

QVector<TDbProcParamDesc> TFbSession::DescribeProcedure(const QString &schema, const QString &name)
{
    Q_UNUSED(schema); // no schemas before Firebird 6
    return FindProcedure(name).params;
}

// Selects a function's value from the one-row table RDB$DATABASE, reads a selectable procedure
// with SELECT * and runs the others with EXECUTE PROCEDURE. The rows are read completely before
// this returns, so the result does not hold the session's statement open.
std::unique_ptr<IDbCursor> TFbSession::CallProcedure(const QString &schema, const QString &name,
                                                     const QVector<TDbBoundValue> &params)
{
    Q_UNUSED(schema);
    const ProcInfo info = FindProcedure(name);
    QStringList marks;
    QVector<TDbBoundValue> bound;
    for (int i = 0; i < info.params.size(); ++i) {
        if (info.params[i].Direction != ptInput)
            continue;
        marks.append(QStringLiteral("?"));
        // The values run parallel to info.params, results and outputs included: for a function
        // with one argument, params[0] belongs to the result and params[1] is bound. Values
        // missing at the end are filled in, so the markers still match.
        bound.append(i < params.size() ? params[i] : TDbBoundValue());
    }
    const QString args =
        marks.isEmpty() ? QString()
                        : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QString sql;
    if (info.function)
        sql = QStringLiteral("SELECT %1%2 FROM RDB$DATABASE")
                  .arg(QuoteName(info.name), args.isEmpty() ? QStringLiteral("()") : args);
    else if (info.selectable)
        sql = QStringLiteral("SELECT * FROM %1%2").arg(QuoteName(info.name), args);
    else
        sql = QStringLiteral("EXECUTE PROCEDURE %1%2").arg(QuoteName(info.name), args);
    QVector<TDbColumnDesc> cols;
    QVector<QVector<QVariant>> rows = Query(sql, bound, &cols);
    // Output values: the result of a function, the outputs of a procedure (the first row of a
    // selectable one), in order.
    QVector<QVariant> outputs(info.params.size());
    int col = 0;
    // Each parameter has a slot, and inputs leave theirs invalid. Two inputs and two outputs give
    // invalid, invalid, column 0, column 1.
    for (int i = 0; i < info.params.size(); ++i) {
        if (info.params[i].Direction == ptInput)
            continue;
        if (!rows.isEmpty() && col < rows[0].size())
            outputs[i] = rows[0][col];
        ++col;
    }
    if (!info.selectable && !info.function)
        rows.clear(); // EXECUTE PROCEDURE gives its output values only
    return std::make_unique<TDbBufferedCursor>(cols, rows, -1, outputs);
}

// Answers from the system tables, with the columns in the order that MetadataColumns sets for the
// kind asked. Names go through QueryName, so lower-case input also finds names stored in upper
// case. They are trimmed because the system tables can pad them with blanks.
std::unique_ptr<TDbDataSet> TFbSession::Metadata(TDbMetadataKind kind, const TDbMetadataArgs &a)
{
    auto likeOrAll = [](const QString &p) { return p.isEmpty() ? QStringLiteral("%") : p; };
    switch (kind) {
    case TDbMetadataKind::Catalogs:
        // A database is one file; there are no catalogs or schemas to list.
        return MakeSet(MetadataColumns(TDbMetadataKind::Catalogs), {});
    case TDbMetadataKind::Schemas:
        return MakeSet(MetadataColumns(TDbMetadataKind::Schemas), {});
    case TDbMetadataKind::TableTypes: {
        QVector<QVector<QVariant>> rows;
        for (const char *t : {"GLOBAL TEMPORARY", "SYSTEM TABLE", "TABLE", "VIEW"})
            rows.append({QString::fromLatin1(t)});
        return MakeSet(MetadataColumns(TDbMetadataKind::TableTypes), rows);
    }
    case TDbMetadataKind::Tables: {
        // The inner SELECT names the computed columns, so that the outer one can filter and sort
        // by name and type.
        QString sql =
            QStringLiteral("SELECT * FROM (SELECT CAST(NULL AS VARCHAR(1)) AS cat, CAST(NULL AS "
                           "VARCHAR(1)) AS schem, "
                           "CAST(TRIM(RDB$RELATION_NAME) AS VARCHAR(63)) AS name, "
                           "CAST(TRIM(CASE WHEN RDB$SYSTEM_FLAG = 1 THEN 'SYSTEM TABLE' WHEN "
                           "RDB$VIEW_BLR IS NOT NULL THEN 'VIEW' "
                           "WHEN RDB$RELATION_TYPE IN (4, 5) THEN 'GLOBAL TEMPORARY' ELSE 'TABLE' "
                           "END) AS VARCHAR(20)) AS type, "
                           "RDB$DESCRIPTION AS remarks FROM RDB$RELATIONS) t WHERE name LIKE ?");
        // The pattern must stay the first value, because QueryName is told to retry value 0 in
        // upper case. The type names follow in the order of their markers.
        QVector<TDbBoundValue> p{Text(likeOrAll(a.TablePattern))};
        if (!a.TableTypes.isEmpty()) {
            QStringList marks;
            for (const QString &t : a.TableTypes) {
                marks.append(QStringLiteral("?"));
                p.append(Text(t));
            }
            sql += QStringLiteral(" AND type IN (%1)").arg(marks.join(QStringLiteral(", ")));
        }
        sql += QStringLiteral(" ORDER BY type, name");
        return MakeSet(MetadataColumns(TDbMetadataKind::Tables), QueryName(sql, p, 0));
    }
    case TDbMetadataKind::Columns: {
        QVector<QVector<QVariant>> rows = QueryName(
            QStringLiteral(
                "SELECT CAST(NULL AS VARCHAR(1)), CAST(NULL AS VARCHAR(1)), "
                "TRIM(rf.RDB$RELATION_NAME), "
                "TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_LENGTH), "
                "f.RDB$FIELD_LENGTH, "
                "-COALESCE(f.RDB$FIELD_SCALE, 0), f.RDB$CHARACTER_SET_ID, "
                "CASE WHEN COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) = 1 THEN 0 ELSE 1 END, "
                "rf.RDB$DESCRIPTION, COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE), "
                "rf.RDB$FIELD_POSITION + 1, "
                "TRIM(CASE WHEN COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) = 1 THEN 'NO' ELSE "
                "'YES' END) "
                "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                "rf.RDB$FIELD_SOURCE "
                "WHERE rf.RDB$RELATION_NAME = ? AND TRIM(rf.RDB$FIELD_NAME) LIKE ? "
                "ORDER BY rf.RDB$FIELD_POSITION"),
            {Text(a.Table), Text(likeOrAll(a.ColumnPattern))}, 0);
        QVector<QVector<QVariant>> out;
        for (const auto &r : rows) {
            QString typeName;
            // The query negated the scale for display, while TypeOfField is given the catalog's
            // sign, hence the second negation.
            const TFieldType t = FbTypes::TypeOfField(r[4].toInt(), r[5].toInt(), -r[8].toInt(),
                                                      r[9].toInt(), &typeName);
            int size = r[6].toInt();
            // Without a known precision the size follows from the field type code: 4 for code 7, 9
            // for code 8 and 18 for the rest.
            if (t == ftFMTBcd && size == 0)
                size = r[4].toInt() == 7 ? 4 : r[4].toInt() == 8 ? 9 : 18;
            // The catalog keeps the clause as written, so "DEFAULT 0" becomes "0". A column
            // without a default gives NULL instead of an empty text.
            QString def = r[12].toString().trimmed();
            if (def.startsWith(QLatin1String("DEFAULT "), Qt::CaseInsensitive))
                def = def.mid(8).trimmed();
            out.append({r[0], r[1], r[2], r[3], int(t), typeName, size, r[7], r[8],
                        IsNumericFieldType(t) ? 10 : 0, r[10], r[11],
                        def.isEmpty() ? QVariant() : QVariant(def), r[13], r[14]});
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::Columns), out);
    }
    // An index backs the primary key, so the key columns come from that index's segments, with
    // positions counted from 1 instead of 0.
    case TDbMetadataKind::PrimaryKeys:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::PrimaryKeys),
            QueryName(
                QStringLiteral(
                    "SELECT CAST(NULL AS VARCHAR(1)), CAST(NULL AS VARCHAR(1)), "
                    "TRIM(rc.RDB$RELATION_NAME), "
                    "TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION + 1, "
                    "TRIM(rc.RDB$CONSTRAINT_NAME) "
                    "FROM RDB$RELATION_CONSTRAINTS rc "
                    "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                    "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                    "ORDER BY s.RDB$FIELD_POSITION"),
                {Text(a.Table)}, 0));
    // The second marker switches the filter: 0 lets all indexes through, 1 only the unique ones.
    // The sort puts unique indexes first, then goes by index name and by position within the
    // index.
    case TDbMetadataKind::IndexInfo:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::IndexInfo),
            QueryName(
                QStringLiteral(
                    "SELECT CAST(NULL AS VARCHAR(1)), CAST(NULL AS VARCHAR(1)), "
                    "TRIM(i.RDB$RELATION_NAME), "
                    "COALESCE(i.RDB$UNIQUE_FLAG, 0) = 0, CAST(NULL AS VARCHAR(1)), "
                    "TRIM(i.RDB$INDEX_NAME), 3, "
                    "s.RDB$FIELD_POSITION + 1, TRIM(s.RDB$FIELD_NAME), "
                    "CASE WHEN i.RDB$INDEX_TYPE = 1 THEN 'D' ELSE 'A' END, "
                    "CAST(NULL AS BIGINT), CAST(NULL AS BIGINT), CAST(NULL AS VARCHAR(1)) "
                    "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = "
                    "i.RDB$INDEX_NAME "
                    "WHERE i.RDB$RELATION_NAME = ? AND (? = 0 OR i.RDB$UNIQUE_FLAG = 1) "
                    "ORDER BY 4, 6, 8"),
                {Text(a.Table), TDbBoundValue{ptInput, ftInteger, a.UniqueOnly ? 1 : 0, QString()}},
                0));
    // Procedures and functions form one list, told apart by type 1 and 2. The outer SELECT lets
    // the pattern apply to both halves of the union.
    case TDbMetadataKind::Procedures:
        return MakeSet(
            MetadataColumns(TDbMetadataKind::Procedures),
            QueryName(
                QStringLiteral(
                    "SELECT * FROM (SELECT CAST(NULL AS VARCHAR(1)) AS cat, CAST(NULL AS "
                    "VARCHAR(1)) AS schem, "
                    "CAST(TRIM(RDB$PROCEDURE_NAME) AS VARCHAR(63)) AS name, RDB$DESCRIPTION AS "
                    "remarks, "
                    // A procedure is one whether or not it has output parameters.
                    "1 AS type "
                    "FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL "
                    "UNION ALL SELECT NULL, NULL, CAST(TRIM(RDB$FUNCTION_NAME) AS VARCHAR(63)), "
                    "RDB$DESCRIPTION, 2 FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL) t "
                    "WHERE name LIKE ? ORDER BY name"),
                {Text(likeOrAll(a.ProcedurePattern))}, 0));
    case TDbMetadataKind::ProcedureColumns: {
        const ProcInfo info = FindProcedure(a.Procedure);
        QVector<QVector<QVariant>> rows;
        // (Firebird has no in-out parameters.)
        for (const TDbProcParamDesc &d : info.params)
            rows.append(DbSessionSupport::ProcedureColumnRow(QVariant(), QVariant(), info.name, d,
                                                             info.selectable));
        return MakeSet(MetadataColumns(TDbMetadataKind::ProcedureColumns), rows);
    }
    }
    throw EDbNotSupported(QStringLiteral("Unknown metadata request."));
}

// Clears base names that do not lead to a real column and returns the reason when that concerns
// the whole result. The DB_KEY lookup runs through Execute, which closes a cursor still open on
// this session, so the rows have to be read before.
QString TFbSession::ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns)
{
    const QString why = DbSessionSupport::CompoundResultReason(sql);
    if (!why.isEmpty())
        for (TDbColumnDesc &c : columns) {
            c.BaseTable.clear();
            c.BaseColumn.clear();
        }
    // The server describes RDB$DB_KEY as the table's column DB_KEY, a name that reaches no
    // column (a row inserted names its columns to return) unless the table has one of that
    // name: it is no column of the table, and is shown as read-only, as an expression is.
    for (TDbColumnDesc &c : columns)
        if (c.BaseColumn == QLatin1String("DB_KEY") && !c.BaseTable.isEmpty() &&
            c.DataType == ftBytes &&
            Query(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                 "AND RDB$FIELD_NAME = 'DB_KEY'"),
                  {Text(c.BaseTable)})
                .isEmpty())
            c.BaseColumn.clear();
    return why;
}
