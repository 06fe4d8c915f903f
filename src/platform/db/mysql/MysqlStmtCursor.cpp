/*
 * Runs a prepared statement and hands out its rows. The constructor executes it, moves a procedure
 * call on to its first result with columns, and sets up one buffer per column. Fetch has the
 * library fill those buffers row by row and decodes them into the store until the rows end.
 * Reaching the end, an error and Close all lead to Release, which sets m_done, and after that
 * nothing more is read from the statement. The bindings hold addresses inside m_values, so
 * whatever resizes a buffer must bind again before the next row.
 */
#include "MysqlStmtCursor.h"

#include "MysqlCursor.h"
#include "MysqlSession.h"
#include "MysqlTypes.h"

#include "platform/db/DbSingle.h"

namespace {
// Room for any number or time text; longer texts are fetched again in full.
constexpr size_t kFirstTextSize = 64;
} // namespace

// A constructor that throws gets no destructor call, so the statement and its description are
// freed here before the error goes on.
TMysqlStmtCursor::TMysqlStmtCursor(TMysqlSession &session, MYSQL_STMT *stmt, MYSQL_RES *meta,
                                   bool mayCancel)
    : m_session(session), m_stmt(stmt), m_meta(meta), m_mayCancel(mayCancel)
{
    const auto waiting = m_session.Waiting();
    try {
        if (m_session.Api().stmtExecute(m_stmt) != 0)
            FailStatement();
        // A call without any result with columns is finished here: m_columns stays empty and Fetch
        // returns 0.
        if (!m_meta && !NextResultSet()) {
            Release();
            return;
        }
        // Describe sizes m_values, whose addresses Bind then takes, so the order is fixed.
        Describe();
        Bind();
    } catch (...) {
        Release();
        throw;
    }
}

TMysqlStmtCursor::~TMysqlStmtCursor()
{
    Close();
}

bool TMysqlStmtCursor::NextResultSet()
{
    const TMysqlApi &api = m_session.Api();
    for (;;) {
        if (api.stmtFieldCount(m_stmt) != 0) {
            m_meta = api.stmtResultMetadata(m_stmt);
            if (!m_meta)
                FailStatement();
            return true;
        }
        // No columns means this result carries only a count. A value of -1 is no count and leaves
        // the earlier one; otherwise the latest wins, so counts of 3 and then 0 leave 0.
        const my_ulonglong n = api.stmtAffectedRows(m_stmt);
        if (n != my_ulonglong(-1))
            m_rowsAffected = qint64(n);
        // The library answers 0 for another result, -1 for no more and a positive number for an
        // error.
        const int next = api.stmtNextResult(m_stmt);
        if (next > 0)
            FailStatement();
        if (next < 0)
            return false;
    }
}

void TMysqlStmtCursor::Describe()
{
    const TMysqlApi &api = m_session.Api();
    TMysqlCursor::Describe(api, m_meta, m_columns, m_storage, m_bits, m_session.ResultsCharset(),
                           m_session.ResultTimeZone());
    const MYSQL_FIELD *fields = api.fetchFields(m_meta);
    const size_t n = size_t(m_columns.size());
    m_single.resize(n);
    // A FLOAT(M,D) or ZEROFILL column comes as the client library's text of it, with its D
    // decimals and leading zeros (as mariadb shows it); a plain FLOAT as the single it is.
    constexpr unsigned kFloatingDecimals = 31; // the server's "no fixed decimals"
    // FLOAT(7,2) reports 2 decimals, below 31, and is read as text; a plain FLOAT reports 31 and
    // is read as a single.
    for (size_t c = 0; c < n; ++c)
        m_single[c] = fields[c].type == MYSQL_TYPE_FLOAT &&
                      fields[c].decimals >= kFloatingDecimals &&
                      !(fields[c].flags & ZEROFILL_FLAG);
    m_values.resize(n);
    for (size_t c = 0; c < n; ++c)
        if (!m_single[c])
            m_values[c].text.resize(kFirstTextSize);
}

void TMysqlStmtCursor::ReadLaterResults()
{
    // The status of a call comes last and may carry the call's error; any further result
    // with rows is read off with the next.
    for (;;) {
        const int next = m_session.Api().stmtNextResult(m_stmt);
        if (next > 0)
            FailStatement();
        if (next < 0)
            return;
        const my_ulonglong n = m_session.Api().stmtAffectedRows(m_stmt);
        if (m_session.Api().stmtFieldCount(m_stmt) == 0 && n != my_ulonglong(-1))
            m_rowsAffected = qint64(n);
    }
}

void TMysqlStmtCursor::Bind()
{
    m_binds.assign(m_values.size(), MYSQL_BIND{});
    for (size_t c = 0; c < m_values.size(); ++c) {
        MYSQL_BIND &b = m_binds[c];
        TColumn &v = m_values[c];
        if (m_single[c]) {
            b.buffer_type = MYSQL_TYPE_FLOAT;
            b.buffer = &v.single;
            b.buffer_length = sizeof v.single;
        } else {
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = v.text.data();
            b.buffer_length = (unsigned long)v.text.size();
        }
        // The library writes the value's whole length here even when the buffer was too short, and
        // FetchTruncated relies on that.
        b.length = &v.length;
        b.is_null = &v.isNull;
        b.error = &v.error;
    }
    if (m_session.Api().stmtBindResult(m_stmt, m_binds.data()))
        FailStatement();
}

