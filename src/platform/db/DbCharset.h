#pragma once

#include "mysql/MysqlCharacters.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class TDbCharsetCorrections;

// The character set a session's text travels in, as the server reports it: what a statement
// is encoded to and what its results and messages are decoded from. The default is the
// program's own UTF-8, where a byte outside any well-formed sequence is kept as it is
// (KeptBytesUtf8); a session without conversion (PostgreSQL's SQL_ASCII, MariaDB's binary)
// passes bytes through the same way. A kept byte goes out as that byte in every character set.
class TDbCharset
{
public:
    TDbCharset() = default;

    // By the server's name of a client character set; a name without a converter here passes
    // bytes through and is not Convertible.
    static TDbCharset FromPostgres(QByteArrayView name);
    static TDbCharset FromMysql(QByteArrayView name);
    // PostgreSQL's own name of a client encoding named by any spelling its server takes
    // ("Shift_JIS", "WIN932" and "sjis" are "SJIS"); empty for a name it does not know.
    static QByteArray PostgresAlias(QByteArrayView name);
    // Windows-1252, the code page a script file read as ANSI is in.
    static TDbCharset Ansi() { return TDbCharset("WIN1252", "windows-1252"); }

    // The server's name ("UTF8" for the default).
    const QByteArray &Name() const { return m_name; }
    // Bytes in the session are UTF-8 with kept bytes: nothing to convert.
    bool IsUtf8() const { return m_codec.isEmpty(); }
    // How the set's bytes group into characters.
    enum class TWidth
    {
        Single,
        Lead81,   // 0x81..0xFE leads a character of two bytes
        ShiftJis, // 0x81..0x9F and 0xE0..0xFC lead two bytes
        EucJp,    // 0x8E and 0xA1..0xFE lead two bytes, 0x8F three
        Gb18030,  // 0x81..0xFE leads two bytes, or four when a digit follows
    };

    // A server's name of a set with its converter.
    struct TName;

    // False for a character set the program has no exact converter for: a session must not
    // speak it.
    bool Convertible() const { return m_convertible; }
    // The line that refuses a session's change to this character set, which stays in Kept.
    QString RefusalText(const QByteArray &kept) const;

    QString Decode(QByteArrayView bytes) const;
    // True for a multi-byte set whose characters may end in an ASCII byte (a quote's, a
    // backslash's): SJIS, Big5, GBK and their kin.
    bool HasAsciiTrailBytes() const;
    // Bytes of this set with each character of two bytes or more kept byte by byte
    // (KeptBytesUtf8), so that no part of one reads as SQL; they go out as they came.
    QString KeptByCharacters(QByteArrayView bytes) const;
    // Throws EDbError naming the first character the character set cannot hold.
    QByteArray Encode(QStringView text) const;
    // Text in this set as a plain quoted string literal: each quote that is a character of its
    // own doubled, each such backslash doubled where the session reads backslash escapes
    // (BackslashEscapes), a byte inside a character of two bytes or more left alone. Empty
    // when the set cannot hold the text, it holds a NUL or a kept byte no character of a set
    // other than UTF-8 holds, or a backslash where it is not known how the session reads one.
    QByteArray QuotedLiteral(QStringView text, std::optional<bool> BackslashEscapes) const;

    // Bytes of this character set as UTF-8 in Out; false (Out untouched) when Bytes can be
    // used as they are.
    bool ToUtf8(QByteArrayView bytes, QByteArray &out) const;
    // UTF-8 text (with kept bytes) in this character set.
    QByteArray FromUtf8(QByteArrayView utf8) const;

private:
    TDbCharset(QByteArray name, QByteArray codec, bool convertible = true)
        : m_name(std::move(name)), m_codec(std::move(codec)), m_convertible(convertible)
    {}

    static TDbCharset fromName(const char *server, const TName *known, QByteArrayView name,
                               bool passThrough);
    // Bytes of the character at At, as far as Bytes hold it.
    qsizetype characterLength(QByteArrayView bytes, qsizetype at) const;

    QByteArray m_name = QByteArrayLiteral("UTF8");
    QByteArray m_codec; // the converter's name; empty for UTF-8 and pass-through
    bool m_convertible = true;
    TWidth m_width = TWidth::Single;
    // MariaDB's own byte ranges of the set, where it has any: its parser takes a second byte
    // only from them (big5, euckr and gb2312 take fewer lead or second bytes than the width).
    TMysqlCharacters m_mysql{QByteArrayView()};
    // Where the server converts differently from the converter; nullptr: nowhere.
    const TDbCharsetCorrections *m_corrections = nullptr;
};
