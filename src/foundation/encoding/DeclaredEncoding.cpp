/*
 * Maps a script's own character set statement to the encoding its file is read in. Bytes go
 * through CharacterSetChangesOfBytes to a set name, which EncodingOfDeclaredSet turns into UTF-8
 * without mark, ANSI or none.
 */
#include "DeclaredEncoding.h"

#include "CharacterSetChanges.h"

#include "platform/db/DbCharset.h"

#include <QString>
#include <QStringList>

QString ScriptTextAsBytes(const QString &text, const TEncoding &readAs)
{
    // Undoes the Windows-1252 decoding: "€" (U+20AC) goes back to byte 0x80 and comes out as
    // U+0080. Only Kind::Ansi is converted; none passes through unchanged.
    return readAs.kind() == TEncoding::Kind::Ansi ? QString::fromLatin1(readAs.GetBytes(text))
                                                   : text;
}

QString DeclaredCharacterSetName(QByteArrayView bytes)
{
    // Latin-1 gives each byte one character: ASCII words stay, other bytes stay non-ASCII.
    return CharacterSetChangesOfBytes(bytes).Name;
}

bool DeclaresCharacterSet(const QString &text, const TEncoding &readAs)
{
    return !CharacterSetChangesOf(ScriptTextAsBytes(text, readAs)).Name.isEmpty();
}

TEncoding DeclaredEncoding(QByteArrayView bytes)
{
    return EncodingOfDeclaredSet(DeclaredCharacterSetName(bytes));
}

TEncoding EncodingOfDeclaredSet(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Names are compared case-sensitively, so they must arrive in lower case.
    static const QStringList utf8 = {QStringLiteral("utf8"),      QStringLiteral("utf8mb3"),
                                     QStringLiteral("utf8mb4"),   QStringLiteral("utf-8"),
                                     QStringLiteral("unicode"),   QStringLiteral("sql_ascii"),
                                     QStringLiteral("binary"),    QStringLiteral("ascii")};
    static const QStringList ansi = {QStringLiteral("latin1"), QStringLiteral("win1252"),
                                     QStringLiteral("cp1252"), QStringLiteral("windows-1252"),
                                     QStringLiteral("iso-8859-1"), QStringLiteral("iso_8859_1")};
    if (utf8.contains(name))
        return TEncoding::UTF8WithoutBOM();
    if (ansi.contains(name))
        return TEncoding::ANSI();
    const QByteArray set = name.toLatin1();
    // One server's table knowing the set is enough. ANSI keeps one character per byte, so SJIS
    // 0x83 0x5C stays two characters.
    if (TDbCharset::FromMysql(set).HasAsciiTrailBytes() ||
        TDbCharset::FromPostgres(set).HasAsciiTrailBytes())
        return TEncoding::ANSI();
    // An unmatched name gives the same none as an empty one; DeclaresCharacterSet tells them
    // apart.
    return {};
}
