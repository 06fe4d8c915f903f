#pragma once

#include "DbColumnDesc.h"
#include "DbMetadataKind.h"

#include <QVector>

#include <memory>

class TDbDataSet;

// Small builders the backend sessions share for their catalog queries and metadata results.
namespace DbSessionSupport {

// An input parameter holding text.
TDbBoundValue Text(const QString &s);

// An in-memory data set of the given columns and rows, positioned on its first row.
std::unique_ptr<TDbDataSet> MakeSet(const QVector<TDbColumnDesc> &cols,
                                    const QVector<QVector<QVariant>> &rows);

// The columns of a metadata result (names and types as DbMetadataKind.h lists them).
QVector<TDbColumnDesc> MetadataColumns(TDbMetadataKind kind);

} // namespace DbSessionSupport
