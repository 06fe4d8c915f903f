/*
 * Classes UTF-16 units outside ASCII by Unicode category. Either half of a surrogate pair is
 * resolved to the character the pair encodes, so looking ahead or one unit back gives the same
 * answer.
 */
#include "SqlCharClass.h"

namespace SqlChar {

namespace {

constexpr unsigned char WordIdent = Word | Identifier | Trailing;

bool IsNameCategory(char32_t Ucs)
{
    switch (QChar::category(Ucs)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

unsigned char WideClass(const QChar *P, const QChar *Begin, const QChar *End)
{
    char32_t Ucs = P->unicode();
    if (P->isHighSurrogate()) {
        // A half without its partner encodes no character and gets no class.
        if (P + 1 >= End || !P[1].isLowSurrogate())
            return 0;
        Ucs = QChar::surrogateToUcs4(*P, P[1]);
    } else if (P->isLowSurrogate()) {
        if (P <= Begin || !P[-1].isHighSurrogate())
            return 0;
        Ucs = QChar::surrogateToUcs4(P[-1], *P);
    }
    // No blank bit is given here: a no-break space (U+00A0) has class 0.
    return IsNameCategory(Ucs) ? WordIdent : 0;
}

} // namespace SqlChar
