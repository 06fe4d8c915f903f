#include "MRUList.h"

#include "foundation/CommaText.h"
#include "platform/registry/Registry.h"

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
    // The file is replaced whole by every writer: a read needs no lock.
    TRegistry reg(HKEY_CURRENT_USER);
    QString text;
    if (reg.OpenKeyReadOnly(FRegKey))
        reg.ReadText(FRegItem, text); // a value of another type is named among the warnings
    return Parse(text);
}

void TMRUList::update(const std::function<QStringList(const QStringList &)> &change) const
{
    // The change is applied to what the file holds as it is written, also when another
    // running copy changed the list meanwhile: every copy's entry is kept.
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(FRegKey, true))
        return;
    try {
        reg.UpdateString(FRegItem,
                         [change](const QString &stored) { return Format(change(Parse(stored))); });
    } catch (const ERegistryException &) {
        // Already among the registry warnings; the stored list stays as it was.
    }
}

void TMRUList::Add(const QString &Name, int MaxItems) const
{
    update([Name, MaxItems](const QStringList &names) { return Added(names, Name, MaxItems); });
}

void TMRUList::Remove(const QString &Name) const
{
    update([Name](const QStringList &names) { return Removed(names, Name); });
}

void TMRUList::Clear() const
{
    update([](const QStringList &) { return QStringList(); });
}
