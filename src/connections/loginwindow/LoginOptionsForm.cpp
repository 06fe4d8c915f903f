/*
 * Edits two kinds of settings that leave the dialog by separate routes. The three login options
 * are set by SetOptions and read back by Options. Driver settings live in FTempProtocolList:
 * choosing a protocol loads its copy into the fields, and each edit goes straight back to that
 * copy, so switching protocols loses nothing. The real table changes only when SaveLibraryChanges
 * is called, and FIgnore keeps loading from being taken for editing.
 */
#include "LoginOptionsForm.h"

#include "DialogButtons.h"
#include "LibraryFileDialog.h"

#include "connections/connmanager/ProtocolMap.h"
#include "foundation/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// AMap is only read to make the copies and is not kept, which is why SaveLibraryChanges takes the
// target table as an argument.
TRivazAOptionsForm::TRivazAOptionsForm(const TProtocolMap &AMap, QWidget *parent)
    : QDialog(parent), FTempProtocolList(AMap)
{
    setObjectName(QStringLiteral("RivazAOptionsForm"));
    setWindowTitle(QStringLiteral("Login Options"));
    const auto check = [](const char *name, const QString &text, const QString &hint) {
        auto *c = new QCheckBox(text);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(hint);
        return c;
    };
    FocusUsername = check("FocusUsername", QStringLiteral("Set focus to Username field on startup"),
                          QStringLiteral("Set focus to Username field instead of password on "
                                         "login window open"));
    AllowPasswordSaving = check("AllowPasswordSaving", QStringLiteral("Allow password saving"),
                                QStringLiteral("Check to allow saving encrypted passwords"));
    AutoAddLogins = check("AutoAddLogins", QStringLiteral("Auto add new logins to login list."),
                          QStringLiteral("Automatically create login items in the login list"));
    auto *loginGroup = new QGroupBox(QStringLiteral("Login Window Options"));
    auto *lg = new QVBoxLayout(loginGroup);
    lg->addWidget(FocusUsername);
    lg->addWidget(AllowPasswordSaving);
    lg->addWidget(AutoAddLogins);

    ProtocolComboBox = new QComboBox;
    ProtocolComboBox->setObjectName(QStringLiteral("ProtocolComboBox"));
    ProtocolComboBox->addItems(FTempProtocolList.Names());
    // Makes a path edit and its browse button together; the button comes back through the
    // reference so that the grid below can place it. The edit is captured by value because the
    // lambda outlives this call.
    const auto fileEdit = [&](const char *name, const QString &hint, QToolButton *&button) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        button = new QToolButton;
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, e] { DriverFileButtonClick(e); });
        connect(e, &QLineEdit::textChanged, this, &TRivazAOptionsForm::DBOptionsChange);
        return e;
    };
    QToolButton *b32 = nullptr, *b64 = nullptr;
    DriverFile32Edit = fileEdit(
        "DriverFile32Edit",
        QStringLiteral("If your database client library is in the system's library path you can "
                       "leave this blank.  Otherwise set this to the location of your 32-bit "
                       "database client library."),
        b32);
    DriverFile64Edit = fileEdit(
        "DriverFile64Edit",
        QStringLiteral("If your database client library is in the system's library path you can "
                       "leave this blank.  Otherwise set this to the location of your 64-bit "
                       "database client library."),
        b64);
    ProtocolPropertiesMemo = new QPlainTextEdit;
    ProtocolPropertiesMemo->setObjectName(QStringLiteral("ProtocolPropertiesMemo"));
    ProtocolPropertiesMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ProtocolPropertiesMemo->setToolTip(
        QStringLiteral("This is a list of key/value pairs.  These are optional."));
    connect(ProtocolPropertiesMemo, &QPlainTextEdit::textChanged, this,
            &TRivazAOptionsForm::DBOptionsChange);
    auto *driverGroup = new QGroupBox(QStringLiteral("Database Driver Options"));
    auto *dg = new QGridLayout(driverGroup);
    dg->addWidget(new QLabel(QStringLiteral("DB Type:")), 0, 0);
    dg->addWidget(ProtocolComboBox, 0, 1, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("32Bit Driver Library:")), 1, 0);
    dg->addWidget(DriverFile32Edit, 1, 1);
    dg->addWidget(b32, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("64Bit Driver Library:")), 2, 0);
    dg->addWidget(DriverFile64Edit, 2, 1);
    dg->addWidget(b64, 2, 2);
    dg->addWidget(new QLabel(QStringLiteral("Properties:")), 3, 0, Qt::AlignTop);
    dg->addWidget(ProtocolPropertiesMemo, 3, 1, 1, 2);

    QDialogButtonBox *buttons = MakeOkCancelHelp(this, QStringLiteral("LoginWindowOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(loginGroup);
    layout->addWidget(driverGroup, 1);
    layout->addWidget(buttons);
    resize(422, 384);

    // Connected after the edits and the memo exist, since the slot writes to all of them.
    connect(ProtocolComboBox, &QComboBox::currentIndexChanged, this,
            &TRivazAOptionsForm::ProtocolComboBoxSelect);
    if (ProtocolComboBox->count() > 0)
        ProtocolComboBox->setCurrentIndex(0);
    // Filling the box has already selected the first entry, so setCurrentIndex(0) normally emits
    // nothing and the fields must be loaded by hand. With no protocols they are emptied and both
    // path edits disabled.
    ProtocolComboBoxSelect();
}

void TRivazAOptionsForm::showEvent(QShowEvent *event)
{
    CenterFormOnForm(this, parentWidget(), true);
    MakeFullyVisible(this);
    QDialog::showEvent(event);
}

void TRivazAOptionsForm::SetProtocol(const QString &AOurProtocolString)
{
    // Letter case is ignored. An unknown name keeps the present selection, and a new index loads
    // the fields through the connected slot.
    const int i = ProtocolComboBox->findText(AOurProtocolString, Qt::MatchFixedString);
    if (i >= 0)
        ProtocolComboBox->setCurrentIndex(i);
}

void TRivazAOptionsForm::SetOptions(const TLoginOptions &AOptions, bool ForceNoPasswords)
{
    FocusUsername->setChecked(AOptions.FocusUsername);
    // When passwords are ruled out, the box is both unchecked and locked: a stored true is shown
    // as off, and Options() then reports false.
    AllowPasswordSaving->setChecked(!ForceNoPasswords && AOptions.AllowPasswordSaving);
    AllowPasswordSaving->setEnabled(!ForceNoPasswords);
    AutoAddLogins->setChecked(AOptions.AutoAddLogins);
}

TLoginOptions TRivazAOptionsForm::Options() const
{
    // The values fill TLoginOptions by position, and all three are bools, so swapping two would
    // still compile.
    return {FocusUsername->isChecked(), AllowPasswordSaving->isChecked(),
            AutoAddLogins->isChecked()};
}

void TRivazAOptionsForm::ProtocolComboBoxSelect()
{
    const TProtocolInfo *info = FTempProtocolList.Find(ProtocolComboBox->currentText());
    // Setting the texts fires textChanged while the box already names the new protocol. Without
    // the flag, setting the 32-bit path would make DBOptionsChange store the previous protocol's
    // 64-bit path and properties in the new one's copy and mark it modified.
    FIgnore = true;
    // Library paths can be edited for native protocols only; the properties stay editable for the
    // others too.
    const bool native = info && info->IsNative;
    DriverFile32Edit->setEnabled(native);
    DriverFile64Edit->setEnabled(native);
    DriverFile32Edit->setText(info ? info->DriverFile32 : QString());
    DriverFile64Edit->setText(info ? info->DriverFile64 : QString());
    ProtocolPropertiesMemo->setPlainText(info ? info->Properties : QString());
    FIgnore = false;
}

void TRivazAOptionsForm::DBOptionsChange()
{
    if (FIgnore)
        return;
    // All three texts are stored on any change, and the copy stays marked as modified even if the
    // user types the old text back.
    FTempProtocolList.Change(ProtocolComboBox->currentText(), DriverFile32Edit->text(),
                             DriverFile64Edit->text(), ProtocolPropertiesMemo->toPlainText());
}

void TRivazAOptionsForm::DriverFileButtonClick(QLineEdit *Edit)
{
    QString chosen;
    // setText fires textChanged, so the chosen file reaches the copy through DBOptionsChange with
    // no further step. On cancel the edit keeps its text.
    if (ChooseLibraryFile(this, Edit->text(), chosen))
        Edit->setText(chosen);
}

// Until this call, driver edits exist in the copies alone and vanish with the dialog. The result
// tells the caller whether any entry of AMap was written.
bool TRivazAOptionsForm::SaveLibraryChanges(TProtocolMap &AMap) const
{
    return FTempProtocolList.CopyModifiedTo(AMap);
}
