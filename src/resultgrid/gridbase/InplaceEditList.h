#pragma once

#include "resultgrid/gridbase/InplaceEdit.h"

#include <QStringList>

#include <functional>

class TPopupListbox;

// The in-place editor with a button at its right edge: an ellipsis button that raises
// OnEditButtonClick, or a drop-down pick list whose items OnGetPickListitems supplies,
// optionally forcing the stored value to be one of them. The style comes per cell from the
// grid's EditStyleFor.
class TInplaceEditList : public TInplaceEdit
{
    Q_OBJECT

public:
    explicit TInplaceEditList(QWidget *owner = nullptr);
    ~TInplaceEditList() override;

    QString GetZText() const;
    virtual void DropDown();
    virtual void CloseUp(bool Accept);
    virtual void LoadPickListItems();

    QWidget *ActiveList() const { return FActiveList; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    TEditStyle EditStyle() const { return FEditStyle; }
    bool ListVisible() const { return FListVisible; }
    TPopupListbox *PickList();
    bool PickListLoaded() const { return FPickListLoaded; }
    bool Pressed() const { return FPressed; }
    QRect ButtonRect() const;

    // Cancel mode from the grid or its window: closes the list, stops button tracking.
    void CancelMode(QObject *source);

    std::function<void(QObject *Sender)> OnEditButtonClick;
    std::function<void(int ACol, int ARow, QStringList &Items)> OnGetPickListitems;

    void LoadContents() override;
    void AdjustTextRect() override;

protected:
    virtual bool HandleDropDownKeys(int &Key, Qt::KeyboardModifiers Shift);
    virtual void EditButtonClicked();

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void EditorDblClick() override;
    int ButtonSpace() const override;

private:
    void TrackButton(QPoint pos);
    void StopTracking();
    void PaintButton();
    bool ButtonMouse(QMouseEvent *event);

    int FButtonWidth = 0;
    TPopupListbox *FPickList = nullptr;
    QWidget *FActiveList = nullptr;
    TEditStyle FEditStyle = esSimple;
    int FDropDownRows = 0;
    bool FListVisible = false;
    bool FTracking = false;
    bool FPressed = false;
    bool FPickListLoaded = false;
    bool FMouseInControl = false;
};
