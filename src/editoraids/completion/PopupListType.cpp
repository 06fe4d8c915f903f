/*
 * Gives each completion list type its caption for display; a value outside the enum passes the
 * switch and yields an empty string.
 */
#include "PopupListType.h"

QString PopupListTypeCaption(TPopupListType Type)
{
    switch (Type) {
    case pltCatalogs:
        return QStringLiteral("Catalogs");
    case pltSchemas:
        return QStringLiteral("Schemas");
    case pltTables:
        return QStringLiteral("Tables");
    case pltColumns:
        return QStringLiteral("Columns");
    case pltStoredProcedures:
        return QStringLiteral("Stored Procedures");
    case pltKeywords:
        return QStringLiteral("Keywords");
    }
    return QString();
}
