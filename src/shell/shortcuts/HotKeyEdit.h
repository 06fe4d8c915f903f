#pragma once

#include <QLineEdit>

#include <functional>

// A field that takes the next key pressed as a shortcut in the stored 16-bit form and shows
// its text. A key pressed without Ctrl or Alt, other than F1 to F24, gets the default modifier
// (Ctrl); Backspace or Delete alone clears the field; Tab alone still moves the focus; Enter
// and Escape alone go to the window. Keys the shortcut table does not hold are ignored.
class THotKeyEdit : public QLineEdit
{
public:
    explicit THotKeyEdit(QWidget *parent = nullptr);

    quint16 ShortCut() const { return FShortCut; }
    void SetShortCut(quint16 shortCut);

    // Modifier bits (ShortCutKeys::scCtrl and so on) added to a key typed without Ctrl or Alt.
    quint16 DefaultModifier;

    // Each change of the shortcut, and the focus leaving the field.
    std::function<void()> OnChange;
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    quint16 FShortCut = 0;
};
