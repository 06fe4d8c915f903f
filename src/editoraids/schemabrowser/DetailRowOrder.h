#pragma once

#include <QString>

// The order of the schema browser's detail rows when a column header is clicked: column 0
// by number, any other column by text with only A-Z folded and empty texts last. A strict
// weak ordering (equal rows compare equal), always ascending.
class TDetailRowOrder
{
public:
    explicit TDetailRowOrder(int Column) : FColumn(Column) {}
    // a and b are the texts of the sort column in two rows.
    bool Less(const QString &a, const QString &b) const;

private:
    int FColumn;
};
