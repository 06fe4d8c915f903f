/*
 * Streams the first result set of a statement already sent, straight from the connection. The
 * constructor skips results without rows until it finds one with columns, Fetch moves its rows
 * into the store, and Close clears away what was not read. Further result sets are read and
 * dropped, since the connection takes no new statement while any are pending. m_res is the open
 * result and m_done says that nothing is left to read; both must be kept in step on every path.
 */
#include "MysqlCursor.h"

#include "MysqlSession.h"
#include "MysqlTypes.h"

TMysqlCursor::TMysqlCursor(TMysqlSession &session, bool mayCancel)
    : m_session(session), m_mayCancel(mayCancel)
{
    const auto waiting = m_session.Waiting();
    if (!NextResultSet())
        m_done = true;
}

TMysqlCursor::~TMysqlCursor()
{
    Close();
}

// A result without rows may overwrite the count of an earlier one, so RowsAffected reports the
// last count seen before the rows.
bool TMysqlCursor::NextResultSet()
{
    const TMysqlApi &api = m_session.Api();
    MYSQL *my = m_session.Handle();
    for (;;) {
        m_res = api.useResult(my);
        if (m_res) {
            Describe(api, m_res, m_columns, m_storage, m_bits, m_session.ResultsCharset(),
                     m_session.ResultTimeZone());
            return true;
        }
        // No result although the statement has columns means that reading it failed, not that it
        // returns no rows.
        if (api.fieldCount(my) != 0)
            m_session.Fail();
        const my_ulonglong n = api.affectedRows(my);
        // The client library returns all bits set when there is no count.
        if (n != my_ulonglong(-1))
            m_rowsAffected = qint64(n);
        if (!api.moreResults(my))
            return false;
        // 0 means another result is ready, above 0 an error, below 0 the end.
        const int next = api.nextResult(my);
        if (next > 0)
            m_session.Fail();
        if (next < 0)
            return false;
        m_session.NoteCharsets();
    }
}

// The three lists run in parallel: the same index means the same column in each, and Fetch relies
// on it.
void TMysqlCursor::Describe(const TMysqlApi &api, MYSQL_RES *res, QVector<TDbColumnDesc> &columns,
                            QVector<TDbStorage> &storage, QVector<bool> &bits,
                            const TDbCharset &charset, const QString &timeZone)
{
    const unsigned n = api.numFields(res);
    const MYSQL_FIELD *fields = api.fetchFields(res);
    columns.clear();
    storage.clear();
    bits.clear();
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD &f = fields[i];
        TDbColumnDesc d;
        d.Name = charset.Decode(QByteArrayView(f.name, qsizetype(f.name_length)));
        MysqlTypes::Describe(f, d);
        if (f.type == MYSQL_TYPE_TIMESTAMP)
            d.TimeZone = timeZone;
        // An expression has no table of origin, and its base names stay empty.
        if (f.org_table && f.org_table_length && f.org_name && f.org_name_length) {
            // Databases are this backend's catalogs; the schema names the same database so
            // that a qualified name reaches the right table.
            d.BaseCatalog = QString::fromUtf8(f.db, int(f.db_length));
            d.BaseSchema = d.BaseCatalog;
            d.BaseTable = QString::fromUtf8(f.org_table, int(f.org_table_length));
            d.BaseColumn = QString::fromUtf8(f.org_name, int(f.org_name_length));
        }
        columns.append(d);
        storage.append(StorageForFieldType(d.DataType));
        bits.append(f.type == MYSQL_TYPE_BIT);
    }
}

