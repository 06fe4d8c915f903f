/*
 * Text functions without state that tidy or check what the options edits hold; input they cannot
 * use gives a fallback value, not an error. The two format functions track quotes the same way, so
 * quoted letters and punctuation count as literal text.
 */
#include "OptionTexts.h"

#include "foundation/strings/CsvRoutines.h"

#include <QStringList>

namespace OptionTexts {

QString NormaliseFavouritesFilters(const QString &Text)
{
    QString s = Text.toUpper();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('*'));
    s.remove(QLatin1Char('?'));
    // By now "*.sql; *.txt" has become ".SQL;.TXT"; the comma lets the CSV reader split it.
    s.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList items;
    try {
        CSVLineToStrings(s, items);
    } catch (...) {
        return QString();
    }
    QStringList out;
    for (QString item : items) {
        item = item.trimmed();
        // What follows the last dot stays: "TAR.GZ" gives "GZ", while "*.*" has shrunk to "." and
        // is dropped as empty.
        const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            item = item.mid(dot + 1);
        if (!item.isEmpty())
            out << item;
    }
    return out.join(QLatin1Char(','));
}

QString FileFilterText(const QString &MemoText)
{
    QString s = MemoText.trimmed();
    // The two-character break goes first; otherwise "\r\n" would turn into "||".
    s.replace(QLatin1String("\r\n"), QLatin1String("|"));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    s.replace(QLatin1Char('\r'), QLatin1Char('|'));
    return s;
}

QString FileExtensionText(const QString &Text)
{
    QString s = Text;
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char('.'));
    return s.toUpper();
}

QString WholeNumberOr(const QString &Text, const QString &Fallback)
{
    bool ok = false;
    // "12.5" and numbers beyond the int range fail; negative numbers pass.
    Text.trimmed().toInt(&ok);
    return ok ? Text.trimmed() : Fallback;
}

bool IsValidDateTimeFormat(const QString &Format, bool IsDate)
{
    if (Format.trimmed().isEmpty())
        return true;
    QChar quote;
    bool hasSpecifier = false;
    const QString kinds = IsDate ? QStringLiteral("dmy") : QStringLiteral("hns");
    for (const QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (kinds.contains(c.toLower()))
            hasSpecifier = true;
    }
    // "'day'" fails, since its letters are quoted; "yyyy 'd" fails on the open quote.
    return quote.isNull() && hasSpecifier;
}

QChar FirstFormatSeparator(const QString &Format)
{
    QChar quote;
    for (const QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c.isPunct())
            return c;
    }
    return QChar();
}

TTabShape TabShapeFromStyle(const QString &Style)
{
    if (Style == QLatin1String("Notched Right Side"))
        return TTabShape::CutCorner;
    if (Style == QLatin1String("Slanted sides"))
        return TTabShape::DoubleSlant;
    return TTabShape::RoundCorners;
}

} // namespace OptionTexts
