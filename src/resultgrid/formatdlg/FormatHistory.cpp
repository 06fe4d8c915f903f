/*
 * Converts two format lists to one stored text and back. Add keeps separators out of the entries,
 * which lets Parse split what Value joined.
 */
#include "resultgrid/formatdlg/FormatHistory.h"

#include "resultgrid/findgrid/FindTextHistory.h"

namespace {

const QChar kPartSeparator(30);
const QChar kItemSeparator(31);

QStringList Items(const QString &part)
{
    return part.split(kItemSeparator, Qt::SkipEmptyParts);
}

} // namespace

bool TFormatHistory::Parse(const QString &Value)
{
    // Cleared first, so a failed parse leaves no earlier entries behind.
    Dates.clear();
    Times.clear();
    const QStringList parts = Value.split(kPartSeparator);
    if (parts.size() != 2)
        return false;
    Dates = Items(parts[0]);
    Times = Items(parts[1]);
    return true;
}

QString TFormatHistory::Value() const
{
    // Without this case an empty history would be stored as a lone part separator.
    if (Dates.isEmpty() && Times.isEmpty())
        return QString();
    return Dates.join(kItemSeparator) + kPartSeparator + Times.join(kItemSeparator);
}

void TFormatHistory::Add(QStringList &List, const QString &Format)
{
    const QString text = Format.trimmed();
    if (text.isEmpty() || text.contains(kPartSeparator) || text.contains(kItemSeparator))
        return;
    TFindTextHistory::AddTo(List, text, MaxEntries);
}
