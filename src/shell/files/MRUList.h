#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A recent-files list kept in one registry string value under HKEY_CURRENT_USER: the names as
// strict comma text (only commas separate; a name holding a comma or a double quote is
// quoted), newest first. A change is applied to what the settings file holds when it is
// written (under the file's lock), so that running copies never write over each other's
// entries.
class TMRUList
{
public:
    TMRUList(QString RegKey, QString RegItem);

    const QString &RegKey() const { return FRegKey; }
    const QString &RegItem() const { return FRegItem; }

    // The stored names; a missing key or value gives none.
    QStringList Read() const;
    // Name goes first, an entry equal to it in any letter case goes, the list is cut to
    // MaxItems (none cut when MaxItems < 1).
    void Add(const QString &Name, int MaxItems) const;
    // The first entry equal to Name in any letter case goes.
    void Remove(const QString &Name) const;
    void Clear() const;

    // The list operations on their own.
    static QStringList Parse(const QString &Text);
    static QString Format(const QStringList &Names);
    static QStringList Added(QStringList Names, const QString &Name, int MaxItems);
    static QStringList Removed(QStringList Names, const QString &Name);

private:
    void update(const std::function<QStringList(const QStringList &)> &change) const;

    QString FRegKey;
    QString FRegItem;
};
