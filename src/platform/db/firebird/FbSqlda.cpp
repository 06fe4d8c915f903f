/*
 * Keeps a descriptor's value buffers and null indicators in vectors that sqldata and sqlind point
 * into, so Resize invalidates pointers taken earlier.
 */
#include "FbSqlda.h"

#include <cstdlib>
#include <cstring>

TFbSqlda::TFbSqlda(int capacity)
{
    Resize(capacity);
}

TFbSqlda::~TFbSqlda()
{
    std::free(m_da);
}

void TFbSqlda::Resize(int n)
{
    n = n < 1 ? 1 : n;
    std::free(m_da);
    m_da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    m_da->version = SQLDA_VERSION1;
    m_da->sqln = ISC_SHORT(n);
    m_data.assign(size_t(n), QByteArray());
    m_ind.assign(size_t(n), 0);
}

void TFbSqlda::AllocateBuffers()
{
    for (int i = 0; i < m_da->sqld; ++i) {
        XSQLVAR &v = m_da->sqlvar[i];
        int len = v.sqllen;
        // sqllen leaves out the two-byte length in front of varying text: a sqllen of 10 needs 12
        // bytes.
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        m_data[size_t(i)] = QByteArray(len < 1 ? 1 : len, '\0');
        v.sqldata = m_data[size_t(i)].data();
        v.sqlind = &m_ind[size_t(i)];
    }
}

char *TFbSqlda::Reserve(int i, int bytes)
{
    XSQLVAR &v = m_da->sqlvar[i];
    m_data[size_t(i)] = QByteArray(bytes < 1 ? 1 : bytes, '\0');
    m_ind[size_t(i)] = 0;
    v.sqldata = m_data[size_t(i)].data();
    v.sqlind = &m_ind[size_t(i)];
    // The low bit marks the type nullable, which makes the indicator count.
    v.sqltype |= 1;
    return v.sqldata;
}

void TFbSqlda::SetNull(int i)
{
    XSQLVAR &v = m_da->sqlvar[i];
    Reserve(i, v.sqllen + 2);
    // Must follow Reserve, which resets the indicator to 0.
    m_ind[size_t(i)] = -1;
}
