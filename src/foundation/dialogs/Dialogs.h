#pragma once

#include "foundation/dialogs/DialogTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TMessageForm;

// The program's message boxes, one-line prompts and the placement rule they share. Every box
// goes through the dialog provider (DialogProvider.h), so tests can answer them.

// Shows a message box and returns the modal result of the button that closed it.
int ShowMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton = mbOK, QWidget *parent = nullptr,
                      int helpContext = 0);

// A message box with relabelled buttons (captions in button order; an empty or missing entry
// keeps the standard caption) and a title of its own when `title` is not empty.
int ShowCustomMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            const QStringList &captions, TMsgDlgBtn defaultButton,
                            const QString &title, QWidget *parent = nullptr, int helpContext = 0,
                            const QString &unattendedOutcome = {});

// Relabels the box's buttons and lays them out again: each button as wide as its caption plus
// 40 pixels, 10 pixels apart; the box widens to keep 50 pixels right of the last one.
void SetDialogButtonCaptions(TMessageForm &form, const QStringList &captions);

// One-line input: true with `value` set on OK; false with `value` untouched otherwise.
// valueIsDefault: `value` is a default a run no one can answer takes.
bool ShowInputQuery(const QString &caption, const QString &prompt, QString &value,
                    QWidget *formToCenterOn = nullptr, bool valueIsDefault = false);

// Top-left point for a window of w x h centred on `form` (none: the main window; neither: the
// primary screen) and pulled back inside the work area of that form's screen.
QPoint GetCenteredPosition(int w, int h, QWidget *form);

// The rule behind GetCenteredPosition, free of any window: centre a `size` window on
// `formRect` (on `monitorBounds` when there is no form), then correct it against `workArea`.
QPoint CenteredPositionOn(QSize size, std::optional<QRect> formRect, QRect monitorBounds,
                          QRect workArea);

// Moves `form` centred over `parentForm` (none: the main window) when `apply` is true.
void CenterFormOnForm(QWidget *form, QWidget *parentForm, bool apply);

// A window's frame made to fit the work area: no larger than it, then moved inside it.
QRect FitFrameInside(QRect frame, QRect area);
// Pulls a top-level window fully inside the work area of its screen, shrinking it first when
// it is larger (not below its minimum size).
void MakeFullyVisible(QWidget *window);
// The same for a window whose showing is not ours (Qt's print and page setup dialogs): each
// time it is shown or grows (the print dialog's "Options >>").
void KeepFullyVisible(QWidget *window);

// The main window that boxes without an owner centre on: the one the shell registered with
// SetApplicationMainWindow (settings/FormPosition.h), else the first top-level QMainWindow.
QWidget *ApplicationMainForm();

// The screen a window lies on (the one holding most of it), else the primary screen.
class QScreen;
QScreen *ScreenOfWidget(const QWidget *widget);
