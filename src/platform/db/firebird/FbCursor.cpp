/*
 * Delivers the result of one executed statement into a row store. The constructor derives the
 * column descriptions and storage kinds from the output descriptor, Fetch fills that descriptor
 * row by row, and StoreRow copies it out. Close frees the statement and then tells the session,
 * which may end the transaction. The session must outlive a cursor that has not been closed.
 */
#include "FbCursor.h"

#include "FbSession.h"
#include "FbTypes.h"

#include <cstring>

TFbCursor::TFbCursor(TFbSession &session, isc_stmt_handle stmt, std::unique_ptr<TFbSqlda> out,
                     Mode mode, qint64 rowsAffected)
    : m_session(session), m_stmt(stmt), m_out(std::move(out)), m_mode(mode),
      m_rowsAffected(rowsAffected)
{
    if (m_mode == Mode::NoRows || !m_out) {
        m_done = true;
        return;
    }
    for (int i = 0; i < m_out->Count(); ++i) {
        const XSQLVAR &v = m_out->Var(i);
        TDbColumnDesc d;
        d.Name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        FbTypes::Describe(v, d);
        // An expression has no table or column behind it, so its base names stay empty.
        if (v.relname_length > 0 && v.sqlname_length > 0) {
            d.BaseTable = QString::fromUtf8(v.relname, v.relname_length);
            d.BaseColumn = QString::fromUtf8(v.sqlname, v.sqlname_length);
        }
        m_columns.append(d);
        m_storage.append(StorageForFieldType(d.DataType));
    }
}

TFbCursor::~TFbCursor()
{
    Close();
}

void TFbCursor::StoreRow(TDbRowStore &store)
{
    const auto readBlob = [this](const ISC_QUAD &id) { return m_session.ReadBlob(id); };
    store.BeginRow();
    for (int c = 0; c < m_storage.size(); ++c) {
        const XSQLVAR &v = m_out->Var(c);
        // The lowest bit of sqltype marks a nullable column, and the indicator is looked at only
        // then; a negative one means NULL.
        if ((v.sqltype & 1) && *v.sqlind < 0)
            store.SetNull(c);
        else
            FbTypes::Decode(store, c, m_storage[c], v, readBlob);
    }
    store.EndRow();
}

int TFbCursor::Fetch(TDbRowStore &store, int maxRows)
{
    if (m_done)
        return 0;
    if (m_mode == Mode::SingleRow) {
        m_done = true;
        if (m_storage.isEmpty())
            return 0;
        StoreRow(store);
        return 1;
    }
    const TFbApi &api = m_session.Api();
    int stored = 0;
    while (stored < maxRows) {
        ISC_STATUS_ARRAY st;
        const ISC_STATUS r = api.fetch(st, &m_stmt, SQL_DIALECT_V6, m_out->Get());
        // 100 is the client's code for the end of the rows. The statement stays open until Close.
        if (r == 100) {
            m_done = true;
            break;
        }
        if (r != 0) {
            m_done = true;
            ISC_STATUS_ARRAY saved;
            std::memcpy(saved, st, sizeof saved);
            Close();
            m_session.Fail(saved);
        }
        try {
            StoreRow(store);
        } catch (...) {
            m_done = true;
            Close();
            throw;
        }
        ++stored;
    }
    return stored;
}

void TFbCursor::Close() noexcept
{
    if (m_closed)
        return;
    m_closed = true;
    m_done = true;
    if (m_stmt) {
        ISC_STATUS_ARRAY st;
        m_session.Api().freeStatement(st, &m_stmt, DSQL_drop);
        m_stmt = 0;
    }
    // This comes last because in autocommit the session commits here, and the statement has to be
    // freed before its transaction ends.
    m_session.CursorClosed(this);
}
