#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// A tool window keeps its parent window's shortcuts working, the main menu bar's letters
// among them (File, Results, Tools and a hidden menu's too). A button's Alt+letter there is
// then ambiguous, and Qt only moves the focus to the button. While Dialog is the active
// window, the Alt+letter of one of its own buttons presses that button.
class TDialogMnemonicKeys : public QObject
{
public:
    explicit TDialogMnemonicKeys(QWidget *dialog);
    ~TDialogMnemonicKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *buttonFor(const QKeyEvent &key) const;

    QWidget *FDialog;
};
