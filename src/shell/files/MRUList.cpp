#include "MRUList.h"

#include "foundation/CommaText.h"
#include "foundation/settings/RegistryLock.h"

#include <utility>

TMRUList::TMRUList(QString RegKey, QString RegItem)
    : FRegKey(std::move(RegKey)), FRegItem(std::move(RegItem))
{}

QStringList TMRUList::Parse(const QString &Text)
{
    QStringList names = SplitStrictCommaText(Text);
    // An empty entry (",," or a comma at the end) names no file.
    names.removeAll(QString());
    return names;
}

QString TMRUList::Format(const QStringList &Names)
{
    return StrictCommaText(Names);
}

QStringList TMRUList::Added(QStringList Names, const QString &Name, int MaxItems)
{
    Names.removeIf([&](const QString &n) { return n.compare(Name, Qt::CaseInsensitive) == 0; });
    Names.prepend(Name);
    if (MaxItems > 0)
        while (Names.size() > MaxItems)
            Names.removeLast();
    return Names;
}

QStringList TMRUList::Removed(QStringList Names, const QString &Name)
{
    for (qsizetype i = 0; i < Names.size(); ++i)
        if (Names[i].compare(Name, Qt::CaseInsensitive) == 0) {
            Names.removeAt(i);
            break;
        }
    return Names;
}

QStringList TMRUList::Read() const
{
    QStringList names;
    RunLockedRegUpdate([&] { names = Parse(ReadLockedRegString(FRegKey, FRegItem)); });
    return names;
}

void TMRUList::Add(const QString &Name, int MaxItems) const
{
    RunLockedRegUpdate([&] {
        const QStringList names = Parse(ReadLockedRegString(FRegKey, FRegItem));
        WriteLockedRegString(FRegKey, FRegItem, Format(Added(names, Name, MaxItems)));
    });
}

void TMRUList::Remove(const QString &Name) const
{
    RunLockedRegUpdate([&] {
        const QStringList names = Parse(ReadLockedRegString(FRegKey, FRegItem));
        WriteLockedRegString(FRegKey, FRegItem, Format(Removed(names, Name)));
    });
}

void TMRUList::Clear() const
{
    RunLockedRegUpdate([&] { WriteLockedRegString(FRegKey, FRegItem, QString()); });
}
