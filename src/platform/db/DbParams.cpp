/*
 * Looks parameters up by a linear, case-insensitive search and appends new ones.
 */
#include "DbParams.h"

#include "DbError.h"

TDbParam *TDbParams::FindParam(const QString &name)
{
    for (TDbParam &p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TDbParam &TDbParams::ParamByName(const QString &name)
{
    if (TDbParam *p = FindParam(name))
        return *p;
    throw EDbUsageError(QStringLiteral("Parameter \"%1\" not found.").arg(name));
}

TDbParam &TDbParams::Add(const QString &name, TParamType type)
{
    // Duplicates are not refused; FindParam returns the first, so a later one is reached by index
    // only.
    m_items.emplace_back(name, type);
    return m_items.back();
}
