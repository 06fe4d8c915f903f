/*
 * Lets the user edit a server's host, port and database as three plain texts. EditServerDetails
 * fills a dialog on the stack from its reference arguments, runs it through ExecDialog and copies
 * the fields back only when the dialog was accepted.
 */
#include "DBEditForm.h"

#include "DialogButtons.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRivazADBEditForm::TRivazADBEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RivazADBEditForm"));
    setWindowTitle(QStringLiteral("Database server details"));
    const auto edit = [](const char *name, const QString &hint) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        return e;
    };
    HostEdit = edit("HostEdit", QStringLiteral("Server name or IP number."));
    PortEdit =
        edit("PortEdit",
             QStringLiteral("Database communications port number.\nLeave blank for default."));
    DatabaseEdit = edit("DatabaseEdit", QStringLiteral("Database name or file."));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Host:"), HostEdit);
    form->addRow(QStringLiteral("Port:"), PortEdit);
    form->addRow(QStringLiteral("Database:"), DatabaseEdit);
    // With an empty topic no handler is attached to Help, so pressing it has no effect in this
    // dialog.
    QDialogButtonBox *buttons = MakeOkCancelHelp(this, QString());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumSize(325, 220);
    resize(347, 220);
}

void TRivazADBEditForm::showEvent(QShowEvent *event)
{
    CenterFormOnForm(this, parentWidget(), true);
    MakeFullyVisible(this);
    QDialog::showEvent(event);
}

bool EditServerDetails(QWidget *Parent, QString &Host, QString &Port, QString &Database)
{
    TRivazADBEditForm form(Parent);
    form.HostEdit->setText(Host);
    form.PortEdit->setText(Port);
    form.DatabaseEdit->setText(Database);
    // Any result but Accepted leaves before the first assignment, so the caller's three strings
    // keep their values on Cancel.
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    // The texts go back exactly as typed: the port stays a string, and a blank one (the default
    // port) returns as an empty string.
    Host = form.HostEdit->text();
    Port = form.PortEdit->text();
    Database = form.DatabaseEdit->text();
    return true;
}
