#pragma once

#include <QListWidget>

#include <functional>

class TInplaceEditList;

// The drop-down list of the in-place pick-list editor: a top-level tool window that never
// takes the focus (the editor forwards keys to it) and selects items by the prefix typed.
class TPopupListbox : public QListWidget
{
    Q_OBJECT

public:
    explicit TPopupListbox(TInplaceEditList *owner);

    QString SearchText() const { return FSearchText; }
    // Millisecond clock for the typing pause; replaceable in tests.
    std::function<qint64()> Clock;

    // The item equal to text, ignoring case; -1 when none.
    int FindExact(const QString &text) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TInplaceEditList *FOwner;
    QString FSearchText;
    qint64 FSearchTickCount = 0;
};
