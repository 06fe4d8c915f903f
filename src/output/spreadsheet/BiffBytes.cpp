/*
 * Builds record bodies by appending to one growing buffer. Each append returns the object, so
 * chained calls write the fields in the order they are stored, and BiffRecord puts type and length
 * in front of a finished body.
 */
#include "output/spreadsheet/BiffBytes.h"

#include <QtEndian>

#include <cstring>

TBiffBytes &TBiffBytes::U8(quint8 Value)
{
    FData.append(char(Value));
    return *this;
}

TBiffBytes &TBiffBytes::U16(quint16 Value)
{
    char b[2];
    qToLittleEndian(Value, b);
    FData.append(b, 2);
    return *this;
}

TBiffBytes &TBiffBytes::U32(quint32 Value)
{
    char b[4];
    qToLittleEndian(Value, b);
    FData.append(b, 4);
    return *this;
}

TBiffBytes &TBiffBytes::F64(double Value)
{
    quint64 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    FData.append(b, 8);
    return *this;
}

TBiffBytes &TBiffBytes::Chars(const QString &Text, bool Wide)
{
    for (const QChar c : Text) {
        if (Wide)
            U16(c.unicode());
        else
            U8(quint8(c.unicode()));
    }
    return *this;
}

TBiffBytes &TBiffBytes::ShortString(const QString &Text)
{
    const bool wide = BiffNeedsWide(Text);
    // The length counts UTF-16 units, not bytes, and has to fit in one byte. The letter A followed
    // by U+20AC gives 02 01 41 00 AC 20: a single wide character makes the whole string wide.
    return U8(quint8(Text.size())).U8(wide ? 1 : 0).Chars(Text, wide);
}

TBiffBytes &TBiffBytes::String(const QString &Text)
{
    const bool wide = BiffNeedsWide(Text);
    return U16(quint16(Text.size())).U8(wide ? 1 : 0).Chars(Text, wide);
}

bool BiffNeedsWide(const QString &Text)
{
    for (const QChar c : Text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

QByteArray BiffRecord(quint16 Type, const QByteArray &Body)
{
    TBiffBytes header;
    // The length covers the body without these four header bytes, in a 16-bit field.
    header.U16(Type).U16(quint16(Body.size()));
    return header.Data() + Body;
}
