/*
 * Gives an empty login list a ready-made SQLite database and a login that points to it. The
 * start-up step checks the environment variable, then the list, then makes the file and stores the
 * login last. Failures come back as false with an error text, which start-up writes to the log;
 * false without a text means there was nothing to do.
 */
#include "SampleLogin.h"
#include "platform/ProgramLog.h"

#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbConnectionProperties.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SampleLogin {

namespace {

// Run in this order: orders refers to customers, so that table and its rows come first. Each
// customer_id in the orders rows must exist among the customer ids 1 to 5.
const char *const kStatements[] = {
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, "
    "joined DATE)",
    "INSERT INTO customers (id, name, city, joined) VALUES "
    "(1, 'Ada Lindqvist', 'Uppsala', '2023-02-14'), "
    "(2, 'Bram Okafor', 'Rotterdam', '2023-06-01'), "
    "(3, 'Chiara Bellini', 'Bologna', '2024-01-09'), "
    "(4, 'Dmitri Sokol', 'Tartu', '2024-03-22'), "
    "(5, 'Elif Demir', 'Izmir', '2024-11-30')",
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, "
    "customer_id INTEGER NOT NULL REFERENCES customers (id), "
    "ordered DATE NOT NULL, item TEXT NOT NULL, quantity INTEGER NOT NULL, "
    "price NUMERIC(10, 2) NOT NULL)",
    "INSERT INTO orders (id, customer_id, ordered, item, quantity, price) VALUES "
    "(1, 1, '2024-04-02', 'Notebook', 3, 4.50), "
    "(2, 1, '2024-05-17', 'Fountain pen', 1, 38.00), "
    "(3, 2, '2024-05-18', 'Desk lamp', 1, 54.90), "
    "(4, 3, '2024-06-03', 'Notebook', 10, 4.50), "
    "(5, 3, '2024-08-21', 'Ink, blue', 4, 7.25), "
    "(6, 4, '2024-09-09', 'Paper, A4', 5, 6.80), "
    "(7, 5, '2024-12-01', 'Fountain pen', 2, 38.00), "
    "(8, 5, '2025-01-15', 'Desk lamp', 1, 54.90)",
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString KeyName()
{
    return QStringLiteral("SQLite sample");
}

QString DefaultDatabaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tavrimoor/sample.sqlite");
}

QString ConnectText(const QString &databaseFile)
{
    return QStringLiteral("DRIVER=SQLite3;Database=") + databaseFile;
}

bool CreateDatabase(const QString &databaseFile, QString *error)
{
    // An existing file is taken as it is, without a look at its tables, so a user's changes to the
    // sample survive.
    if (QFileInfo::exists(databaseFile))
        return true;
    const QFileInfo info(databaseFile);
    if (!QDir().mkpath(info.absolutePath())) {
        setError(error, QStringLiteral("Cannot create the folder %1.").arg(info.absolutePath()));
        return false;
    }
    // Made under a temporary name and renamed, so a failure leaves no half-made sample.
    const QString partial =
        databaseFile + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    // A file left by an earlier process with the same id would already hold the tables, and CREATE
    // TABLE would fail.
    QFile::remove(partial);
    try {
        TDbConnection connection;
        TDbConnectionProperties props;
        props.Protocol = QStringLiteral("odbc_w");
        props.Database = ConnectText(partial);
        connection.SetProperties(props);
        connection.Connect();
        // One transaction covers all the statements, so the tables and their rows are committed
        // together.
        connection.StartTransaction();
        for (const char *statement : kStatements)
            connection.ExecuteDirect(QString::fromUtf8(statement));
        connection.Commit();
        // The connection lets go of the file before it is renamed below.
        connection.Disconnect();
    } catch (const std::exception &e) {
        // The connection is local to the try block and is already destroyed here, so the partial
        // file is no longer in use by it.
        QFile::remove(partial);
        setError(error, QStringLiteral("The sample database %1 could not be made: %2")
                            .arg(databaseFile, QString::fromUtf8(e.what())));
        return false;
    }
    // QFile::rename does not overwrite. If processes 100 and 200 both make the sample, each fills
    // its own .part file, the first rename wins, and the other process removes its part and still
    // reports success.
    if (!QFile::rename(partial, databaseFile)) {
        QFile::remove(partial);
        // Another copy may have made it meanwhile.
        if (QFileInfo::exists(databaseFile))
            return true;
        setError(error, QStringLiteral("Cannot create %1.").arg(databaseFile));
        return false;
    }
    return true;
}

bool AddWhenNoLogins(TLoginListManager &list, const QString &databaseFile, QString *error)
{
    // Leaves *error alone: having logins already is no failure.
    if (list.Count() > 0)
        return false;
    // The database comes before the login, so no login is stored for a file that could not be
    // made.
    if (!CreateDatabase(databaseFile, error))
        return false;
    auto item = std::make_unique<TLoginItem>();
    item->SetKeyName(KeyName());
    item->Protocol = QStringLiteral("ODBC");
    item->Database = ConnectText(databaseFile);
    item->Comment =
        QStringLiteral("Sample database made by Tavrimoor: tables customers and orders");
    // The list takes the record whether or not it could be stored (it then says so).
    if (!list.Add(item.release())) {
        setError(error, QStringLiteral("The sample login could not be stored."));
        return false;
    }
    return true;
}

void AddAtStartupWhenAsked()
{
    // Only the exact value "1" counts; unset or "true" does nothing.
    if (qEnvironmentVariable("TAVRIMOOR_SAMPLE_LOGIN") != QLatin1String("1"))
        return;
    QString error;
    try {
        // An empty error after false means logins already existed, so nothing is logged.
        if (!AddWhenNoLogins(ConnManager().LoginListManager(), DefaultDatabaseFile(), &error) &&
            !error.isEmpty())
            qCWarning(lcProgram, "%s", qUtf8Printable(error));
    } catch (const std::exception &e) {
        qCWarning(lcProgram, "The sample login could not be added: %s", e.what());
    }
}

} // namespace SampleLogin
