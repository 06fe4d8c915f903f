#pragma once

#include "platform/registry/Registry.h"

#include <QChar>
#include <QString>
#include <QStringList>

// A list of NAME=VALUE items handled as strict comma text, with a merging load: saved-login
// records and driver settings are such lists. An item's name is the text before its first
// separator; an item without one has no name and is never found by name. Names compare
// without regard to letter case.
class TKorvaneNVPList
{
public:
    TKorvaneNVPList() = default;

    void Clear() { FNVPList.clear(); }
    QString GetValue(const QString &Name, const QString &Default = QString()) const;
    // Ignored for an empty or blank name; replaces the first item of that name or appends one.
    // Returns an empty text.
    QString SetValue(const QString &Name, const QString &Value);
    bool NameExists(const QString &Name) const;
    QString GetCommaList() const;
    // With ClearList the list becomes the items as they are; without it each named item is
    // merged through SetValue (existing names in place, new ones at the end, nameless dropped).
    void LoadFromCommaList(const QString &CommaString, bool ClearList);
    // Empties the list, then reads the string value RegKey of RegPath (not created); true when
    // it held a non-empty list.
    bool LoadFromRegistry(const QString &RegKey, const QString &RegPath, TRegRoot RegRoot);
    // Writes the list as the string value RegKey of RegPath (created when missing); true when
    // the key opened.
    bool SaveToRegistry(const QString &RegKey, const QString &RegPath, TRegRoot RegRoot) const;

    QChar NameValueSeparater() const { return FNameValueSeparater; }
    void SetNameValueSeparater(QChar separator) { FNameValueSeparater = separator; }

    const QStringList &Items() const { return FNVPList; }

private:
    qsizetype indexOfName(const QString &Name) const;

    QStringList FNVPList;
    QChar FNameValueSeparater = QLatin1Char('=');
};
