#pragma once

#include "platform/db/DbTypes.h"
#include "resultgrid/grid/DataGridTypes.h"

#include <QString>
#include <QStringList>

// The sort order text a data set takes (IndexFieldNames): entries of a double-quoted field
// name (inner quotes doubled), a blank and ASC or DESC, joined by "; ".
namespace SortText {

inline const QString kCantSortMessage =
    QStringLiteral("Can't sort by this type of column (binary or object type.)");

// Binary large objects and object types have no order.
bool IsSortableType(TFieldType type);

QString QuotedName(const QString &fieldName);

// The text after a click on a column's sort button. Without Ctrl the column alone, ascending
// unless the button asks for descending. With Ctrl: a column already in the text (found by its
// whole quoted name) flips between ASC and DESC in place; another column is appended
// ascending. Entries of the current text that cannot be read are kept as they are.
QString AfterClick(const QString &current, const QString &fieldName, TSortDir dir, bool ctrl);

// The entries of a sort text, split at ";" outside quoted names.
QStringList Entries(const QString &text);

} // namespace SortText
