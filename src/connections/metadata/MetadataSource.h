#pragma once

#include "platform/db/DbMetadataKind.h"

#include <functional>
#include <memory>

class TDbConnection;
class TDbDataSet;

// Where the metadata objects read their result sets from: a connection's metadata calls, or
// anything that answers them the same way.
using TMetadataSource =
    std::function<std::unique_ptr<TDbDataSet>(TDbMetadataKind kind, const TDbMetadataArgs &args)>;

// The metadata calls of a connection (which binds the names it is given as parameters).
TMetadataSource MetadataSourceOf(TDbConnection *connection);
