#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class THotKeyEdit;
class TMainActionList;

// "Keyboard Shortcut Editor": shows one command and takes a new shortcut for it, saying as the
// keys are pressed whether the shortcut is free, already used (and by which command) or
// invalid. It only informs; the list window decides on OK.
class TShortcutEditForm : public QDialog
{
public:
    explicit TShortcutEditForm(QWidget *parent = nullptr);

    const TMainActionList *ActionList = nullptr; // for the conflict check (not owned)
    QAction *ActionItem = nullptr;               // the command edited (not owned)

    // Fills the window from ActionItem; set ActionList and ActionItem first.
    void Setup();
    // Updates the result label from the shortcut in the hot-key field.
    void CheckHotKey();

    THotKeyEdit *CommandHotKey;
    QLabel *CommandCaptionLabel;
    QLabel *CommandHint;
    QLabel *AssignedLabel;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

protected:
    void showEvent(QShowEvent *event) override;
};
