/*
 * Refuses alias text as soon as one character breaks the key rule; empty text is acceptable.
 */
#include "AliasKeyValidator.h"

#include "connections/aliases/AliasKeyRule.h"

QValidator::State TAliasKeyValidator::validate(QString &input, int &) const
{
    for (int i = 0; i < input.size(); ++i)
        if (input[i] == QChar(8) || !AliasKeyAccepts(i == 0, input[i]))
            return Invalid;
    return Acceptable;
}
