#pragma once

#include <QString>

class TLoginListManager;

// A newcomer's first login: on a machine with no saved logins, one saved login "SQLite
// sample" for a small SQLite database file (through its ODBC driver) that is made with it, so
// the first start can log in and run SQL at once. Existing logins are never touched.
namespace SampleLogin {

QString KeyName();
// "tavrimoor/sample.sqlite" under the XDG data folder.
QString DefaultDatabaseFile();
// The login's connect text for the file.
QString ConnectText(const QString &databaseFile);

// Makes the sample database (two small related tables with rows) unless the file exists. The
// file appears whole or not at all. False with *error set when it cannot be made (no SQLite
// ODBC driver, folder not writable).
bool CreateDatabase(const QString &databaseFile, QString *error = nullptr);

// When the list holds no login: makes the database and adds the login. True when added.
bool AddWhenNoLogins(TLoginListManager &list, const QString &databaseFile,
                     QString *error = nullptr);

// What the program does at start-up when the environment variable TAVRIMOOR_SAMPLE_LOGIN is 1
// (./run.sh sets it): AddWhenNoLogins on the saved-login list with the default file. A failure
// is written to the log only: the program is usable without the sample.
void AddAtStartupWhenAsked();

} // namespace SampleLogin
