#pragma once

#include "resultgrid/grid/ColumnTextReader.h"

#include <QString>

#include <memory>

class TDbDataSet;
class TDbField;

// The reader of one field of a browsed data set for the grid's whole-result copies: picks one
// formatter for the column from the field's type, its storage in the row store, the column's
// display format and null text, and reads the row store by record number without moving the
// data set. Numbers, plain texts, booleans and blob placeholders are written straight from the
// store; dates are formatted once per distinct day; everything else, and any value kept as
// the server's exact text where the display path would reinterpret it, goes through the
// field's display text. None (nullptr) for a column the grid's per-cell path must read.
// LocalFloatPoint: a float's point is the locale's, as the grid shows it; the spool writers
// keep ".".
std::unique_ptr<IColumnTextReader> MakeGridColumnReader(TDbDataSet &DataSet, TDbField &Field,
                                                        const QString &DisplayFormat,
                                                        const QString &NullText, bool FetchBlobs,
                                                        bool LocalFloatPoint = true);
