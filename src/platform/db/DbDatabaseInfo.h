#pragma once

#include <QString>

// What a connected database says about itself (identifier rules, versions).
struct TDbDatabaseInfo
{
    QString ProductName;
    QString ProductVersion;
    QString DriverName;
    QString DriverVersion;
    bool SupportsMixedCaseIdentifiers = false; // case sensitive unquoted identifiers
    bool StoresUpperCaseIdentifiers = false;
    bool StoresLowerCaseIdentifiers = false;
    bool StoresMixedCaseIdentifiers = false;
    bool SupportsMixedCaseQuotedIdentifiers = true;
    QString IdentifierQuoteString = QStringLiteral("\"");
    bool SupportsTransactions = true;
    bool SupportsStoredProcedures = true;
    bool SupportsCatalogs = false;
    bool SupportsSchemas = true;
};
