/*
 * Stores each name and value as one joined text and cuts it at the separator on every lookup.
 * SetValue and the merging load keep or append items through indexOfName, while the clearing load
 * and the registry load take the split items unchecked.
 */
#include "KorvaneNVPList.h"

#include "foundation/CommaText.h"

namespace {

QString withRoot(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

} // namespace

qsizetype TKorvaneNVPList::indexOfName(const QString &Name) const
{
    for (qsizetype i = 0; i < FNVPList.size(); ++i) {
        const QString &item = FNVPList.at(i);
        // Searched anew each time, so a changed separator applies at once to items already in the
        // list.
        const qsizetype separator = item.indexOf(FNameValueSeparater);
        if (separator >= 0 &&
            QStringView(item).left(separator).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TKorvaneNVPList::GetValue(const QString &Name, const QString &Default) const
{
    const qsizetype i = indexOfName(Name);
    if (i < 0)
        return Default;
    const QString &item = FNVPList.at(i);
    // Everything after the first separator is the value: Path=a=b gives a=b. An item with nothing
    // after it gives an empty text, not Default.
    return item.mid(item.indexOf(FNameValueSeparater) + 1);
}

QString TKorvaneNVPList::SetValue(const QString &Name, const QString &Value)
{
    // Trimming serves this test only; the name is stored and compared with its blanks.
    if (Name.trimmed().isEmpty())
        return QString();
    const QString item = Name + FNameValueSeparater + Value;
    const qsizetype i = indexOfName(Name);
    if (i >= 0)
        FNVPList[i] = item;
    else
        FNVPList.append(item);
    return QString();
}

bool TKorvaneNVPList::NameExists(const QString &Name) const
{
    return indexOfName(Name) >= 0;
}

QString TKorvaneNVPList::GetCommaList() const
{
    return StrictCommaText(FNVPList);
}

void TKorvaneNVPList::LoadFromCommaList(const QString &CommaString, bool ClearList)
{
    const QStringList items = SplitStrictCommaText(CommaString);
    if (ClearList) {
        FNVPList = items;
        return;
    }
    // An item such as =x passes the separator check with an empty name and is then ignored by
    // SetValue.
    for (const QString &item : items) {
        const qsizetype separator = item.indexOf(FNameValueSeparater);
        if (separator < 0)
            continue;
        SetValue(item.left(separator), item.mid(separator + 1));
    }
}

bool TKorvaneNVPList::LoadFromRegistry(const QString &RegKey, const QString &RegPath,
                                       TRegRoot RegRoot)
{
    // Cleared before the key is opened, so a false result leaves an empty list.
    FNVPList.clear();
    TRegistry reg(RegRoot);
    if (!reg.OpenKeyReadOnly(withRoot(RegPath)))
        return false;
    QString text;
    reg.ReadText(RegKey, text);
    if (text.isEmpty())
        return false;
    FNVPList = SplitStrictCommaText(text);
    return true;
}

bool TKorvaneNVPList::SaveToRegistry(const QString &RegKey, const QString &RegPath,
                                     TRegRoot RegRoot) const
{
    TRegistry reg(RegRoot);
    if (!reg.OpenKey(withRoot(RegPath), true))
        return false;
    reg.WriteString(RegKey, GetCommaList());
    return true;
}
