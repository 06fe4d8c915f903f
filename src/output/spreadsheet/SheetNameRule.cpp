/*
 * Refuses a name that a new sheet cannot take. The tests run in order and the first that fails
 * throws, so the message gives one reason even when several apply.
 */
#include "output/spreadsheet/SheetNameRule.h"

#include "output/export/BaseExport.h"

void CheckNewSheetName(const QString &Name, const QStringList &Taken)
{
    auto refuse = [&Name](const QString &why) {
        throw EExportError(QStringLiteral("Invalid sheet name \"%1\": %2").arg(Name, why));
    };
    if (Name.isEmpty())
        refuse(QStringLiteral("a sheet needs a name."));
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (Name.size() > 31)
        refuse(QStringLiteral("a sheet name has at most 31 characters."));
    for (const QChar c : Name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            refuse(QStringLiteral("a sheet name cannot hold any of [ ] : * ? / \\."));
    if (Name.startsWith(u'\'') || Name.endsWith(u'\''))
        refuse(QStringLiteral("a sheet name cannot start or end with an apostrophe."));
    if (Taken.contains(Name, Qt::CaseInsensitive))
        refuse(QStringLiteral("the workbook already has a sheet of that name."));
}
