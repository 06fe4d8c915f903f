#include "foundation/dialogs/FileDialogRoutines.h"

#include "platform/Exception.h"

#include <QFileInfo>
#include <QHash>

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

QString NameFilterOf(const QString &displayName, const QString &mask)
{
    QStringList patterns;
    for (QString m : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        m = m.trimmed();
        patterns << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return displayName + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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

static QHash<QString, QString> &rememberedFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

QString RememberedFolder(const QString &clientGuid)
{
    if (clientGuid.isEmpty())
        return {};
    return rememberedFolders().value(clientGuid.toUpper());
}

void RememberFolder(const QString &clientGuid, const QString &folder)
{
    if (!clientGuid.isEmpty())
        rememberedFolders().insert(clientGuid.toUpper(), folder);
}
