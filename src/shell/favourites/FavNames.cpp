/*
 * Holds the text rules that the scan and the menu share, so that filters and file names are
 * brought to the same form before they are compared.
 */
#include "shell/favourites/FavNames.h"

#include "foundation/CommaText.h"

namespace FavNames {

QString FavDisplayName(const QString &name)
{
    if (name.isEmpty())
        return name;
    // One such character keeps the whole name as written, and that includes accented capitals,
    // whose codes lie above "Z".
    for (const QChar c : name)
        if (c.unicode() > 'Z' && c != QLatin1Char('_') && c != QLatin1Char('~'))
            return name;
    QString shown = name;
    for (QChar &c : shown)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    // A name starting with a digit gets no capital: "2024_PLAN.SQL" reads "2024_plan.sql".
    if (shown[0] >= QLatin1Char('a') && shown[0] <= QLatin1Char('z'))
        shown[0] = QChar(shown[0].unicode() - ('a' - 'A'));
    return shown;
}

QStringList FilterExtensions(const QString &filters)
{
    QStringList items = SplitStrictCommaText(filters);
    for (QString &item : items) {
        // Blanks after a comma are a typing habit, never part of an extension.
        item = item.trimmed().toUpper();
        qsizetype dots = 0;
        while (dots < item.size() && item[dots] == QLatin1Char('.'))
            ++dots;
        // " .txt" ends up as "TXT", and a lone "." as an empty item.
        item.remove(0, dots);
    }
    return items;
}

QString MatchExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // No filter item can equal ".", because FilterExtensions strips leading dots.
    if (dot == fileName.size() - 1)
        return QStringLiteral(".");
    return fileName.mid(dot + 1).toUpper();
}

QString JoinPath(const QString &folder, const QString &name)
{
    // Keeps the root folder from giving a double slash: "/" and "a" make "/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString MenuCaption(const QString &text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

} // namespace FavNames
