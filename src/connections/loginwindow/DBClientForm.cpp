/*
 * Asks the user for the location of the database client library in a modal dialog.
 * PromptClientLibrary fills the form with a message and the current path, runs it and hands the
 * path back only when the user accepts. The browse button checks a chosen file before it reaches
 * the edit field, while a path typed by hand is returned as typed.
 */
#include "DBClientForm.h"

#include "DialogButtons.h"
#include "LibraryFileDialog.h"

#include "connections/connmanager/DriverFiles.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TRivazADBClientForm::TRivazADBClientForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RivazADBClientForm"));
    setWindowTitle(QStringLiteral("Database Client Driver File"));
    // The widgets are created without a parent; the layout set on the dialog below adopts them, so
    // they are freed with the form.
    TextLabel = new QLabel;
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setWordWrap(true);
    DriverFileEdit = new QLineEdit;
    DriverFileEdit->setObjectName(QStringLiteral("DriverFile64Edit"));
    DriverFileEdit->setToolTip(QStringLiteral(
        "If your database client library is in the system's library path you can leave this "
        "blank.  Otherwise set this to the location of your 64-bit database client library."));
    auto *browse = new QToolButton;
    browse->setObjectName(QStringLiteral("DriverFileButton"));
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &TRivazADBClientForm::DriverFileButtonClick);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("DB Driver Library:")));
    row->addWidget(DriverFileEdit, 1);
    row->addWidget(browse);
    auto *note = new QLabel(QStringLiteral("After choosing a database driver file above click "
                                           "\"ok\" below and then try logging in again."));
    note->setWordWrap(true);
    QDialogButtonBox *buttons = MakeOkCancelHelp(this, QStringLiteral("LoginWindowOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(424, 216);
}

void TRivazADBClientForm::SetProtocol(const QString &, const QString &)
{
    // Fits the label to the text it has at this moment, so the message has to be set before this
    // call.
    TextLabel->adjustSize();
}

void TRivazADBClientForm::showEvent(QShowEvent *event)
{
    // Centred first and then moved if needed, so that a parent near the screen edge does not leave
    // the dialog partly hidden.
    CenterFormOnForm(this, parentWidget(), true);
    MakeFullyVisible(this);
    QDialog::showEvent(event);
}

void TRivazADBClientForm::DriverFileButtonClick()
{
    QString chosen;
    if (!ChooseLibraryFile(this, DriverFileEdit->text(), chosen))
        return;
    // An empty choice skips the check and clears the field, which leaves the search to the
    // system's library path.
    const TLibraryCheck check =
        chosen.isEmpty() ? TLibraryCheck::Usable : CheckClientLibrary(chosen);
    if (check != TLibraryCheck::Usable) {
        ShowMessageDialog(QStringLiteral("The chosen file cannot be used as the client library:"
                                         " %1\n%2")
                              .arg(chosen, LibraryCheckText(check)),
                          mtError, {mbOK}, mbOK, this);
        // The field keeps its former path when the chosen file is refused.
        return;
    }
    DriverFileEdit->setText(chosen);
}

bool PromptClientLibrary(QWidget *Parent, const QString &Message, const QString &Protocol,
                         const QString &Samples, QString &File)
{
    TRivazADBClientForm form(Parent);
    form.TextLabel->setText(Message);
    form.SetProtocol(Protocol, Samples);
    form.DriverFileEdit->setText(File);
    // On cancel File is left untouched, so the caller still has the path it passed in.
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    File = form.DriverFileEdit->text();
    return true;
}
