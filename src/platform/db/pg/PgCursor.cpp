#include "PgCursor.h"

#include "PgSession.h"
#include "PgTypes.h"

#include "platform/db/DbError.h"

#include <cstdlib>

TPgCursor::TPgCursor(TPgSession &session, bool mayCancel)
    : m_session(session), m_mayCancel(mayCancel)
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    for (;;) {
        PGresult *r = api.getResult(conn);
        if (!r) {
            m_done = true;
            if (!m_copyRefusal.isEmpty())
                throw EDbError(m_copyRefusal, QStringLiteral("0A000"));
            return;
        }
        switch (api.resultStatus(r)) {
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            EndCopy(r);
            break;
        case PGRES_SINGLE_TUPLE:
            Describe(r);
            m_pending = r;
            return;
        case PGRES_TUPLES_OK:
            // No rows (single-row mode ends a result so), or the whole result at once.
            Describe(r);
            if (api.ntuples(r) > 0) {
                m_pending = r;
                return;
            }
            api.clear(r);
            m_rowsAffected = 0;
            Drain();
            m_done = true;
            return;
        case PGRES_COMMAND_OK: {
            const char *n = api.cmdTuples(r);
            m_rowsAffected = (n && *n) ? std::atoll(n) : 0;
            api.clear(r);
            break;
        }
        case PGRES_EMPTY_QUERY:
            api.clear(r);
            break;
        default:
            Drain();
            m_done = true;
            m_session.Fail(r);
        }
    }
}

TPgCursor::~TPgCursor()
{
    Close();
}

void TPgCursor::Describe(PGresult *res)
{
    const TPgApi &api = m_session.Api();
    const int n = api.nfields(res);
    m_columns.clear();
    m_storage.clear();
    m_single.clear();
    for (int i = 0; i < n; ++i) {
        TDbColumnDesc d;
        d.Name = QString::fromUtf8(api.fname(res, i));
        PgTypes::Describe(api.ftype(res, i), api.fmod(res, i), d);
        const Oid table = api.ftable(res, i);
        if (table != 0) {
            d.BaseTable = QLatin1Char('#') + QString::number(table);
            d.BaseColumn = QLatin1Char('#') + QString::number(api.ftablecol(res, i));
        }
        m_columns.append(d);
        m_storage.append(StorageForFieldType(d.DataType));
        m_single.append(api.ftype(res, i) == PgTypes::kFloat4Oid);
    }
}

int TPgCursor::Fetch(TDbRowStore &store, int maxRows)
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    int stored = 0;
    while (stored < maxRows && m_pending) {
        PGresult *r = m_pending;
        m_pending = nullptr;
        const int rows = api.ntuples(r);
        const int cols = int(m_storage.size());
        for (int row = 0; row < rows; ++row) {
            store.BeginRow();
            for (int c = 0; c < cols; ++c) {
                if (api.getisnull(r, row, c))
                    store.SetNull(c);
                else
                    PgTypes::Decode(store, c, m_storage[c], m_columns[c].DataType,
                                    api.getvalue(r, row, c), api.getlength(r, row, c),
                                    m_single[c]);
            }
            store.EndRow();
        }
        stored += rows;
        api.clear(r);
        if (m_done || !conn)
            break;
        PGresult *next = api.getResult(conn);
        if (!next) {
            m_done = true;
            break;
        }
        switch (api.resultStatus(next)) {
        case PGRES_SINGLE_TUPLE:
            m_pending = next;
            break;
        case PGRES_TUPLES_OK:
            api.clear(next);
            Drain(); // results of later statements in the same text
            m_done = true;
            break;
        default:
            Drain();
            m_done = true;
            m_session.Fail(next);
        }
    }
    m_session.NoteProgress();
    return stored;
}

void TPgCursor::Drain(bool afterCancel) noexcept
{
    // Rows already on their way when the server heard of the stop: what the socket buffers
    // hold, some hundred thousand short rows at most.
    constexpr qint64 kDrainLimit = 400000;
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    if (!conn)
        return;
    while (PGresult *r = api.getResult(conn)) {
        const ExecStatusType status = api.resultStatus(r);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            EndCopy(r); // asking for the next result again would only repeat this one
            continue;
        }
        if (status == PGRES_SINGLE_TUPLE)
            m_discarded += api.ntuples(r);
        api.clear(r);
        m_session.NoteProgress();
        if (afterCancel && m_discarded > kDrainLimit) {
            // The stop came late (or not at all): the rest is not read. This happens only
            // outside a transaction, so no pending work is lost with the old server session
            // (settings and temporary tables made by hand are).
            m_session.Renew();
            return;
        }
    }
}

void TPgCursor::EndCopy(PGresult *res) noexcept
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    const bool out = api.resultStatus(res) == PGRES_COPY_OUT;
    api.clear(res);
    if (!out) {
        // The server ends the statement with an error that quotes this text.
        api.putCopyEnd(conn, "this program sends no data from its standard input");
        return;
    }
    m_copyRefusal = QStringLiteral(
        "COPY TO STDOUT is not supported: this program has no standard output to copy rows to "
        "(they were read and dropped). A SELECT shows them.");
    // Read to the end (-1) or a failure (-2); a stop makes the server end it early.
    char *buffer = nullptr;
    while (api.getCopyData(conn, &buffer, 0) > 0) {
        api.freemem(buffer);
        buffer = nullptr;
        m_session.NoteProgress();
    }
}

void TPgCursor::Close() noexcept
{
    const TPgApi &api = m_session.Api();
    if (m_pending) {
        api.clear(m_pending);
        m_pending = nullptr;
    }
    if (!m_done) {
        // Outside a transaction the server may stop the statement; inside one a cancel would
        // abort the transaction, so the rest is read and dropped.
        if (m_mayCancel)
            m_session.Cancel();
        Drain(m_mayCancel);
        m_done = true;
    }
    m_session.CursorClosed(this);
}
