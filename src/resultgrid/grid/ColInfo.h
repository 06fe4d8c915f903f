#pragma once

#include "platform/db/DbTypes.h"
#include "resultgrid/grid/DataGridTypes.h"
#include "resultgrid/gridbase/GridTypes.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QObject;

// One result column of the grid. The same object sits in the data-order list and (unless
// hidden) in the display-order list, so a change through either index changes the column.
class TColInfo
{
public:
    explicit TColInfo(int ADataCol = 0) : FDataCol(ADataCol) {}

    int DataCol() const { return FDataCol; }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Binary large objects (field types 15 and 30).
    bool IsBlob() const { return DataType == 15 || DataType == 30; }
    // Bytes of any kind (the large objects and fixed or varying bytes), which the grid shows
    // as hex.
    bool IsBinary() const { return IsBlob() || DataType == ftBytes || DataType == ftVarBytes; }
    // Dates, times and time stamps.
    bool IsDateTime() const
    {
        return DataType == ftDate || DataType == ftTime || DataType == ftDateTime ||
               DataType == ftTimeStamp || DataType == ftOraTimeStamp;
    }
    // Truth values (field type 5), shown as "True" and "False" unless formatted.
    bool IsBoolean() const { return DataType == 5; }

    // Copies the data and edit state, not the caption, lookup list, button, minimum width or
    // ellipsis handler.
    void Assign(const TColInfo &Source);

    TAlignment CaptionAlignment = taLeftJustify;
    TAlignment Alignment = taLeftJustify;
    QString FieldName;
    QString Caption;
    TSortDir SortDir = sdNone;
    QVariant OldVariantValue = QString();
    QString OldEditValue;
    QString NewEditValue;
    QString NewEditFilename;
    bool NewEditNull = false; // a pasted null: the column becomes null
    bool NewEditHex = false;  // NewEditValue is the hex of the column's new bytes (a paste)
    bool Modified = false;
    int DataType = -1;
    int FieldCharLength = 0;
    QString DisplayFormatString;
    QString NullString;
    intptr_t Tag = 0;
    void *Obj = nullptr;                     // free for the grid manager, not owned
    const QStringList *LookupList = nullptr; // pick-list items, not owned
    TColumnButtonStyle ButtonStyle = cbsNone;
    int MinWidth = 0;
    // Set when sizing measured the column's data: the width it may grow to as wider values
    // come into view; 0 when the user sized it (or sizing did not measure data).
    int FitToViewCap = 0;
    std::function<void(QObject *Sender)> OnEllipsisClick;

    // Clears the record-edit texts of the column.
    void ClearEdit()
    {
        OldEditValue.clear();
        NewEditValue.clear();
        NewEditFilename.clear();
        NewEditNull = false;
        NewEditHex = false;
        Modified = false;
    }

private:
    int FDataCol;
    bool FReadOnly = false;
};

// An owning list of columns (copies handed to the finish-edit event).
using TColInfoList = std::vector<std::unique_ptr<TColInfo>>;
