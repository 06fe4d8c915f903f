/*
 * Converts between file bytes and text, choosing one of three routes by the encoding's kind. ANSI
 * and none use a Windows-1252 table built on first use and then shared read-only, both UTF-8 kinds
 * use KeptBytesUtf8, and UTF-16 uses Qt's converters. Byte-order marks stay apart from the
 * conversion: FromPreamble detects one and gives its length, and the caller skips those bytes
 * before GetString.
 */
#include "Encoding.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/ProgramLog.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <array>

namespace {

// Windows-1252 as a table, taken once from the platform's converter. The converter itself
// writes U+001A for a character it cannot hold; the program writes "?" instead, so the
// encoding direction goes through the reverse of this table.
struct AnsiTable
{
    std::array<char16_t, 256> toUnicode{};
    // Byte of each UTF-16 unit from 0x80 on, 0 where the code page has none: one look-up a
    // character when exports check and encode every cell.
    std::array<uchar, 0x10000> fromUnicode{};
    bool available = false;

    AnsiTable()
    {
        QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
        available = decoder.isValid();
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QString decoded;
        if (available)
            decoded = decoder.decode(all);
        // The loop below reads exactly 256 characters, one per byte, so any other length switches
        // to Latin-1, which always gives one per byte.
        if (decoded.size() != 256) {
            qCWarning(lcProgram, "The windows-1252 code page is not available; ANSI falls back to Latin-1.");
            available = false;
            decoded = QString::fromLatin1(all);
        }
        for (int i = 0; i < 256; ++i) {
            toUnicode[i] = decoded.at(i).unicode();
            // Byte 0x80 decodes to U+20AC, so fromUnicode[0x20AC] becomes 0x80. ASCII is left out
            // because its callers handle it before the look-up, which leaves 0 free to mean "no
            // byte".
            if (i >= 0x80)
                fromUnicode[toUnicode[i]] = uchar(i);
        }
    }
};

const AnsiTable &ansiTable()
{
    // Built on the first call; C++ makes this initialization thread-safe, and the table is const
    // afterwards.
    static const AnsiTable table;
    return table;
}

QByteArray ansiBytes(QStringView text)
{
    const AnsiTable &table = ansiTable();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // U+1F600 is the pair D83D DE00: the low half is skipped, and the high half, still in c,
        // has no table entry, so one "?" is written. A lone surrogate also gives one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP: one substitute
        const uchar b = table.fromUnicode[c];
        out.append(b ? char(b) : '?');
    }
    return out;
}

QString ansiString(QByteArrayView bytes)
{
    const AnsiTable &table = ansiTable();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    // The cast to uchar matters where char is signed: byte 0x80 would otherwise be a negative
    // index.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(table.toUnicode[uchar(bytes[i])]);
    return out;
}

// ConvertInitialBom keeps a leading U+FEFF as a character when decoding instead of dropping it.
constexpr auto kConvertFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringConverter::Encoding qtEncoding(TEncoding::Kind kind)
{
    switch (kind) {
    case TEncoding::Kind::UTF16LE:
        return QStringConverter::Utf16LE;
    case TEncoding::Kind::UTF16BE:
        return QStringConverter::Utf16BE;
    // GetBytes and GetString handle none, ANSI and UTF-8 before calling this, so only the UTF-16
    // cases are reached from them.
    default:
        return QStringConverter::Utf8;
    }
}

} // namespace

QByteArray TEncoding::GetPreamble() const
{
    switch (m_kind) {
    case Kind::UTF8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case Kind::UTF16LE:
        return QByteArray("\xFF\xFE", 2);
    case Kind::UTF16BE:
        return QByteArray("\xFE\xFF", 2);
    default:
        return {};
    }
}

QString TEncoding::CharsetName() const
{
    switch (m_kind) {
    case Kind::UTF16LE:
        return QStringLiteral("UTF-16LE");
    case Kind::UTF16BE:
        return QStringLiteral("UTF-16BE");
    case Kind::UTF8:
    case Kind::UTF8WithoutBOM:
        return QStringLiteral("UTF-8");
    case Kind::Ansi:
    case Kind::None:
        break;
    }
    return QStringLiteral("windows-1252");
}

QByteArray TEncoding::GetBytes(QStringView text) const
{
    if (m_kind == Kind::None || m_kind == Kind::Ansi)
        return ansiBytes(text);
    if (IsUTF8())
        return KeptBytesUtf8::Encode(text);
    QStringEncoder encoder(qtEncoding(m_kind), kConvertFlags);
    return encoder.encode(text);
}

QString TEncoding::GetString(QByteArrayView bytes) const
{
    if (m_kind == Kind::None || m_kind == Kind::Ansi)
        return ansiString(bytes);
    if (IsUTF8())
        return KeptBytesUtf8::Decode(bytes);
    QStringDecoder decoder(qtEncoding(m_kind), kConvertFlags);
    return decoder.decode(bytes);
}

TEncoding TEncoding::FromPreamble(QByteArrayView bytes, qsizetype *preambleLength)
{
    TEncoding result;
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
        result = UTF8();
    else if (bytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
        result = Unicode();
    else if (bytes.startsWith(QByteArrayView("\xFE\xFF", 2)))
        result = BigEndianUnicode();
    // The length follows from the kind found: EF BB BF gives 3, either UTF-16 mark gives 2, and
    // none gives 0.
    if (preambleLength)
        *preambleLength = result.GetPreamble().size();
    return result;
}

bool TEncoding::IsAnsiCodePageAvailable()
{
    // Builds the table if nothing has used it yet. False means ANSI is converted as Latin-1.
    return ansiTable().available;
}

bool TEncoding::IsAnsiText(QStringView text)
{
    const AnsiTable &table = ansiTable();
    for (const QChar c : text) {
        // Uses the same look-up as ansiBytes, so true means GetBytes in ANSI substitutes no "?".
        // Surrogates have no entry and give false; empty text gives true.
        if (c.unicode() >= 0x80 && !table.fromUnicode[c.unicode()])
            return false;
    }
    return true;
}
