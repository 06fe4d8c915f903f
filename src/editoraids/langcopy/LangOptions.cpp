/*
 * Converts escaping kinds to and from their names by position, so the list must keep the order of
 * TEscaping; a reordering would change what stored names mean.
 */
#include "LangOptions.h"

const QStringList &EscapingNames()
{
    static const QStringList names{QStringLiteral("Double Delimiter"),
                                   QStringLiteral("C-Style Escaping"), QStringLiteral("None")};
    return names;
}

QString EscapingName(TEscaping Value)
{
    return EscapingNames().value(int(Value));
}

bool EscapingFromName(const QString &Name, TEscaping &Value)
{
    const qsizetype i = EscapingNames().indexOf(Name);
    if (i < 0)
        return false;
    Value = TEscaping(i);
    return true;
}
