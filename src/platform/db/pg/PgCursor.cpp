#include "PgCursor.h"

#include "PgSession.h"
#include "PgTypes.h"

#include "platform/db/DbDateStyleText.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
bool IsZonedType(const TDbColumnDesc &d)
{
    return d.TypeName == QLatin1String("timestamptz");
}
} // namespace

TPgCursor::TPgCursor(TPgSession &session, bool mayCancel, std::optional<QByteArray> copyIn)
    : m_session(session), m_mayCancel(mayCancel), m_copyIn(std::move(copyIn))
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    const auto waiting = m_session.Waiting();
    for (;;) {
        PGresult *r = api.getResult(conn);
        if (!r) {
            m_done = true;
            m_session.RefuseUnconvertibleCharset();
            return;
        }
        switch (api.resultStatus(r)) {
        case PGRES_COPY_OUT:
            BeginCopyOut(r);
            return;
        case PGRES_COPY_IN:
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
            const QByteArray tag = api.cmdStatus(r);
            api.clear(r);
            try {
                m_session.CheckEndOfAbortedTransaction(tag.constData());
            } catch (...) {
                Drain();
                m_done = true;
                throw;
            }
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
    // What the server reports of the session after the statement (a script's SET DateStyle).
    PGconn *conn = m_session.Conn();
    const char *dateStyle = conn ? api.parameterStatus(conn, "DateStyle") : nullptr;
    const char *timeZone = conn ? api.parameterStatus(conn, "TimeZone") : nullptr;
    const QString style = dateStyle ? QString::fromUtf8(dateStyle) : QString();
    for (int i = 0; i < n; ++i) {
        TDbColumnDesc d;
        d.Name = m_session.Charset().Decode(api.fname(res, i));
        PgTypes::Describe(api.ftype(res, i), api.fmod(res, i), d);
        const TDbStorage storage = StorageForFieldType(d.DataType);
        if ((storage == TDbStorage::Date || storage == TDbStorage::DateTime) &&
            !DbDateStyleText::IsIso(style)) {
            d.DateStyle = style;
            d.TimeZone = timeZone ? QString::fromUtf8(timeZone) : QString();
        } else if (PgTypes::MayHoldDates(api.ftype(res, i)) && !DbDateStyleText::IsIso(style)) {
            d.InnerDateStyle = style;
        }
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
    const auto waiting = m_session.Waiting();
    if (m_copyOut)
        return FetchCopyOut(store, maxRows);
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    // Values arrive in the session's character set; the row store holds UTF-8.
    const TDbCharset &charset = m_session.Charset();
    QByteArray converted;
    int stored = 0;
    while (stored < maxRows && m_pending) {
        PGresult *r = m_pending;
        m_pending = nullptr;
        const int rows = api.ntuples(r);
        const int cols = int(m_storage.size());
        for (int row = 0; row < rows; ++row) {
            store.BeginRow();
            for (int c = 0; c < cols; ++c) {
                if (api.getisnull(r, row, c)) {
                    store.SetNull(c);
                    continue;
                }
                const char *value = api.getvalue(r, row, c);
                int length = api.getlength(r, row, c);
                if (charset.ToUtf8(QByteArrayView(value, length), converted)) {
                    value = converted.constData();
                    length = int(converted.size());
                }
                if (!m_columns[c].DateStyle.isEmpty())
                    DbDateStyleText::Store(store, c, m_storage[c], value, length,
                                           m_columns[c].DateStyle, m_columns[c].TimeZone,
                                           IsZonedType(m_columns[c]));
                else
                    PgTypes::Decode(store, c, m_storage[c], m_columns[c].DataType, value,
                                    length, m_single[c]);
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
    // set_config('client_encoding', ...) chooses a character set in a query.
    if (m_done)
        m_session.RefuseUnconvertibleCharset();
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
    const auto waiting = m_session.Waiting();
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
        if (!m_copyIn) {
            // The server ends the statement with an error that quotes this text.
            api.putCopyEnd(conn, "no data lines follow the COPY statement");
            return;
        }
        // The data as the script holds it, as the server's own client sends a file; a
        // failure shows in the statement's result, which the server sends next.
        const QByteArray data = std::exchange(m_copyIn, std::nullopt).value();
        constexpr qsizetype kChunk = 1 << 20;
        for (qsizetype at = 0; at < data.size(); at += kChunk) {
            if (api.putCopyData(conn, data.constData() + at,
                                int(std::min(kChunk, data.size() - at))) != 1)
                break;
            m_session.NoteProgress();
        }
        api.putCopyEnd(conn, nullptr);
        return;
    }
    // Read to the end (-1) or a failure (-2); a stop makes the server end it early.
    char *buffer = nullptr;
    int length = 0;
    while ((length = api.getCopyData(conn, &buffer, 0)) > 0) {
        api.freemem(buffer);
        buffer = nullptr;
        ++m_discarded;
        m_session.NoteProgress();
    }
}

void TPgCursor::BeginCopyOut(PGresult *res)
{
    const TPgApi &api = m_session.Api();
    api.clear(res);
    m_copyOut = true;
    TDbColumnDesc d;
    d.Name = QStringLiteral("COPY");
    PgTypes::Describe(PgTypes::kTextOid, -1, d);
    m_columns = {d};
    m_storage = {StorageForFieldType(d.DataType)};
    m_single = {false};
}

int TPgCursor::FetchCopyOut(TDbRowStore &store, int maxRows)
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    int stored = 0;
    while (!m_done && conn && stored < maxRows) {
        char *buffer = nullptr;
        const int length = api.getCopyData(conn, &buffer, 0);
        if (length <= 0) {
            EndCopyOut();
            break;
        }
        // One line a row, without its line end, as the client prints it.
        int n = length;
        if (n > 0 && buffer[n - 1] == '\n')
            --n;
        QByteArray converted;
        const char *line = buffer;
        if (m_session.Charset().ToUtf8(QByteArrayView(buffer, n), converted)) {
            line = converted.constData();
            n = int(converted.size());
        }
        store.BeginRow();
        PgTypes::Decode(store, 0, m_storage[0], m_columns[0].DataType, line, n, false);
        store.EndRow();
        api.freemem(buffer);
        ++stored;
        ++m_copyLines;
    }
    m_session.NoteProgress();
    return stored;
}

void TPgCursor::EndCopyOut()
{
    const TPgApi &api = m_session.Api();
    PGconn *conn = m_session.Conn();
    const auto waiting = m_session.Waiting();
    m_done = true;
    PGresult *failed = nullptr;
    while (PGresult *r = api.getResult(conn)) {
        const ExecStatusType status = api.resultStatus(r);
        if (status == PGRES_COMMAND_OK && m_rowsAffected < 0) {
            const char *n = api.cmdTuples(r);
            m_rowsAffected = (n && *n) ? std::atoll(n) : 0;
        } else if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT ||
                   status == PGRES_COPY_BOTH) {
            EndCopy(r);
            continue;
        } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
                   status != PGRES_EMPTY_QUERY && !failed) {
            failed = r;
            continue;
        }
        api.clear(r);
    }
    if (failed)
        m_session.Fail(failed);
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
