/*
 * Turns the values of a list column into filter menu entries and applies a chosen entry to the
 * list. Each entry carries its own value and prefix flag, so ApplyLoginFilter does not have to
 * read a caption back.
 */
#include "LoginFilter.h"

#include "connections/logins/LoginListManager.h"

#include <QStringList>

QList<TLoginFilterEntry> LoginFilterEntries(const TLoginListManager &AList, TViewItem AColumn,
                                            bool HasSelection)
{
    QList<TLoginFilterEntry> entries;
    if (HasSelection)
        entries.append(
            {TLoginFilterEntry::SelectedRow, QStringLiteral("-Selected-"), QString(), false});
    QStringList values;
    AList.FillLoginStringList(AColumn, values);
    for (const QString &value : std::as_const(values)) {
        TLoginFilterEntry e;
        e.Value = value;
        if (value.isEmpty()) {
            e.Caption = QStringLiteral("-Empty-");
        } else if (value.size() > kFilterCaptionLength) {
            e.Value = value.left(kFilterCaptionLength);
            e.Caption = e.Value + QStringLiteral("...");
            e.Prefix = true;
        } else {
            e.Caption = value;
        }
        entries.append(e);
    }
    return entries;
}

QString ApplyLoginFilter(TLoginListManager &AList, TViewItem AColumn,
                         const TLoginFilterEntry &AEntry, const TLoginItem *ASelected)
{
    QString value = AEntry.Value;
    bool prefix = AEntry.Prefix;
    if (AEntry.kind == TLoginFilterEntry::SelectedRow) {
        if (!ASelected)
            return QString();
        // The value is read when the filter is applied and compared in full, however long it is.
        value = ASelected->GetViewItemValue(AColumn).trimmed();
        prefix = false;
    }
    AList.SetFilter(AColumn, value, prefix);
    const QString shown = value.isEmpty() ? QStringLiteral("-Empty-")
                                          : (prefix ? value + QStringLiteral("...") : value);
    // Passing both texts to one arg() call keeps a "%1" inside a value from being replaced.
    return QStringLiteral("Login List (Filtered by %1 = %2)")
        .arg(GetViewItemCaption(AColumn), shown);
}
