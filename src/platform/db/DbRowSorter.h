#pragma once

#include "DbError.h"
#include "DbRowStore.h"
#include "DbTypes.h"

#include <functional>
#include <vector>

// A sort was stopped by the user before it ended.
TAVRIMOOR_EXCEPTION(EDbSortStopped, EDbError);

// One column of a sort order.
struct TDbSortColumn
{
    int Column = 0;
    TFieldType Type = ftUnknown;
    bool Desc = false;
    // The store's column of SQLite's storage classes (one letter per field a row), -1 when
    // there is none: a text column whose values have several classes sorts as SQLite compares
    // them.
    int ClassColumn = -1;
};

// Orders the rows of a row store. Each key column's values are turned once into keys that
// compare without going back to the rows: a 64-bit order-preserving prefix per row (the whole
// value for numbers, dates and times; leading digits of an exact decimal; case-folded bytes of
// a text after the prefix every value shares), and only rows whose prefixes tie are compared
// in full, on pointers taken once.
//
// Order: nulls before values (after them descending); floats by value with -0 equal to 0 and
// NaN one value after every number; exact decimals by value, digit by digit (NaN after
// Infinity); texts case-insensitively (Qt's folding), then case-sensitively; bytes by byte
// value, a prefix first; an SQLite column of several storage classes numbers first (integers
// and reals by value, exactly), then texts, then blobs. Rows equal on every key keep their
// order.
class TDbRowSorter
{
public:
    // Row numbers of the store's current order, sorted. Stopped, when given, is asked now and
    // then (it may be called from the sorting thread): once it says so, EDbSortStopped.
    static std::vector<int> Sort(const TDbRowStore &store, const std::vector<TDbSortColumn> &keys,
                                 const std::function<bool()> &Stopped = {});
};
