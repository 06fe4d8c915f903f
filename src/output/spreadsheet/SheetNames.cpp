/*
 * Checks sheet names, finds unused ones and spells cell addresses. The functions share no state,
 * and FreeSheetName does not run its result through CheckSheetName.
 */
#include "output/spreadsheet/SheetNames.h"

#include "output/export/BaseExport.h"

#include <algorithm>

void CheckSheetName(const QString &Name)
{
    QString why;
    if (Name.isEmpty())
        why = QStringLiteral("a sheet needs a name");
    else if (Name.size() > 31)
        why = QStringLiteral("it is longer than 31 characters");
    else if (std::any_of(Name.cbegin(), Name.cend(),
                         [](QChar c) { return QStringView(u"[]:*?/\\").contains(c); }))
        why = QStringLiteral("it holds one of the characters [ ] : * ? / \\");
    else if (Name.startsWith(u'\'') || Name.endsWith(u'\''))
        why = QStringLiteral("it starts or ends with an apostrophe");
    if (!why.isEmpty())
        throw EExportError(
            QStringLiteral("The sheet name \"%1\" cannot be used: %2.").arg(Name, why));
}

QString FreeSheetName(const QStringList &Taken, const QString &Base)
{
    QString name = Base;
    // Numbering starts at 2 because the plain Base counts as the first.
    for (int n = 2; Taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1 (%2)").arg(Base).arg(n);
    return name;
}

QString CellName(int Row, int Col)
{
    QString letters;
    // Letters come out last first, in a base 26 without a zero, hence the "- 1". Column 28 gives
    // B, then 27 / 26 = 1 gives A: "AB".
    for (int c = Col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(Row);
}
