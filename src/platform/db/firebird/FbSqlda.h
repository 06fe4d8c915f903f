#pragma once

#include <ibase.h>

#include <QByteArray>

#include <vector>

// An extended SQL descriptor area with a buffer and a null indicator for each of its values.
class TFbSqlda
{
public:
    explicit TFbSqlda(int capacity = 1);
    ~TFbSqlda();
    TFbSqlda(const TFbSqlda &) = delete;
    TFbSqlda &operator=(const TFbSqlda &) = delete;

    XSQLDA *Get() { return m_da; }
    int Count() const { return m_da->sqld; }
    // True when the server described more values than there is room for.
    bool NeedsMore() const { return m_da->sqld > m_da->sqln; }
    // Room for n values (the described ones are lost).
    void Resize(int n);
    XSQLVAR &Var(int i) { return m_da->sqlvar[i]; }
    const XSQLVAR &Var(int i) const { return m_da->sqlvar[i]; }
    // Buffers for every value as described (output).
    void AllocateBuffers();
    // A buffer of the given size for value i (input); its indicator says not null.
    char *Reserve(int i, int bytes);
    void SetNull(int i);

private:
    XSQLDA *m_da = nullptr;
    std::vector<QByteArray> m_data;
    std::vector<ISC_SHORT> m_ind;
};
