#pragma once

#include <QString>

// The lists the completion pop-up can show, in menu order.
enum TPopupListType
{
    pltCatalogs,
    pltSchemas,
    pltTables,
    pltColumns,
    pltStoredProcedures,
    pltKeywords
};

QString PopupListTypeCaption(TPopupListType Type);
