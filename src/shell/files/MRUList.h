#pragma once

#include <QString>
#include <QStringList>

// A recent-files list kept in one registry string value under HKEY_CURRENT_USER: the names as
// strict comma text (only commas separate; a name holding a comma or a double quote is
// quoted), newest first. Every read and write holds the registry lock "KorvaneMRURegWrite";
// when it is not obtained the stored list stays as it was.
class TMRUList
{
public:
    TMRUList(QString RegKey, QString RegItem);

    const QString &RegKey() const { return FRegKey; }
    const QString &RegItem() const { return FRegItem; }

    // The stored names; a missing key or value, or a lock not obtained, gives none.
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
    QString FRegKey;
    QString FRegItem;
};
