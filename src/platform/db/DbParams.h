#pragma once

#include "DbParam.h"

#include <deque>

// Parameters of a query or procedure, in order. Names compare ignoring ASCII case.
class TDbParams
{
public:
    int Count() const { return int(m_items.size()); }
    TDbParam &Items(int index) { return m_items.at(size_t(index)); }
    const TDbParam &Items(int index) const { return m_items.at(size_t(index)); }
    TDbParam &operator[](int index) { return Items(index); }
    TDbParam *FindParam(const QString &name);
    // Throws EDbUsageError naming the parameter when there is none of that name.
    TDbParam &ParamByName(const QString &name);
    TDbParam &Add(const QString &name, TParamType type = ptInput);
    void Clear() { m_items.clear(); }

private:
    std::deque<TDbParam> m_items; // stable addresses
};
