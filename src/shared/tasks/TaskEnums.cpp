/*
 * Converts metadata kinds to ordinals and display names, and checks ordinals.
 */
#include "TaskEnums.h"

int GetMetaTypeOrdinal(TKvMetaType Value)
{
    return static_cast<int>(Value);
}

QString GetMetaTypeDisplayName(TKvMetaType Value)
{
    static const char *const names[] = {
        "None",          "Database Details",  "Catalogs",
        "Schemas",       "TableTypes",        "Tables",
        "Table Details", "Stored Procedures", "Stored Procedure Details"};
    // zolColumns is 9, past the nine names and refused by IsValidMetaType, so it is answered
    // before the lookup.
    if (Value == zolColumns)
        return QStringLiteral("Columns");
    const int ordinal = GetMetaTypeOrdinal(Value);
    return IsValidMetaType(ordinal) ? QString::fromLatin1(names[ordinal]) : QString();
}

bool IsValidMetaType(int Value)
{
    return Value >= zolNone && Value <= zolSProcInfo;
}
