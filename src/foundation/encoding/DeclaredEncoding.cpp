#include "DeclaredEncoding.h"

#include <QRegularExpression>
#include <QString>

namespace {

// The head with the text of its comments and quoted literals blanked (line breaks kept): only
// a statement declares a character set. A versioned comment ("/*!40101 SET NAMES ...*/") is
// a statement to the server that runs it.
QString statementsOnly(QString head)
{
    const qsizetype n = head.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (head[k] != u'\n' && head[k] != u'\r')
                head[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = head[i];
        const QChar next = i + 1 < n ? head[i + 1] : QChar();
        qsizetype end = -1;
        if (c == u'-' && next == u'-') {
            end = head.indexOf(u'\n', i);
        } else if (c == u'/' && next == u'*' && !(i + 2 < n && head[i + 2] == u'!')) {
            end = head.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? -1 : end + 2;
        } else if (c == u'\'' || c == u'"') {
            end = i + 1;
            while (end < n && head[end] != c)
                ++end;
            end = end < n ? end + 1 : -1;
        } else {
            ++i;
            continue;
        }
        end = end < 0 ? n : end;
        // A declaration starts a line: only a literal that spans lines can hold one
        // ("SET NAMES 'latin1'" keeps its name).
        if ((c != u'\'' && c != u'"') || QStringView(head).sliced(i, end - i).contains(u'\n'))
            blank(i, end);
        i = end;
    }
    return head;
}

// The character set's name as the head declares it, lower case; empty when it declares none.
QString declaredName(QByteArrayView bytes)
{
    // Latin-1 gives each byte one character, so positions and ASCII words stay as they are.
    const QString head = statementsOnly(
        QString::fromLatin1(bytes.first(qMin(bytes.size(), DeclaredEncodingHeadChars))));
    static const QRegularExpression declaration(
        QStringLiteral("^[ \\t]*(?:/\\*!\\d*[ \\t]*)?SET[ \\t]+(?:NAMES|client_encoding[ \\t]*"
                       "(?:=|TO))[ \\t]*['\"]?([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return declaration.match(head).captured(1).toLower();
}

} // namespace

QString DeclaredCharacterSetName(QByteArrayView bytes)
{
    return declaredName(bytes);
}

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
