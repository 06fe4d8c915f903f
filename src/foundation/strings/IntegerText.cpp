/*
 * Parses an integer in one pass over prefix and digits, collecting an unsigned magnitude and
 * applying the sign last.
 */
#include "IntegerText.h"

#include "foundation/crypto/HexDigit.h"

#include <climits>

bool TryStrToInt(QStringView text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without digits fails here; value is left untouched on every failure.
    if (i == n)
        return false;
    // Decimal: up to INT_MAX, or one more for a negative value; hexadecimal: 32 bits.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : quint64(INT_MAX) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = HexDigitValue(text[i].unicode());
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Checking after each digit keeps the 64-bit product from overflowing, however long the
        // text is.
        if (magnitude > limit)
            return false;
    }
    // Negation wraps and the low 32 bits are kept: "-2147483648" gives 0x80000000, the smallest
    // int.
    const quint32 bits = quint32(negative ? 0 - magnitude : magnitude);
    value = int(bits);
    return true;
}

int StrToIntDef(QStringView text, int def)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : def;
}
