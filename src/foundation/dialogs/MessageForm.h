#pragma once

#include "foundation/dialogs/DialogProvider.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTextEdit;

// The message box window: an icon for the type, the text, and the buttons in their fixed order
// on one row. Each button closes the box with its modal result, except Help, which opens the
// box's help context and leaves it open; F1 does the same. Escape presses Cancel, else No,
// else OK.
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(const TMessageDialogRequest &request, QWidget *parent = nullptr);

    // The buttons in display order, and the one for a given kind (nullptr when absent).
    QList<QPushButton *> Buttons() const { return m_buttons; }
    QPushButton *Button(TMsgDlgBtn kind) const;
    // The message: read-only, selectable, wrapped at word boundaries or, for a word wider than
    // the box may grow (a long number in an error), anywhere.
    QTextEdit *MessageText() const { return m_message; }
    int HelpContext() const { return m_helpContext; }

    // The window to centre on when the box is shown (none: where the platform puts it).
    void SetPlacementOwner(QWidget *owner) { m_owner = owner; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowHelp();
    void LayoutControls(bool hasIcon);

    QLabel *m_icon = nullptr;
    QTextEdit *m_message = nullptr;
    QList<QPushButton *> m_buttons;
    QList<TMsgDlgBtn> m_kinds;
    int m_helpContext = 0;
    TMsgDlgBtn m_escape = mbHelp;
    QPointer<QWidget> m_owner;
};

// Runs a message box for real: builds it, places it over its owner and shows it modally.
int ExecMessageForm(const TMessageDialogRequest &request);

// The window a box belongs to: the given parent, else the active window, else the main window.
QWidget *MessageOwner(QWidget *parent);

// Positions a box over its owner (centred, inside the owner's screen work area). The box is
// placed when it is shown, once the size of its window frame is known.
void PlaceMessageForm(TMessageForm &form, QWidget *owner);
