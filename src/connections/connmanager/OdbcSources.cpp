/*
 * Loads the ODBC driver manager at run time, resolves the functions it needs, and makes an
 * environment handle to list data sources and then drivers. Failures up to that point throw
 * EOdbcPromptError. The handle is freed on every way out once it exists.
 */
#include "OdbcSources.h"

#include <QLibrary>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace {

// The length counts UTF-16 units, not bytes, and the text needs no terminator.
QString FromWide(const SQLWCHAR *text, SQLSMALLINT length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

} // namespace

TOdbcSources ListOdbcSources(const QString &Library)
{
    static_assert(sizeof(SQLWCHAR) == 2, "unixODBC with 16-bit wide characters expected");
    QLibrary lib(Library);
    if (!lib.load())
        throw EOdbcPromptError(QStringLiteral("Could not load the ODBC driver manager \"%1\": %2")
                                   .arg(Library, lib.errorString()));
    const auto alloc = reinterpret_cast<decltype(&::SQLAllocHandle)>(lib.resolve("SQLAllocHandle"));
    const auto freeHandle =
        reinterpret_cast<decltype(&::SQLFreeHandle)>(lib.resolve("SQLFreeHandle"));
    const auto setEnv = reinterpret_cast<decltype(&::SQLSetEnvAttr)>(lib.resolve("SQLSetEnvAttr"));
    const auto dataSources =
        reinterpret_cast<decltype(&::SQLDataSourcesW)>(lib.resolve("SQLDataSourcesW"));
    const auto drivers = reinterpret_cast<decltype(&::SQLDriversW)>(lib.resolve("SQLDriversW"));
    // Checked before a handle is made, so this throw leaves nothing to free.
    if (!alloc || !freeHandle || !setEnv || !dataSources || !drivers)
        throw EOdbcPromptError(
            QStringLiteral("The ODBC driver manager \"%1\" lacks a needed function.").arg(Library));

    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EOdbcPromptError(QStringLiteral("Couldn't allocate an Environment handle"));
    // Set up right after the allocation, so a throw from the version calls below still frees the
    // handle.
    struct FreeEnv
    {
        decltype(&::SQLFreeHandle) f;
        SQLHENV h;
        ~FreeEnv() { f(SQL_HANDLE_ENV, h); }
    } freeEnv{freeHandle, env};
#ifdef SQL_OV_ODBC3_80
    if (!SQL_SUCCEEDED(setEnv(env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3_80), 0)))
#endif
        if (!SQL_SUCCEEDED(setEnv(env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0)))
            throw EOdbcPromptError(QStringLiteral("Couln't set minimum ODBC-Version 3.0"));

    TOdbcSources out;
    SQLWCHAR name[512], description[1024];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // A failure ends the loop just as the end of the list does, and the names read so far are
    // kept.
    while (SQL_SUCCEEDED(
        dataSources(env, direction, name, 512, &nameLen, description, 1024, &descLen))) {
        // For a name cut to fit, the driver manager reports the full length. A 600-character name
        // gives 600, but the buffer holds 511 characters and the terminator.
        out.DataSources.append(FromWide(name, qMin<SQLSMALLINT>(nameLen, 511)));
        direction = SQL_FETCH_NEXT;
    }
    // Restarts the direction, which the first loop left at SQL_FETCH_NEXT.
    direction = SQL_FETCH_FIRST;
    while (
        SQL_SUCCEEDED(drivers(env, direction, name, 512, &nameLen, description, 1024, &descLen))) {
        out.Drivers.append(FromWide(name, qMin<SQLSMALLINT>(nameLen, 511)));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}
