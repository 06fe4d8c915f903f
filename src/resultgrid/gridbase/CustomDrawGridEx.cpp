/*
 * Forwards each overridden grid operation to its event, with the grid as sender. An unset event is
 * skipped, and methods with a result then return the value they prepared beforehand. Handlers
 * change that value through a reference parameter.
 */
#include "resultgrid/gridbase/CustomDrawGridEx.h"

TCustomDrawGridEx::TCustomDrawGridEx(QWidget *parent) : TCustomGridEx(parent) {}

void TCustomDrawGridEx::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TCustomDrawGridEx::SelectCell(int ACol, int ARow)
{
    // Selection is allowed unless a handler clears the flag.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

QString TCustomDrawGridEx::GetEditMask(int ACol, int ARow)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

QString TCustomDrawGridEx::GetEditText(int ACol, int ARow)
{
    // Stays a null string when there is no handler or the handler leaves it alone.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TCustomDrawGridEx::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TCustomDrawGridEx::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGridEx::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGridEx::TopLeftChanged()
{
    // The base handling comes before the event, so a handler sees the state it leaves behind.
    TCustomGridEx::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}
