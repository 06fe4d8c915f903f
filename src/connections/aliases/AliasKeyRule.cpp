/*
 * Judges a typed character by plain ASCII ranges, so accented letters are refused whatever the
 * locale.
 */
#include "AliasKeyRule.h"

bool AliasKeyAccepts(bool EditIsEmpty, QChar Typed)
{
    const char16_t c = Typed.unicode();
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (EditIsEmpty)
        return letter;
    return letter || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'\b';
}