int TMysqlCursor::Fetch(TDbRowStore &store, int maxRows)
{
    if (m_done || !m_res)
        return 0;
    const auto waiting = m_session.Waiting();
    const TMysqlApi &api = m_session.Api();
    MYSQL *my = m_session.Handle();
    const int cols = int(m_storage.size());
    const TDbStorage *storage = m_storage.constData();
    const TDbColumnDesc *desc = m_columns.constData();
    const bool *bits = m_bits.constData();
    // Text arrives in the session's results character set; the row store holds UTF-8.
    const TDbCharset &charset = m_session.ResultsCharset();
    QByteArray converted;
    int stored = 0;
    while (stored < maxRows) {
        MYSQL_ROW row = api.fetchRow(m_res);
        if (!row) {
            // A null row means either the end of the rows or a failure; only the error number
            // tells which.
            const bool failed = api.errNo(my) != 0;
            if (failed) {
                // Keep the error text before the result goes away.
                try {
                    m_session.Fail();
                } catch (...) {
                    api.freeResult(m_res);
                    m_res = nullptr;
                    // Clears the connection before the error goes on to the caller. With m_done
                    // set as well, a later Close finds nothing left to read.
                    Drain();
                    m_done = true;
                    throw;
                }
            }
            api.freeResult(m_res);
            m_res = nullptr;
            // Set before the loop, where Fail may throw, so that Close does not try to drain
            // again.
            m_done = true;
            // Later results (the status of a CALL) may carry the statement's error.
            while (api.moreResults(my)) {
                const int next = api.nextResult(my);
                if (next > 0)
                    m_session.Fail();
                if (next < 0)
                    break;
                if (MYSQL_RES *r = api.useResult(my))
                    api.freeResult(r);
            }
            m_session.ProveResultZone(m_columns);
            break;
        }
        // The lengths hold for the current row only and are needed because values may contain zero
        // bytes.
        const unsigned long *lengths = api.fetchLengths(m_res);
        store.BeginRow();
        // The order of the tests matters: null has no bytes to decode, and BIT values are raw and
        // must not be converted as text. If ToUtf8 returns false, the bytes are decoded as they
        // arrived.
        for (int c = 0; c < cols; ++c) {
            const char *v = row[c];
            if (!v)
                store.SetNull(c);
            else if (bits[c])
                MysqlTypes::DecodeBits(store, c, storage[c], v, lengths[c]);
            else if (storage[c] == TDbStorage::Text &&
                     charset.ToUtf8(QByteArrayView(v, qsizetype(lengths[c])), converted))
                MysqlTypes::Decode(store, c, storage[c], desc[c].DataType, converted.constData(),
                                   (unsigned long)converted.size());
            else
                MysqlTypes::Decode(store, c, storage[c], desc[c].DataType, v, lengths[c]);
        }
        store.EndRow();
        ++stored;
    }
    m_session.NoteProgress();
    return stored;
}

// Any open result must be freed first, as both callers do. Errors end the loop unreported.
void TMysqlCursor::Drain() noexcept
{
    const TMysqlApi &api = m_session.Api();
    MYSQL *my = m_session.Handle();
    if (!my)
        return;
    while (api.moreResults(my)) {
        if (api.nextResult(my) != 0)
            break;
        if (MYSQL_RES *r = api.useResult(my))
            api.freeResult(r); // reads what is left of it
    }
}

void TMysqlCursor::Close() noexcept
{
    const auto waiting = m_session.Waiting();
    if (m_res) {
        // The rest of an unbuffered result must be read off the connection before it can be
        // used again; freeing the result does that. A reading statement is stopped first, so
        // that only what is already on its way is read, not the whole result.
        if (m_mayCancel && !m_done && !m_session.IsClosed())
            m_session.Cancel();
        // Reading row by row, instead of leaving it all to freeResult, lets the rows be counted
        // and progress be noted.
        if (!m_done)
            while (m_session.Api().fetchRow(m_res)) {
                ++m_discarded;
                m_session.NoteProgress();
            }
        m_session.Api().freeResult(m_res);
        m_res = nullptr;
    }
    // Skipped when Fetch has reached the end, so a second Close reads nothing from the connection.
    if (!m_done) {
        Drain();
        m_done = true;
        m_session.ProveResultZone(m_columns);
    }
    m_session.CursorClosed(this);
}
