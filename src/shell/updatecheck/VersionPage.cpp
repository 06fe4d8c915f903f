/*
 * Parses text from the version page without any network access. Value finds the raw text for a
 * name, and Compare and IsWebAddress judge such texts, reporting unusable input through their
 * result.
 */
#include "VersionPage.h"

#include <QUrl>

namespace VersionPage {

QString Value(const QStringList &Lines, const QString &Name)
{
    for (const QString &line : Lines) {
        const qsizetype at = line.indexOf(Name);
        if (at < 0)
            continue;
        // Skips the name and one character. For a line fversion = "5.2" this leaves = "5.2", and
        // the search for the quote passes over the equals sign.
        QString rest = line.mid(at + Name.size() + 1);
        const qsizetype quote = rest.indexOf(QLatin1Char('"'));
        if (quote < 0)
            return rest;
        QString value;
        for (qsizetype i = quote + 1; i < rest.size(); ++i) {
            if (rest[i] != QLatin1Char('"')) {
                value += rest[i];
                continue;
            }
            // Two quotes in a row stand for one and both are consumed: "a""b" reads as a"b.
            if (i + 1 < rest.size() && rest[i + 1] == QLatin1Char('"')) {
                value += QLatin1Char('"');
                ++i;
                continue;
            }
            return value; // the closing quote ends the value
        }
        return rest.mid(quote); // never closed: the text as it stands
    }
    return QString();
}

namespace {
// One bad part rejects the whole version. An empty text or "5..2" fails too, because an empty part
// is not a number.
std::optional<QList<qulonglong>> Parts(const QString &Version)
{
    QList<qulonglong> parts;
    for (const QString &p : Version.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        const qulonglong n = p.trimmed().toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts << n;
    }
    return parts;
}
} // namespace

std::optional<int> Compare(const QString &Page, const QString &Program)
{
    const auto a = Parts(Page);
    const auto b = Parts(Program);
    if (!a || !b)
        return std::nullopt;
    // The shorter version is padded with zeros, so 5.2 equals 5.2.0. Parts compare as numbers, so
    // 5.10 is newer than 5.9.
    const qsizetype n = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = a->value(i, 0), y = b->value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsWebAddress(const QString &Url)
{
    const QUrl url(Url.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace VersionPage
