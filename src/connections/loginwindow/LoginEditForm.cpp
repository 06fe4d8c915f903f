/*
 * Builds the editor for a stored login and moves its field values into a login record for a
 * connection test. The constructor creates the fields, lays them out in two groups inside a scroll
 * area and keeps the button row outside it. DisablePassword and SetMultiEdit then adapt the
 * finished dialog to its use. Work that needs a connection goes through the two callbacks,
 * TestLogin and BuildConnectString, which the owner sets; while one is unset, its button does
 * nothing.
 */
#include "LoginEditForm.h"

#include "TabColors.h"

#include "connections/logins/LoginItem.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/help/HelpManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A disabled label is drawn greyed, which sets the notes apart from the field captions. It has no
// parent until a layout takes it over.
QLabel *Note(const QString &text)
{
    auto *l = new QLabel(text);
    l->setEnabled(false);
    return l;
}

} // namespace

TRivazAEditForm::TRivazAEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RivazAEditForm"));
    setWindowTitle(QStringLiteral("Stored Login Item Editor"));
    const auto edit = [](const char *name, const QString &hint) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        return e;
    };
    ProtocolComboBox = new QComboBox;
    ProtocolComboBox->setObjectName(QStringLiteral("ProtocolComboBox"));
    ProtocolComboBox->setToolTip(QStringLiteral("Database Type (i.e. Oracle)"));
    UsernameEdit = edit("UsernameEdit", QStringLiteral("Database Username"));
    PasswordEdit = edit("PasswordEdit", QStringLiteral("Enter only if you want the password saved "
                                                       "(may be disabled by administrator)"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordCommentLabel = Note(QStringLiteral("Login password"));
    PasswordCommentLabel->setObjectName(QStringLiteral("PasswordCommentLabel"));
    DatabaseEdit = edit("DatabaseEdit", QString());
    auto *dbButton = new QToolButton;
    dbButton->setObjectName(QStringLiteral("DatabaseEditButton"));
    dbButton->setText(QStringLiteral("..."));
    // Whatever the callback returns replaces the text, so a callback that wants no change has to
    // return the text it was given.
    connect(dbButton, &QToolButton::clicked, this, [this] {
        if (BuildConnectString)
            DatabaseEdit->setText(
                BuildConnectString(this, ProtocolComboBox->currentText(), DatabaseEdit->text()));
    });
    ReadOnlyCheckBox = new QCheckBox(QStringLiteral("Read Only"));
    ReadOnlyCheckBox->setObjectName(QStringLiteral("ReadOnlyCheckBox"));
    ReadOnlyCheckBox->setToolTip(QStringLiteral("Check to not allow editing data for this login"));
    AutoCommitCheckBox = new QCheckBox(QStringLiteral("AutoCommit (hidden)"));
    AutoCommitCheckBox->setObjectName(QStringLiteral("AutoCommitCheckBox"));
    // Hidden and disabled, yet still read: FillTestItem copies its state, so the test record gets
    // AutoCommit true as long as the box stays checked.
    AutoCommitCheckBox->setVisible(false);
    AutoCommitCheckBox->setEnabled(false);
    AutoCommitCheckBox->setChecked(true);
    auto *test = new QPushButton(QStringLiteral("Test Login"));
    test->setObjectName(QStringLiteral("TestConnectButton"));
    // A push button in a dialog is auto-default and would take over Return while focused; switched
    // off, OK keeps that role.
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &TRivazAEditForm::TestConnectButtonClick);
    TestConnectButton = test;

    NameEdit = edit("NameEdit", QStringLiteral("This item will appear first in the quick login "
                                               "list and should be descriptive (i.e. CustomerDB - "
                                               "MySQL)"));
    CategoryComboBox = new QComboBox;
    CategoryComboBox->setObjectName(QStringLiteral("CategoryComboBox"));
    CategoryComboBox->setEditable(true);
    CategoryComboBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    CategoryComboBox->setToolTip(QStringLiteral("Optional category of login that can be filtered "
                                                "on (i.e. PRODUCTION, TEST, DEV etc.)"));
    CommentEdit = edit("CommentEdit", QString());
    ColorComboBox = new QComboBox;
    ColorComboBox->setObjectName(QStringLiteral("ColorComboBox"));
    ColorComboBox->setToolTip(QStringLiteral("Useful to highlight production databases"));
    ColorComboBox->addItem(QStringLiteral("Default"));
    // "Default" takes the place of the first shared name, so positions here still match those in
    // TabColorNames() until SetMultiEdit inserts its extra entry.
    ColorComboBox->addItems(TabColorNames().mid(1));
    ColorPanel = new QLabel;
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    // Without auto-fill the label would not paint the Window colour that SetColorSample puts in
    // its palette.
    ColorPanel->setAutoFillBackground(true);
    ColorPanel->setFrameShape(QFrame::Box);
    ColorPanel->setMinimumWidth(60);
    // Connected only now because adding the first item already changes the current index, and the
    // slot needs ColorPanel to exist.
    connect(ColorComboBox, &QComboBox::currentIndexChanged, this, &TRivazAEditForm::SetColorSample);
    IsolationLevelComboBox = new QComboBox;
    IsolationLevelComboBox->setObjectName(QStringLiteral("IsolationLevelComboBox"));
    // The order matters: FillTestItem stores the position as the isolation level, so "None" is 0
    // and "Serializable" is 4. Reordering the texts would change what a choice means.
    IsolationLevelComboBox->addItems(
        {QStringLiteral("None"), QStringLiteral("ReadUncommitted"), QStringLiteral("ReadCommitted"),
         QStringLiteral("RepeatableRead"), QStringLiteral("Serializable")});
    // Position 2 is ReadCommitted, the default named in the tooltip.
    IsolationLevelComboBox->setCurrentIndex(2);
    IsolationLevelComboBox->setToolTip(
        QStringLiteral("The transaction isolation level.  ReadCommitted is the default and most "
                       "common setting.  Some settings are incompatible with some databases."));
    AutoScriptEdit = edit("AutoScriptEdit",
                          QStringLiteral("List of semicolon separated commands to run on login.  "
                                         "Usually used to set default schema or date formats."));

    auto *loginGroup = new QGroupBox(QStringLiteral("Login information for database"));
    auto *lg = new QGridLayout(loginGroup);
    int row = 0;
    // Adds caption, field and optional note as one grid row and moves on the shared row counter. A
    // null note creates no label, and the pair then holds nullptr for it. The caption and note are
    // returned so that a caller can hide the whole row later.
    const auto addRow = [&](QGridLayout *g, const QString &label, QWidget *field,
                            const QString &note) {
        auto *l = new QLabel(label);
        l->setBuddy(field);
        g->addWidget(l, row, 0);
        g->addWidget(field, row, 1);
        QLabel *n = note.isNull() ? nullptr : Note(note);
        if (n)
            g->addWidget(n, row, 2);
        ++row;
        return std::make_pair(l, n);
    };
    addRow(lg, QStringLiteral("DB Type:"), ProtocolComboBox, QStringLiteral("Database Type"));
    addRow(lg, QStringLiteral("Username:"), UsernameEdit, QStringLiteral("Login username"));
    // Built by hand instead of through addRow because the note is a member whose text
    // DisablePassword changes. All three widgets are remembered so that SetMultiEdit can hide the
    // row.
    auto *pwLabel = new QLabel(QStringLiteral("Password:"));
    pwLabel->setBuddy(PasswordEdit);
    lg->addWidget(pwLabel, row, 0);
    lg->addWidget(PasswordEdit, row, 1);
    lg->addWidget(PasswordCommentLabel, row, 2);
    m_passwordRow[0] = pwLabel;
    m_passwordRow[1] = PasswordEdit;
    m_passwordRow[2] = PasswordCommentLabel;
    ++row;
    auto *dbRow = new QWidget;
    auto *dbLayout = new QHBoxLayout(dbRow);
    dbLayout->setContentsMargins(0, 0, 0, 0);
    dbLayout->addWidget(DatabaseEdit, 1);
    dbLayout->addWidget(dbButton);
    addRow(lg, QStringLiteral("Database:"), dbRow, QStringLiteral("Name/connection string"));
    auto *flags = new QHBoxLayout;
    flags->addWidget(ReadOnlyCheckBox);
    flags->addWidget(AutoCommitCheckBox);
    flags->addStretch();
    flags->addWidget(test);
    // The flags span columns 1 and 2, below both the field and its note.
    lg->addLayout(flags, row++, 1, 1, 2);
    lg->setColumnStretch(1, 1);

    auto *itemGroup = new QGroupBox(QStringLiteral("Login Item Information"));
    auto *ig = new QGridLayout(itemGroup);
    // addRow captured the counter by reference, so it has to restart at 0 for the second grid.
    row = 0;
    const auto name = addRow(ig, QStringLiteral("Name:"), NameEdit,
                             QStringLiteral("Name shown in the login list."));
    // Only the caption and the note are kept here; NameEdit is hidden through its own member.
    m_nameRow[0] = name.first;
    m_nameRow[1] = name.second;
    addRow(ig, QStringLiteral("Category:"), CategoryComboBox, QStringLiteral("Optional category"));
    addRow(ig, QStringLiteral("Comment:"), CommentEdit, QStringLiteral("Optional comment"));
    auto *colorRow = new QWidget;
    auto *cl = new QHBoxLayout(colorRow);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(ColorComboBox, 1);
    cl->addWidget(ColorPanel);
    addRow(ig, QStringLiteral("Color:"), colorRow, QStringLiteral("Color used as tab background."));
    addRow(ig, QStringLiteral("Isolation:"), IsolationLevelComboBox,
           QStringLiteral("Transaction Isolation Level"));
    addRow(ig, QStringLiteral("AutoScript:"), AutoScriptEdit,
           QStringLiteral("Optional SQL on login"));
    ig->setColumnStretch(1, 1);

    auto *contents = new QWidget;
    auto *cv = new QVBoxLayout(contents);
    cv->addWidget(loginGroup);
    cv->addWidget(itemGroup);
    cv->addStretch();
    auto *scroll = new QScrollArea;
    // The contents follow the width of the dialog and scroll once it is too low for them, which
    // lets the minimum size stay small.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contents);

    // In the dialog from the start: a default set outside it is lost when the dialog is
    // shown, and Return would then press the first button in the focus chain (Help).
    auto *buttons = new QDialogButtonBox(this);
    auto *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { THelpManager::Instance().HelpTopic(QStringLiteral("LoginItemEdit"), this); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    setMinimumSize(400, 400);
    resize(587, 520);
    // The colour was selected before the signal was connected, so the first sample has to be
    // painted by hand.
    SetColorSample();
}

void TRivazAEditForm::showEvent(QShowEvent *event)
{
    CenterFormOnForm(this, nullptr, true);
    MakeFullyVisible(this);
    QDialog::showEvent(event);
}

// Clearing the field also means that FillTestItem passes an empty password. A later SetMultiEdit
// writes its "No change" text into the field again.
void TRivazAEditForm::DisablePassword()
{
    PasswordEdit->clear();
    PasswordEdit->setEnabled(false);
    PasswordCommentLabel->setText(QStringLiteral("(Disabled)"));
}

// Prepares the dialog for several logins by overwriting the fields with a "No change" marker, so
// it belongs after construction and before the user edits. Call it once per dialog: a second call
// would insert another "No change" colour.
void TRivazAEditForm::SetMultiEdit(bool PasswordsAllowed)
{
    // FillTestItem would pass the marker texts on as user name, password and database, so a test
    // makes no sense here.
    TestConnectButton->setEnabled(false);
    NameEdit->setVisible(false);
    for (QWidget *w : m_nameRow)
        if (w)
            w->setVisible(false);
    const QString noChange = QStringLiteral("No change");
    UsernameEdit->setText(noChange);
    PasswordEdit->setText(noChange);
    DatabaseEdit->setText(noChange);
    // Puts the marker into the edit line without adding it to the list of categories.
    CategoryComboBox->setEditText(noChange);
    CommentEdit->setText(noChange);
    if (!PasswordsAllowed)
        for (QWidget *w : m_passwordRow)
            w->setVisible(false);
    ReadOnlyCheckBox->setTristate(true);
    // The partial state stands for "leave as it is"; FillTestItem counts only a full check as
    // read-only.
    ReadOnlyCheckBox->setCheckState(Qt::PartiallyChecked);
    // Each colour moves down by one, "Default" from 0 to 1, so from here on a colour has to be
    // read by its text and not by its position.
    ColorComboBox->insertItem(0, noChange);
    ColorComboBox->setCurrentIndex(0);
}

void TRivazAEditForm::SetColorName(const QString &Name)
{
    // An unknown name gives -1, which clears the selection and leaves currentText() empty.
    ColorComboBox->setCurrentIndex(ColorComboBox->findText(Name, Qt::MatchFixedString));
    // Selecting the index that is already current emits no signal, so the sample is refreshed
    // explicitly.
    SetColorSample();
}

void TRivazAEditForm::SetColorSample()
{
    // Starting from the panel's own palette changes the Window role alone and keeps the others.
    QPalette p = ColorPanel->palette();
    p.setColor(QPalette::Window,
               GetColorFromName(ColorComboBox->currentText(), palette().color(QPalette::Window)));
    ColorPanel->setPalette(p);
}

// Takes only what a connection needs; name, category, comment and colour are left as they are in
// Item.
void TRivazAEditForm::FillTestItem(TLoginItem &Item) const
{
    Item.Protocol = ProtocolComboBox->currentText();
    Item.Username = UsernameEdit->text();
    Item.SetPassword(PasswordEdit->text());
    Item.Database = DatabaseEdit->text();
    Item.AutoCommit = AutoCommitCheckBox->isChecked();
    Item.ReadOnly = ReadOnlyCheckBox->checkState() == Qt::Checked;
    // With nothing selected the index is -1, which would become 255 as uint8_t; qMax turns it into
    // 0, "None".
    Item.IsolationLevel = uint8_t(qMax(0, IsolationLevelComboBox->currentIndex()));
    Item.AutoScript = AutoScriptEdit->text();
}

void TRivazAEditForm::TestConnectButtonClick()
{
    TLoginItem item;
    FillTestItem(item);
    // A failed test shows nothing here, so telling the user why is left to the callback.
    if (TestLogin && TestLogin(item))
        ShowMessageDialog(QStringLiteral("Connect successful."), mtInformation, {mbOK}, mbOK, this);
}