void TMysqlStmtCursor::FailStatement()
{
    const TMysqlApi &api = m_session.Api();
    const unsigned code = api.stmtErrNo(m_stmt);
    // An error the server sends among the rows (a subquery of several rows, a SIGNAL in a
    // function) is kept by the library on the connection, not on the statement.
    if (code == 0)
        m_session.Fail();
    const QString msg = QString::fromUtf8(api.stmtError(m_stmt));
    const QString state = QString::fromLatin1(api.stmtSqlState(m_stmt));
    m_session.Fail(code, msg, state);
}

// Works on the row just fetched, which the library keeps until the next fetch. A text of 200 bytes
// in a 64-byte buffer arrives with error set and length 200: the buffer grows to 200 and the
// column is read again from offset 0.
void TMysqlStmtCursor::FetchTruncated()
{
    bool grown = false;
    for (size_t c = 0; c < m_values.size(); ++c) {
        TColumn &v = m_values[c];
        if (m_single[c] || !v.error || v.isNull || v.length <= v.text.size())
            continue;
        v.text.resize(v.length);
        MYSQL_BIND b = m_binds[c];
        b.buffer = v.text.data();
        b.buffer_length = v.length;
        if (m_session.Api().stmtFetchColumn(m_stmt, &b, unsigned(c), 0) != 0)
            FailStatement();
        grown = true;
    }
    // Resizing may have moved a text, leaving m_binds with its old address, which the next
    // stmtFetch would write to.
    if (grown)
        Bind();
}

// Returns the number of rows stored, 0 once the end has been seen. With five rows and maxRows 5,
// the first call returns 5 with the statement still open; the second meets the end, releases it
// and returns 0.
int TMysqlStmtCursor::Fetch(TDbRowStore &store, int maxRows)
{
    if (m_done)
        return 0;
    const auto waiting = m_session.Waiting();
    const TMysqlApi &api = m_session.Api();
    const int cols = int(m_storage.size());
    const TDbCharset &charset = m_session.ResultsCharset();
    QByteArray converted;
    int stored = 0;
    while (stored < maxRows) {
        const int rc = api.stmtFetch(m_stmt);
        if (rc == MYSQL_NO_DATA) {
            try {
                ReadLaterResults();
            } catch (...) {
                Release();
                throw;
            }
            // The statement is released first because the zone check asks the server over the same
            // connection, which must have no result pending.
            Release();
            m_session.ProveResultZone(m_columns);
            break;
        }
        try {
            if (rc == 1)
                FailStatement();
            if (rc == MYSQL_DATA_TRUNCATED)
                FetchTruncated();
        } catch (...) {
            Release();
            throw;
        }
        store.BeginRow();
        for (int c = 0; c < cols; ++c) {
            // A single has no text buffer, so it must be told apart before the branches that read
            // v.text. Text that ToUtf8 does not convert is decoded from its bytes as they came.
            const TColumn &v = m_values[size_t(c)];
            if (v.isNull)
                store.SetNull(c);
            else if (m_single[size_t(c)])
                store.SetDouble(c, DbSingle::AsDouble(v.single));
            else if (m_bits[c])
                MysqlTypes::DecodeBits(store, c, m_storage[c], v.text.data(), v.length);
            else if (m_storage[c] == TDbStorage::Text &&
                     charset.ToUtf8(QByteArrayView(v.text.data(), qsizetype(v.length)), converted))
                MysqlTypes::Decode(store, c, m_storage[c], m_columns[c].DataType,
                                   converted.constData(), (unsigned long)converted.size());
            else
                MysqlTypes::Decode(store, c, m_storage[c], m_columns[c].DataType, v.text.data(),
                                   v.length);
        }
        store.EndRow();
        ++stored;
    }
    m_session.NoteProgress();
    return stored;
}

// May run repeatedly: both pointers are nulled, so a later call frees nothing.
void TMysqlStmtCursor::Release() noexcept
{
    const auto waiting = m_session.Waiting();
    m_done = true;
    const TMysqlApi &api = m_session.Api();
    if (m_stmt)
        api.stmtClose(m_stmt); // reads what is left of the result off the connection
    m_stmt = nullptr;
    if (m_meta)
        api.freeResult(m_meta);
    m_meta = nullptr;
}

// With rows possibly unread, they are drained and counted as discarded, then later results are
// passed over. Errors met on the way only end the loops, since nothing may be thrown from here.
// After a Fetch that reached the end, only the session is told.
void TMysqlStmtCursor::Close() noexcept
{
    const auto waiting = m_session.Waiting();
    if (m_stmt && !m_done) {
        // As for the text protocol: stop a query, then read off what is on its way.
        if (m_mayCancel && !m_session.IsClosed())
            m_session.Cancel();
        for (;;) {
            const int rc = m_session.Api().stmtFetch(m_stmt);
            // A truncated row is still a row, so it counts as discarded and the draining goes on.
            if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
                break;
            ++m_discarded;
            m_session.NoteProgress();
        }
        while (m_session.Api().stmtNextResult(m_stmt) == 0) {
        }
        Release();
        m_session.ProveResultZone(m_columns);
    }
    Release();
    m_session.CursorClosed(this);
}
