#include "foundation/dialogs/FileDialogRoutines.h"

#include "platform/Exception.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QRegularExpression>

QList<QPair<QString, QString>> ParseFileTypeList(const QString &fileTypeList)
{
    QList<QPair<QString, QString>> filters;
    if (fileTypeList.isEmpty())
        return filters;
    const QStringList parts = fileTypeList.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append({parts[i], parts[i + 1]});
    return filters;
}

namespace {

// The patterns of a list as a set to compare: "*.*" is every file, as "*" is.
QStringList NameFilterPatternKeys(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList keys;
    for (const QString &p : list.split(separators, Qt::SkipEmptyParts))
        keys << (p == QLatin1String("*.*") ? QStringLiteral("*") : p.toLower());
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

} // namespace

QString NameFilterOf(const QString &displayName, const QString &mask)
{
    QStringList patterns;
    for (QString m : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        m = m.trimmed();
        patterns << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    const QString list = patterns.join(QLatin1Char(' '));
    // A name that shows its patterns already ("SQL Files (*.sql)") loses that copy: the dialog
    // shows the text as given and filters by its last bracketed list, which comes next.
    QString name = displayName.trimmed();
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && name.endsWith(QLatin1Char(')')) &&
        NameFilterPatternKeys(name.mid(open + 1, name.size() - open - 2)) ==
            NameFilterPatternKeys(list))
        name = name.left(open).trimmed();
    return name + QLatin1String(" (") + list + QLatin1Char(')');
}

QString SuffixForNameFilter(const QString &nameFilter, const QString &defaultExtension)
{
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    const QString list = open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1)
                                                   : nameFilter;
    const QString first = list.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!first.startsWith(QLatin1String("*.")))
        return defaultExtension;
    const QString extension = first.mid(2);
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) ||
        extension.contains(QLatin1Char('?')) || extension.contains(QLatin1Char('[')))
        return defaultExtension;
    return extension;
}

int FileTypeIndexForFile(const QString &fileTypeList, const QString &fileName)
{
    if (fileName.contains(QChar(0)))
        throw EInOutError(QStringLiteral("Illegal characters in path."));
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    qsizetype pos =
        extension.isEmpty() ? -1 : fileTypeList.indexOf(extension, 0, Qt::CaseInsensitive);
    if (pos < 0)
        pos = fileTypeList.indexOf(QLatin1String(".*"));
    if (pos < 0)
        return 1;
    // The bars before the match, counted over the first p characters (p 1-based), tell which
    // pair the mask belongs to.
    return int(fileTypeList.left(pos + 1).count(QLatin1Char('|')) / 2 + 1);
}

// Like the system's own file dialogs, the folder is remembered per dialog id in the user's
// settings, so it survives a restart.
static const QString foldersKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\FileDialogs");

QString RememberedFolder(const QString &clientGuid)
{
    if (clientGuid.isEmpty())
        return {};
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(foldersKey) || !registry.ValueExists(clientGuid))
            return {};
        const QString folder = registry.ReadString(clientGuid);
        return QFileInfo(folder).isDir() ? folder : QString();
    } catch (const ERegistryException &) {
        return {}; // a value of another type: as if none was remembered
    }
}

void RememberFolder(const QString &clientGuid, const QString &folder)
{
    if (clientGuid.isEmpty())
        return;
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (registry.OpenKey(foldersKey, true))
            registry.WriteString(clientGuid, folder);
    } catch (const ERegistryException &) {
        // Only a convenience: the choice itself has been made, nothing is lost.
    }
}
