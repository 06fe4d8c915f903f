/*
 * Builds the small dialog that captures one new shortcut and judges it as the keys are pressed.
 * The caller sets ActionList and ActionItem, calls Setup and then runs the dialog; afterwards it
 * reads the result from CommandHotKey, since nothing is written to the action here. The field's
 * OnChange and OnExit both lead to CheckHotKey, which looks the value up in the action list and
 * rewrites the label.
 */
#include "shell/shortcuts/ShortcutEditForm.h"

#include "foundation/dialogs/Dialogs.h"
#include "shell/shortcuts/ActionListRoutines.h"
#include "shell/shortcuts/HotKeyEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TShortcutEditForm::TShortcutEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShortcutEditForm"));
    setWindowTitle(QStringLiteral("Keyboard Shortcut Editor"));
    auto *grid = new QGridLayout;
    CommandCaptionLabel = new QLabel(this);
    CommandHint = new QLabel(this);
    CommandHint->setWordWrap(true);
    CommandHotKey = new THotKeyEdit(this);
    CommandHotKey->setObjectName(QStringLiteral("CommandHotKey"));
    CommandHotKey->setToolTip(QStringLiteral("Enter Hotkey"));
    CommandHotKey->setStatusTip(QStringLiteral("Press the hotkey you'd like to use."));
    grid->addWidget(new QLabel(QStringLiteral("Command:"), this), 0, 0);
    grid->addWidget(CommandCaptionLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hint:"), this), 1, 0);
    grid->addWidget(CommandHint, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Shortcut:"), this), 2, 0);
    grid->addWidget(CommandHotKey, 2, 1);
    grid->setColumnStretch(1, 1);
    AssignedLabel = new QLabel(QStringLiteral("Unassigned"), this);
    AssignedLabel->setWordWrap(true);
    SaveButton = new QPushButton(QStringLiteral("Ok"), this);
    // The hot-key field passes a bare Enter on to the dialog, where it presses this default
    // button.
    SaveButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(AssignedLabel);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 160);
    CommandHotKey->OnChange = [this] { CheckHotKey(); };
    CommandHotKey->OnExit = [this] { CheckHotKey(); };
}

void TShortcutEditForm::Setup()
{
    if (!ActionList || !ActionItem)
        return;
    CommandCaptionLabel->setText(ActionListRoutines::ActionDisplayText(*ActionList, ActionItem));
    CommandHint->setText(ActionItem->statusTip());
    // Loading the field this way does not raise OnChange, so CheckHotKey is not run by this call.
    CommandHotKey->SetShortCut(ActionListRoutines::ShortCut(*ActionList, ActionItem));
    CommandHotKey->setFocus();
}

void TShortcutEditForm::CheckHotKey()
{
    QString text = QStringLiteral("Unassigned");
    bool warn = false;
    const quint16 sc = CommandHotKey->ShortCut();
    // 0 is an empty field: it keeps the neutral text and colour without a lookup.
    if (sc != 0 && ActionList) {
        // Validity is tested before the search, so a refused value is reported as invalid and not
        // as in use.
        if (!ActionListRoutines::IsValidShortCut(sc)) {
            text = QStringLiteral(
                "Invalid Hotkey.  Hotkey must be a function key or include Ctrl or Alt.");
            warn = true;
        } else if (QAction *holder = ActionListRoutines::FindActionByShortCut(*ActionList, sc)) {
            text = QStringLiteral("Shortcut already used for ") +
                   ActionListRoutines::ActionDisplayText(*ActionList, holder);
            warn = true;
        }
    }
    AssignedLabel->setText(text);
    QPalette p = AssignedLabel->palette();
    // The normal colour comes from the form's palette, because the label's own may still hold the
    // red of an earlier check.
    p.setColor(QPalette::WindowText,
               warn ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    AssignedLabel->setPalette(p);
}

void TShortcutEditForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}
