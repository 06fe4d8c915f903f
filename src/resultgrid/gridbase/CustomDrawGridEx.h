/*
 * Lets users of the grid supply its drawing, selection, editing and move behavior as callbacks
 * instead of subclassing. The protected overrides receive the calls and pass them to the public
 * std::function members, each of which holds one handler, so assigning a new one replaces the old.
 */
#pragma once

#include "resultgrid/gridbase/CustomGridEx.h"

#include <functional>

// The grid base with its cell operations turned into events.
class TCustomDrawGridEx : public TCustomGridEx
{
    Q_OBJECT

public:
    explicit TCustomDrawGridEx(QWidget *parent = nullptr);

    using TSelectCellEvent =
        std::function<void(QObject *Sender, int ACol, int ARow, bool &CanSelect)>;
    using TDrawCellEvent = std::function<void(QObject *Sender, int ACol, int ARow,
                                              const QRect &Rect, TGridDrawState State)>;
    using TGetEditEvent = std::function<void(QObject *Sender, int ACol, int ARow, QString &Value)>;
    using TSetEditEvent =
        std::function<void(QObject *Sender, int ACol, int ARow, const QString &Value)>;
    using TMovedEvent = std::function<void(QObject *Sender, int FromIndex, int ToIndex)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    TMovedEvent OnColumnMoved;
    // Without a handler the override draws nothing for the cell.
    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TMovedEvent OnRowMoved;
    // CanSelect arrives as true; a handler sets it to false to refuse the cell.
    TSelectCellEvent OnSelectCell;
    // Without a handler the edited text goes nowhere, as the override does not store it.
    TSetEditEvent OnSetEditText;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    QString GetEditMask(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void TopLeftChanged() override;
};
