#pragma once

#include <QByteArray>
#include <QString>

// Little-endian bytes of a BIFF8 record body.
class TBiffBytes
{
public:
    TBiffBytes &U8(quint8 Value);
    TBiffBytes &U16(quint16 Value);
    TBiffBytes &U32(quint32 Value);
    TBiffBytes &F64(double Value);
    // Character data alone: one byte each when every character fits, else UTF-16LE.
    TBiffBytes &Chars(const QString &Text, bool Wide);
    // A string with a one-byte (Short) or two-byte length, its flags byte and its characters.
    TBiffBytes &ShortString(const QString &Text);
    TBiffBytes &String(const QString &Text);

    const QByteArray &Data() const { return FData; }
    qsizetype Size() const { return FData.size(); }

private:
    QByteArray FData;
};

// Whether a text needs two bytes a character in a BIFF string.
bool BiffNeedsWide(const QString &Text);
// A whole record: type, body length and body.
QByteArray BiffRecord(quint16 Type, const QByteArray &Body = {});
