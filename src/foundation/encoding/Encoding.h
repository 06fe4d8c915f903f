#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One of the text encodings the program reads and writes files in. A small value type:
// two encodings are the same when they are of the same kind, so the shared "UTF-8 without
// byte-order mark" is always recognisable. A default-constructed encoding is "none".
class TEncoding
{
public:
    enum class Kind
    {
        None,
        Ansi,           // Windows-1252; characters it cannot hold are written as "?"
        UTF8WithoutBOM, // UTF-8, no preamble
        UTF8,           // UTF-8 with the preamble EF BB BF
        UTF16LE,        // preamble FF FE
        UTF16BE,        // preamble FE FF
    };

    constexpr TEncoding() = default;
    constexpr explicit TEncoding(Kind kind) : m_kind(kind) {}

    static constexpr TEncoding ANSI() { return TEncoding(Kind::Ansi); }
    static constexpr TEncoding UTF8WithoutBOM() { return TEncoding(Kind::UTF8WithoutBOM); }
    static constexpr TEncoding UTF8() { return TEncoding(Kind::UTF8); }
    static constexpr TEncoding Unicode() { return TEncoding(Kind::UTF16LE); }
    static constexpr TEncoding BigEndianUnicode() { return TEncoding(Kind::UTF16BE); }

    constexpr Kind kind() const { return m_kind; }
    constexpr bool isNull() const { return m_kind == Kind::None; }
    constexpr explicit operator bool() const { return !isNull(); }
    constexpr bool operator==(const TEncoding &) const = default;

    constexpr bool IsUTF8() const { return m_kind == Kind::UTF8 || m_kind == Kind::UTF8WithoutBOM; }
    constexpr bool IsUTF16() const { return m_kind == Kind::UTF16LE || m_kind == Kind::UTF16BE; }

    // A copy of the same encoding.
    constexpr TEncoding Clone() const { return *this; }

    // The byte-order mark written in front of a file's text; empty for ANSI, UTF-8 without
    // mark and none.
    QByteArray GetPreamble() const;
    // The name a file declares itself in ("UTF-8", "UTF-16LE", "windows-1252" for ANSI and none).
    QString CharsetName() const;

    // Text to bytes and back (no preamble is written or expected). "None" behaves as ANSI.
    // A character ANSI cannot hold encodes as "?". UTF-8 keeps a byte outside any well-formed
    // sequence as it is, both ways (KeptBytesUtf8); UTF-16 decodes malformed input to U+FFFD.
    QByteArray GetBytes(QStringView text) const;
    QString GetString(QByteArrayView bytes) const;

    // The encoding named by a byte-order mark at the start of Bytes (UTF-8, UTF-16LE,
    // UTF-16BE), or none; PreambleLength receives the mark's length (0 without one).
    static TEncoding FromPreamble(QByteArrayView bytes, qsizetype *preambleLength = nullptr);

    // True when the ANSI code page is available to this build (it must be: the decode table
    // is taken from the platform's converter for "windows-1252").
    static bool IsAnsiCodePageAvailable();

    // True when every character of Text has a place in the ANSI code page.
    static bool IsAnsiText(QStringView text);

private:
    Kind m_kind = Kind::None;
};
