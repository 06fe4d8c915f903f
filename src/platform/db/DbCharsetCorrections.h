#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

// Where a server converts a session character set differently from the program's base
// converter: the bytes a character goes out as (none: the server has no place for it) and the
// character a sequence of bytes reads back as.
class TDbCharsetCorrections
{
public:
    // The corrections of a set by its key ("pg:SJIS", "my:sjis"); nullptr when it has none.
    static const TDbCharsetCorrections *For(QByteArrayView key);

    // The bytes Character goes out as, nullptr when the base converter's are right; empty when
    // the server has no place for it.
    const QByteArray *Encoded(char32_t character) const
    {
        const auto it = m_encode.constFind(character);
        return it == m_encode.cend() ? nullptr : &*it;
    }
    // The character one character's Bytes read back as; 0 when the base converter reads them right.
    char32_t Decoded(QByteArrayView bytes) const { return m_decode.value(bytes.toByteArray()); }
    bool CorrectsDecoding() const { return !m_decode.isEmpty(); }

private:
    QHash<char32_t, QByteArray> m_encode;
    QHash<QByteArray, char32_t> m_decode;
};
