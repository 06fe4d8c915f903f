/*
 * Wraps a connection as a metadata source; it keeps the bare pointer, so the connection must
 * outlive it, and null throws only when called.
 */
#include "MetadataSource.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"

TMetadataSource MetadataSourceOf(TDbConnection *connection)
{
    return [connection](TDbMetadataKind kind, const TDbMetadataArgs &args) {
        if (!connection)
            throw EDbUsageError(QStringLiteral("No database connection."));
        return connection->Metadata(kind, args);
    };
}
