#pragma once

#include "foundation/sqllex/SqlLexError.h"

#include <QString>

#include <functional>

namespace SqlLexTest {

inline const QChar *Begin(const QString &S)
{
    return S.constData();
}
inline const QChar *End(const QString &S)
{
    return S.constData() + S.size();
}
// 0-based offset of P in S, -1 for null.
inline int Offset(const QString &S, const QChar *P)
{
    return P ? int(P - S.constData()) : -1;
}
// The ESqlLexError message raised by Fn, or "(none)".
inline QString ErrorOf(const std::function<void()> &Fn)
{
    try {
        Fn();
    } catch (const ESqlLexError &E) {
        return E.Message();
    }
    return QStringLiteral("(none)");
}

} // namespace SqlLexTest
