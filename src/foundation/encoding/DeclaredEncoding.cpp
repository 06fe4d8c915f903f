#include "DeclaredEncoding.h"

#include <QRegularExpression>
#include <QString>

namespace {

// The character set's name as the head declares it, lower case; empty when it declares none.
QString declaredName(QByteArrayView bytes)
{
    // Latin-1 gives each byte one character, so positions and ASCII words stay as they are.
    const QString head = QString::fromLatin1(bytes.first(qMin(bytes.size(), DeclaredEncodingHeadChars)));
    static const QRegularExpression declaration(
        QStringLiteral("^[ \\t]*(?:/\\*!\\d*[ \\t]*)?SET[ \\t]+(?:NAMES|client_encoding[ \\t]*"
                       "(?:=|TO))[ \\t]*['\"]?([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return declaration.match(head).captured(1).toLower();
}

} // namespace

bool DeclaresCharacterSet(QByteArrayView bytes)
{
    return !declaredName(bytes).isEmpty();
}

TEncoding DeclaredEncoding(QByteArrayView bytes)
{
    const QString name = declaredName(bytes);
    if (name.isEmpty())
        return {};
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
    return {};
}
