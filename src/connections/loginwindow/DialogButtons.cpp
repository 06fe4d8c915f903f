/*
 * Builds a button box that belongs to the dialog and drives its accept and reject; the caller
 * still has to put the returned box into a layout.
 */
#include "DialogButtons.h"

#include "foundation/help/HelpManager.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox *MakeOkCancelHelp(QDialog *Dialog, const QString &HelpTopic)
{
    // In the dialog from the start, so that the default it is given holds once it is shown.
    auto *buttons = new QDialogButtonBox(Dialog);
    auto *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    auto *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    // The topic is captured by value because the click comes after this function has returned;
    // Dialog as context drops the connection when it is destroyed.
    if (!HelpTopic.isEmpty())
        QObject::connect(help, &QPushButton::clicked, Dialog, [Dialog, HelpTopic] {
            THelpManager::Instance().HelpTopic(HelpTopic, Dialog);
        });
    return buttons;
}
