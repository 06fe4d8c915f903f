/*
 * Composes the window title from plain input values; Build picks the workspace or tab form and
 * takes the connection text from ConnectionPart.
 */
#include "MainCaption.h"

#include <QFileInfo>

QString TMainCaption::ConnectionPart(const TMainCaptionInput &In)
{
    if (!In.Connected)
        return QStringLiteral("Disconnected");
    if (!In.KeyName.isEmpty()) {
        // Character-wise upper case: no locale, no change of length.
        const auto upper = [](QString s) {
            for (QChar &c : s)
                c = c.toUpper();
            return s;
        };
        // A key name that already mentions the protocol, in any case, stands alone: "Sales odbc"
        // with protocol "ODBC" is not prefixed again.
        if (!In.ProtocolName.isEmpty() && upper(In.KeyName).contains(upper(In.ProtocolName)))
            return In.KeyName;
        return In.ProtocolName + QLatin1Char(' ') + In.KeyName;
    }
    // Only the first ten characters of the database name are kept, which bounds a long name or
    // path.
    return In.User + QLatin1Char('@') + In.Database.left(10);
}

QString TMainCaption::Build(const TMainCaptionInput &In)
{
    QString caption;
    if (!In.WorkspaceFile.isEmpty()) {
        // completeBaseName drops only the last suffix, so "a.b.ext" shows as "a.b".
        caption = QStringLiteral("Workspace: [") + QFileInfo(In.WorkspaceFile).completeBaseName() +
                  QStringLiteral("] - ") + ConnectionPart(In) + QStringLiteral(" - ") + In.AppName;
    } else {
        caption = ConnectionPart(In) + QStringLiteral(" - ") + In.AppDisplayName;
        if (!In.TabFile.isEmpty())
            caption += QStringLiteral(" - [") + QFileInfo(In.TabFile).fileName() + QLatin1Char(']');
    }
    if (!In.AllowEditing)
        caption += QStringLiteral(" - ReadOnly");
    return caption;
}
