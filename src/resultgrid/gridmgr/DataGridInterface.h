#pragma once

#include "resultgrid/gridbase/GridTypes.h"

#include <QFont>
#include <QString>
#include <QVariant>

enum TKVInterfaceDataType
{
    idtString,
    idtNumber,
    idtDate,
    idtOther
};

// The read-only view of a result grid through which exports and printing read it, in display
// coordinates (column 0 holds row numbers, row 0 captions; data cells start at 1). Not owned
// by its users.
class IKVGridInterface
{
public:
    virtual ~IKVGridInterface() = default;
    virtual bool IsTransposed() const = 0;
    virtual QFont GetGridFont() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColCount() const = 0;
    virtual int GetColWidths(int ACol) const = 0;
    virtual TAlignment GetColAlignment(int ACol) const = 0;
    virtual QString GetHeading(int DisplayCol) = 0;
    virtual TAlignment GetHeadingAlignment(int ACol) const = 0;
    virtual TKVInterfaceDataType GetColDataType(int DisplayCol) const = 0;
    // The column shows its values through a display format the user set, so that even its
    // unformatted cells are that format's text (in the program's separators), not the
    // value's own digits.
    virtual bool HasDisplayFormat(int DisplayCol) const { return false; }
    virtual int GetColMaxLength(int ACol, int MaxRowsToCheck) = 0;
    virtual QVariant GetCellData(int DisplayCol, int DisplayRow, bool Formatted) = 0;
    virtual QString GetCellText(int DisplayCol, int DisplayRow) = 0;
    virtual QString GetFieldName(int ACol) = 0;
    virtual QVariant GetInsertStmtText(int ACol, int ARow, bool &DoQuoting) = 0;
};
