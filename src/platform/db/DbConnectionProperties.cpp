/*
 * Looks up and changes driver properties held as "name=value" lines: both methods scan from the
 * top, trim the text before the first '=' and settle on the first line whose name matches,
 * ignoring case.
 */
#include "DbConnectionProperties.h"

QString TDbConnectionProperties::Property(const QString &name) const
{
    for (const QString &line : Properties) {
        // Only the first '=' splits, so "opt=a=b" has the value "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

void TDbConnectionProperties::SetProperty(const QString &name, const QString &value)
{
    for (QString &line : Properties) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    }
    Properties.append(name + QLatin1Char('=') + value);
}
