/*
 * Runs the login dialog: fields for one login on top, the list of saved logins below, tied
 * together by the session's current login. Execute loads the settings, shows the dialog and stores
 * the window state; NotifyGoodLogin belongs after a login that worked. Selecting a single row
 * shows its login in the fields, and typing a user or database detaches them again. The rows hold
 * plain addresses of the list's records, so whatever frees, adds or reorders records must be
 * followed by FillLoginList. Editing refreshes from the store, changes the record in memory, saves
 * it and puts the old text back if saving fails.
 */
#include "LoginWindow.h"

#include "LoginEditForm.h"
#include "LoginFilter.h"
#include "LoginFind.h"
#include "LoginOptionsForm.h"
#include "MultiEdit.h"
#include "TabColors.h"

#include "connections/connmanager/ProtocolMap.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/help/HelpManager.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/Exception.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Limits autosizing only; widths that were stored or dragged by the user may be larger.
constexpr int kMaxAutosizeWidth = 200;

// FillLoginList puts the record's address into the first column's user data. The result is good
// only while the list keeps that record; a null row gives null.
TLoginItem *ItemOf(const QTreeWidgetItem *row)
{
    return row ? reinterpret_cast<TLoginItem *>(row->data(0, Qt::UserRole).value<quintptr>())
               : nullptr;
}

QPushButton *Button(const char *name, const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Push buttons in a QDialog are auto-default unless told otherwise and would take over Enter
    // when focused. With this off, Enter stays with the button set as default, which is OKButton.
    b->setAutoDefault(false);
    return b;
}

// The submenus appear in this order. The column goes along with the caption, so a new filter needs
// just one more entry here.
const struct
{
    TViewItem column;
    const char *caption;
} kFilterMenus[] = {{viProtocol, "Filter by DB Type"},
                    {viUsername, "Filter by Username"},
                    {viCategory, "Filter by Category"},
                    {viDatabase, "Filter by database"}};

// Every showing is centred on the main window: also without a stored placement (the first
// start), and wherever the main window went since the last showing.
void CentreOnMainWindow(QWidget &Window)
{
    const QWidget *owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr;
    if (!owner || Window.isMaximized())
        return;
    // The size stays and only the position moves: a 400 by 300 window over a main window of 1000
    // by 800 at 0,0 lands at 300,250. A maximized window is left alone above.
    QRect r = Window.geometry();
    r.moveCenter(owner->geometry().center());
    Window.setGeometry(r);
}

} // namespace

TRivazAForm::TRivazAForm(QWidget *AOwner, TKorvaneAppManager &AKVApp, TBaseOptionHandler *AKVOpt,
                         TLoginListManager &ALoginListManager)
    : QDialog(AOwner), FApp(AKVApp), FOpt(AKVOpt), FSession(ALoginListManager, AKVApp)
{
    // Without an owner there is no window to centre on, so construction is refused before any
    // widget is built.
    if (!AOwner)
        throw Exception(QStringLiteral("Login window created before application window."));
    setObjectName(QStringLiteral("RivazAForm"));
    setWindowTitle(QStringLiteral("Database Login"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    BuildLayout();
    setMinimumSize(400, 250);
    // The design size is set before the stored state is loaded, so that it remains in force when
    // no size was stored.
    resize(DesignSize());
    FApp.LoadFormStateEx(this, fsoSize | fsoMaximized | fsoCenterOnMainForm,
                         TLoginSession::PlacementKey());
    BuildColorImages();
}

void TRivazAForm::BuildLayout()
{
    // The widgets here are created without a parent. They get one when their layout is installed
    // on a container, so a widget left out of the layouts would belong to nobody.
    ProtocolComboBox = new QComboBox;
    ProtocolComboBox->setObjectName(QStringLiteral("ProtocolComboBox"));
    ProtocolComboBox->setMaxVisibleItems(12);
    ProtocolComboBox->setToolTip(QStringLiteral("Driver protocol name"));
    UserName = new QLineEdit;
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setToolTip(QStringLiteral("Username for your database."));
    Password = new QLineEdit;
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setToolTip(QStringLiteral("Your database password"));
    Database = new QLineEdit;
    Database->setObjectName(QStringLiteral("Database"));
    auto *dbButton = new QToolButton;
    dbButton->setObjectName(QStringLiteral("DatabaseButton"));
    dbButton->setText(QStringLiteral("..."));
    connect(dbButton, &QToolButton::clicked, this, &TRivazAForm::DatabaseButtonClick);
    ReadOnlyCheckbox = new QCheckBox(QStringLiteral("&Read Only"));
    ReadOnlyCheckbox->setObjectName(QStringLiteral("ReadOnlyCheckbox"));
    ReadOnlyCheckbox->setToolTip(QStringLiteral("Check to login and not be able to modify data"));
    ColorPanel = new QLabel;
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setAutoFillBackground(true);
    ColorPanel->setFrameShape(QFrame::Panel);
    ColorPanel->setContentsMargins(6, 1, 6, 1);
    // Stays hidden until ShowLoginItem shows a login that has a tab colour.
    ColorPanel->hide();

    // Only what the user types detaches the fields from the saved login shown in them.
    connect(UserName, &QLineEdit::textEdited, this, &TRivazAForm::Detach);
    // Qt sends textEdited and activated for user input but not for setText or setCurrentIndex.
    // ShowLoginItem can therefore fill the fields without detaching the login it has just made
    // current. Password and Read Only are left unconnected: a new password typed over a saved
    // login still belongs to it, which is what lets NotifyGoodLogin store the change.
    connect(Database, &QLineEdit::textEdited, this, &TRivazAForm::Detach);
    connect(ProtocolComboBox, &QComboBox::activated, this, &TRivazAForm::Detach);

    LoginGroupBox = new QGroupBox(QStringLiteral("Simple Login"));
    LoginGroupBox->setObjectName(QStringLiteral("LoginGroupBox"));
    auto *grid = new QGridLayout(LoginGroupBox);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(3);
    const auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        // The buddy receives the focus when the label's "&" shortcut is pressed.
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("DB Type:"), ProtocolComboBox), 0, 0);
    grid->addWidget(ProtocolComboBox, 0, 1);
    grid->addWidget(label(QStringLiteral("&Username:"), UserName), 1, 0);
    grid->addWidget(UserName, 1, 1);
    grid->addWidget(label(QStringLiteral("&Password:"), Password), 2, 0);
    grid->addWidget(Password, 2, 1);
    grid->addWidget(label(QStringLiteral("&Database:"), Database), 3, 0);
    auto *dbRow = new QHBoxLayout;
    dbRow->addWidget(Database, 1);
    dbRow->addWidget(dbButton);
    grid->addLayout(dbRow, 3, 1);
    auto *flags = new QHBoxLayout;
    flags->addWidget(ReadOnlyCheckbox);
    flags->addStretch();
    flags->addWidget(ColorPanel);
    grid->addLayout(flags, 4, 1);
    grid->setColumnStretch(1, 1);

    OKButton =
        Button("OKButton", QStringLiteral("Login"), QStringLiteral("Login to your database"));
    OKButton->setDefault(true);
    CancelButton = Button("CancelButton", QStringLiteral("Close"),
                          QStringLiteral("Close this window without logging in"));
    auto *help = Button("HelpButton", QStringLiteral("Help"),
                        QStringLiteral("Open the help for this window"));
    OptionsButton = Button("OptionsButton", QStringLiteral("Options..."),
                           QStringLiteral("View or change your login and login list options"));
    // accept is virtual, so this connection reaches the override below, which checks the saved
    // login before the dialog closes.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { THelpManager::Instance().HelpTopic(QStringLiteral("LoginWindow"), this); });
    connect(OptionsButton, &QPushButton::clicked, this, &TRivazAForm::OptionsButtonClick);
    auto *buttonPanel = new QVBoxLayout;
    buttonPanel->addWidget(OKButton);
    buttonPanel->addWidget(CancelButton);
    buttonPanel->addWidget(help);
    buttonPanel->addStretch();
    buttonPanel->addWidget(OptionsButton);

    auto *topPanel = new QWidget;
    topPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QHBoxLayout(topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(LoginGroupBox, 1);
    top->addLayout(buttonPanel);
    // The login fields keep their height; a small window shortens the list instead.
    topPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(topPanel);
    layout->addWidget(BuildListArea(), 1);

    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &TRivazAForm::ShowFindPanel);
}

QWidget *TRivazAForm::BuildListArea()
{
    LoginListGroupBox = new QGroupBox(QStringLiteral("&Login List"));
    LoginListGroupBox->setObjectName(QStringLiteral("LoginListGroupBox"));
    LoginListView = new QTreeWidget;
    LoginListView->setObjectName(QStringLiteral("LoginListView"));
    LoginListView->setRootIsDecorated(false);
    LoginListView->setUniformRowHeights(true);
    // Several rows may be selected for editing and deleting; SelectionChanged fills the fields
    // only for a single one.
    LoginListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LoginListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LoginListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LoginListView->setContextMenuPolicy(Qt::CustomContextMenu);
    LoginListView->header()->setSectionsClickable(true);
    LoginListView->header()->setSortIndicatorShown(true);
    // A stretched last column would report the leftover width of the window, and ColumnWidths
    // would then store that instead of the width chosen for it.
    LoginListView->header()->setStretchLastSection(false);
    connect(LoginListView->header(), &QHeaderView::sectionClicked, this, &TRivazAForm::ColumnClick);
    connect(LoginListView, &QTreeWidget::itemSelectionChanged, this,
            &TRivazAForm::SelectionChanged);
    connect(LoginListView, &QTreeWidget::itemDoubleClicked, this, &TRivazAForm::DoubleClick);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("LoginListviewPopupMenu"));
    // Filled at the moment of opening, because the entries depend on the logins and the selection
    // at that time.
    connect(m_popupMenu, &QMenu::aboutToShow, this, [this] { FillFilterMenus(m_popupMenu); });
    connect(LoginListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_popupMenu->popup(LoginListView->viewport()->mapToGlobal(p));
    });
    m_filterMenu = new QMenu(this);
    m_filterMenu->setObjectName(QStringLiteral("FilterMenu"));
    connect(m_filterMenu, &QMenu::aboutToShow, this, [this] { FillFilterMenus(m_filterMenu); });

    // Find bar.
    FindPanel = new QWidget;
    FindPanel->setObjectName(QStringLiteral("FindPanel"));
    auto *closeFind = new QToolButton;
    closeFind->setObjectName(QStringLiteral("CloseFindButton"));
    closeFind->setText(QStringLiteral("x"));
    closeFind->setToolTip(QStringLiteral("Close find panel"));
    connect(closeFind, &QToolButton::clicked, this, &TRivazAForm::CloseFindPanel);
    FindEdit = new QLineEdit;
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setToolTip(QStringLiteral("Use Enter to search forward and Shift-Enter to search "
                                        "back or up and down arrows."));
    // Routes the key and focus events of the find field through eventFilter, which keeps Enter and
    // Escape away from the dialog.
    FindEdit->installEventFilter(this);
    // Changed text makes the next search begin at the first row instead of after the selected one.
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { FFindFresh = true; });
    auto *findButton = new QToolButton;
    findButton->setObjectName(QStringLiteral("FindEditButton"));
    findButton->setText(QStringLiteral("Find"));
    findButton->setShortcut(QKeySequence(Qt::Key_F3));
    connect(findButton, &QToolButton::clicked, this, &TRivazAForm::FindNext);
    auto *fl = new QHBoxLayout(FindPanel);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(closeFind);
    fl->addWidget(new QLabel(QStringLiteral("Find:")));
    fl->addWidget(FindEdit, 1);
    fl->addWidget(findButton);
    FindPanel->hide();

    auto *newButton =
        Button("NewButton", QStringLiteral("&New"), QStringLiteral("Create new login"));
    auto *editButton = Button("EditButton", QStringLiteral("&Edit"),
                              QStringLiteral("Edit one or more selected logins"));
    auto *deleteButton = Button("DeleteButton", QStringLiteral("&Delete"),
                                QStringLiteral("Delete one or more selected logins"));
    connect(newButton, &QPushButton::clicked, this, &TRivazAForm::NewButtonClick);
    connect(editButton, &QPushButton::clicked, this, &TRivazAForm::EditButtonClick);
    connect(deleteButton, &QPushButton::clicked, this, &TRivazAForm::DeleteButtonClick);
    FilterButton = new QToolButton;
    FilterButton->setObjectName(QStringLiteral("FilterButton"));
    FilterButton->setText(QStringLiteral("Filter"));
    FilterButton->setToolTip(QStringLiteral("Filter the login list using the selected login"));
    FilterButton->setMenu(m_filterMenu);
    FilterButton->setPopupMode(QToolButton::InstantPopup);
    auto *ioMenu = new QMenu(this);
    ioMenu->setObjectName(QStringLiteral("ImportExportMenu"));
    ioMenu->addAction(QStringLiteral("Load/Add Logins from File..."), this,
                      &TRivazAForm::LoadLoginsFromFile);
    ioMenu->addSeparator();
    ioMenu->addAction(QStringLiteral("Save Login List to File..."), this,
                      &TRivazAForm::SaveLoginsToFile);
    ImportExportButton = new QToolButton;
    ImportExportButton->setObjectName(QStringLiteral("ImportExportButton"));
    ImportExportButton->setText(QStringLiteral("Load/Save Logins"));
    ImportExportButton->setToolTip(
        QStringLiteral("Save or load logins.  This will not delete existing logins."));
    ImportExportButton->setMenu(ioMenu);
    ImportExportButton->setPopupMode(QToolButton::InstantPopup);
    // In a narrow window the buttons give up their padding before anything is cut.
    for (QWidget *b : {static_cast<QWidget *>(newButton), static_cast<QWidget *>(editButton),
                       static_cast<QWidget *>(deleteButton)})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->property("text").toString()) + 16);
    LoginListView->setMinimumHeight(0);
    auto *bl = new QHBoxLayout;
    bl->addWidget(newButton);
    bl->addWidget(editButton);
    bl->addWidget(deleteButton);
    bl->addStretch();
    bl->addWidget(FilterButton);
    bl->addWidget(ImportExportButton);

    auto *v = new QVBoxLayout(LoginListGroupBox);
    v->setContentsMargins(6, 4, 6, 6);
    v->setSpacing(4);
    v->addWidget(LoginListView, 1);
    v->addWidget(FindPanel);
    v->addLayout(bl);
    return LoginListGroupBox;
}

// Builds one icon per tab colour name, in the same order as TabColorNames. FillLoginList picks
// them by GetColorIndexFromName, so the two orders must agree.
void TRivazAForm::BuildColorImages()
{
    const QColor window = palette().color(QPalette::Base);
    for (int i = 0; i < TabColorNames().size(); ++i) {
        QPixmap pm(16, 16);
        // The background is see-through, as the image list's transparent window colour was.
        pm.fill(Qt::transparent);
        // Index 0 stands for no colour and stays blank. The others get a 10 by 10 square with a 3
        // pixel margin in the 16 by 16 image.
        if (i > 0) {
            QPainter p(&pm);
            p.fillRect(QRect(3, 3, 10, 10), GetColorFromName(TabColorNames().at(i), window));
        }
        FColorImages << QIcon(pm);
    }
}

void TRivazAForm::SetProtocols(const QStringList &DisplayNames)
{
    // Noted before clear() empties the box, so that the type shown can be found again in the new
    // names.
    const QString present = ProtocolComboBox->currentText();
    ProtocolComboBox->clear();
    ProtocolComboBox->addItems(DisplayNames);
    // Without a type to keep (a first start has no last login) the list shows its first type:
    // a drop-down list that offers types never opens blank.
    const int kept = ProtocolComboBox->findText(present, Qt::MatchFixedString);
    // The lookup ignores letter case. A type that is gone gives -1 and is replaced by the first
    // entry, while an empty list leaves the index at -1.
    ProtocolComboBox->setCurrentIndex(kept >= 0 || DisplayNames.isEmpty() ? kept : 0);
}

void TRivazAForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
    // LoadWindowSettings chooses this field before the window appears. It is null when the window
    // is shown without that call, and the focus is then left to Qt.
    if (m_firstFocus)
        m_firstFocus->setFocus();
}

void TRivazAForm::LoadWindowSettings()
{
    // What other running copies stored since the list was read shows from the start.
    RefreshList();
    FSession.ReadRestrictions(FOpt);
    // The restrictions were just read again, so both buttons are set on each opening and not only
    // on the first.
    OptionsButton->setEnabled(!FSession.NoOptions);
    ImportExportButton->setEnabled(!FSession.Limit);
    FSession.LoadOptions();
    if (FFirstTimeOpenedForInstance) {
        // The list has to be sorted before FillLoginList runs, since the rows simply follow the
        // list's order.
        FSession.LoadSort();
        if (FSession.ReadOnlyForced) {
            // Must come before the last login is shown: ShowLoginItem leaves a disabled check box
            // as it is, which keeps the forced tick in place.
            ReadOnlyCheckbox->setChecked(true);
            ReadOnlyCheckbox->setEnabled(false);
        }
        if (FSession.LoadLastLogin())
            ShowLoginItem(&FSession.LocalLoginItem());
        // The columns have to exist before the rows are filled and before columnCount() is passed
        // on as the expected number of stored widths.
        BuildColumns();
        FillLoginList();
        // The else belongs to this if, not to the loop. Stored widths are used only when their
        // number matches the columns; otherwise the columns are sized to their contents.
        if (const auto widths = FSession.LoadColWidths(LoginListView->columnCount()))
            for (int i = 0; i < widths->size(); ++i)
                LoginListView->header()->resizeSection(i, widths->at(i));
        else
            AutosizeColumns();
        const TLoginItem &last = FSession.LocalLoginItem();
        const int row =
            last.KeyName().isEmpty() ? -1 : FSession.List().GetIndexOfLoginItem(last.KeyName());
        if (row >= 0) {
            // Selecting the row fires SelectionChanged, so the saved login itself becomes current
            // in place of the local copy of the last login.
            SelectRow(row);
            // The row below is scrolled into view first and the row itself afterwards, so that
            // where possible the login does not sit at the very bottom edge.
            if (row + 1 < LoginListView->topLevelItemCount())
                LoginListView->scrollToItem(LoginListView->topLevelItem(row + 1));
            LoginListView->scrollToItem(LoginListView->topLevelItem(row));
        } else if (LoginListView->topLevelItemCount() == 1 && !FSession.Current()) {
            // Nothing remembered and one login to choose: it is the one.
            SelectRow(0);
        }
    }
    // From here on RefreshList may refill the rows, because the columns are built.
    FFirstTimeOpenedForInstance = false;
    // The user name gets the focus when it is empty or when the option asks for it. Otherwise the
    // password is the next thing to type, and selecting its text lets typing replace it.
    if (UserName->text().isEmpty() || FSession.Options.FocusUsername) {
        UserName->selectAll();
        m_firstFocus = UserName;
    } else {
        Password->selectAll();
        m_firstFocus = Password;
    }
    m_firstFocus->setFocus();
}

bool TRivazAForm::Execute()
{
    LoadWindowSettings();
    // Runs after the settings are loaded and directly before the dialog opens, so its position
    // wins over one set earlier.
    CentreOnMainWindow(*this);
    SetUnattendedReason(*this, QStringLiteral("No login was made: no saved login was named (-u)"));
    const int result = ExecDialog(*this);
    // Sort order, column widths and placement are kept whether the user logged in or closed the
    // window.
    SaveWindowSettings();
    FApp.SaveFormStateEx(this, TLoginSession::PlacementKey());
    return result == QDialog::Accepted;
}

void TRivazAForm::SaveWindowSettings()
{
    FSession.SaveWindowSettings(ColumnWidths());
}

TLoginFields TRivazAForm::Fields() const
{
    // The values fill TLoginFields by position, so they must stay in the order in which its
    // members are declared.
    return {ProtocolComboBox->currentText(), UserName->text(), Password->text(), Database->text(),
            ReadOnlyCheckbox->isChecked()};
}

void TRivazAForm::NotifyGoodLogin()
{
    // True means that the typed login was added to the list. The fields are then tied to the new
    // record, and the rows are rebuilt to include it.
    if (FSession.NotifyGoodLogin(Fields())) {
        ShowLoginItem(FSession.Current());
        FillLoginList();
    }
    SaveWindowSettings();
}

// Makes the item current and copies it into the fields. A null item only detaches: the field
// contents stay, which is why accept clears them itself when the login is gone.
void TRivazAForm::ShowLoginItem(TLoginItem *Item)
{
    FSession.SetCurrent(Item);
    if (!Item)
        return Detach();
    QString key = Item->KeyName();
    // A group box title reads "&" as a shortcut mark, so "R&D" has to be passed as "R&&D" to show
    // correctly.
    key.replace(QLatin1Char('&'), QStringLiteral("&&"));
    LoginGroupBox->setTitle(QStringLiteral("Login: ") + key);
    // A protocol that is not among the entries gives -1 and leaves the box without a selection.
    ProtocolComboBox->setCurrentIndex(
        ProtocolComboBox->findText(Item->Protocol, Qt::MatchFixedString));
    UserName->setText(Item->Username);
    Password->setText(Item->Password());
    Database->setText(Item->Database);
    // The box is disabled when read-only is forced, and the login's own setting must not untick it
    // then.
    if (ReadOnlyCheckbox->isEnabled())
        ReadOnlyCheckbox->setChecked(Item->ReadOnly);
    // An index of 0 or below means that there is no colour to show, so the panel is hidden.
    const int colour = GetColorIndexFromName(Item->BGColor());
    if (colour > 0) {
        ColorPanel->setText(QStringLiteral("Tab Color: ") + Item->BGColor());
        QPalette p = ColorPanel->palette();
        p.setColor(QPalette::Window, GetColorFromName(Item->BGColor(), QColor()));
        p.setColor(QPalette::WindowText, Qt::black);
        ColorPanel->setPalette(p);
        ColorPanel->show();
    } else {
        ColorPanel->hide();
    }
}

void TRivazAForm::accept()
{
    TLoginItem *current = FSession.Current();
    // Only a login from the saved list is compared with the store. Typed fields and the local copy
    // of the last login have no list record behind them and go straight to QDialog::accept.
    if (current && current != &FSession.LocalLoginItem()) {
        // Read before the refresh, because a login that turns out to be gone is freed there and
        // the message still needs its key.
        const QString key = FSession.List().ListKeyOf(current);
        switch (RefreshList()) {
        case TStoredCurrent::Same:
            break;
        case TStoredCurrent::Changed:
            ShowMessageDialog(QStringLiteral("The saved login \"%1\" was changed by another "
                                             "running copy. The window shows it as it is stored "
                                             "now: check it and log in again.")
                                  .arg(key),
                              mtInformation, {mbOK}, mbOK, this);
            // Returning without QDialog::accept keeps the window open, so the user can look at the
            // new values and try again.
            return;
        case TStoredCurrent::Gone:
            // Nothing of it is left to log in with.
            UserName->clear();
            Password->clear();
            Database->clear();
            TellGone(key);
            return;
        }
    }
    QDialog::accept();
}

// Brings the list up to date with the store and reports what happened to the current login.
// Pointers to records taken before this call may be dead afterwards; callers keep list keys and
// look the records up again.
TRivazAForm::TStoredCurrent TRivazAForm::RefreshList()
{
    TLoginListManager &list = FSession.List();
    TLoginItem *current = FSession.Current();
    // The local last-login record is not part of the list, so there is no stored state to compare
    // it with and the result stays Same.
    if (current == &FSession.LocalLoginItem())
        current = nullptr;
    // Key, password and read-only state are copied before Refresh. Afterwards the record may be
    // freed or already hold the new values, and what the user typed could no longer be told apart.
    const QString key = current ? list.ListKeyOf(current) : QString();
    const QString shownPassword = current ? current->Password() : QString();
    const bool shownReadOnly = current && current->ReadOnly;
    const TLoginListRefresh found = list.Refresh();
    TStoredCurrent result = TStoredCurrent::Same;
    if (current && found.Gone.contains(key, Qt::CaseInsensitive)) {
        result = TStoredCurrent::Gone;
        // Drops the session's pointer to the freed record before the rows are rebuilt, since
        // FillLoginList looks up the current login.
        ShowLoginItem(nullptr);
    } else if (current && found.Changed.contains(key, Qt::CaseInsensitive)) {
        result = TStoredCurrent::Changed;
        // What the user typed over the login shown is the user's; the rest is as stored.
        const QString typed = Password->text();
        const bool checked = ReadOnlyCheckbox->isChecked();
        ShowLoginItem(current);
        // Suppose "a" was shown and the store now holds "c". If the user typed "b", the field goes
        // back to "b"; if "a" was left untouched, it shows "c". The Read Only box follows the same
        // rule.
        if (typed != shownPassword)
            Password->setText(typed);
        if (ReadOnlyCheckbox->isEnabled() && checked != shownReadOnly)
            ReadOnlyCheckbox->setChecked(checked);
    }
    // The rows hold the records: those of gone logins were freed.
    if (found.Any() && !FFirstTimeOpenedForInstance)
        FillLoginList();
    return result;
}

// Takes the key and not the record, because the record no longer exists when this is called.
void TRivazAForm::TellGone(const QString &Key)
{
    ShowMessageDialog(QStringLiteral("The saved login \"%1\" is no longer stored: another "
                                     "running copy renamed or deleted it. The list shows the "
                                     "saved logins as they are stored now.")
                          .arg(Key),
                      mtInformation, {mbOK}, mbOK, this);
}

// Unties the fields from the saved login but leaves their contents. With no current login, a good
// login made from these fields can be added to the list automatically.
void TRivazAForm::Detach()
{
    FSession.SetCurrent(nullptr);
    LoginGroupBox->setTitle(QStringLiteral("Simple Login"));
    ColorPanel->hide();
}

void TRivazAForm::SelectionChanged()
{
    const QList<QTreeWidgetItem *> rows = LoginListView->selectedItems();
    // With no row or several rows selected the fields keep what they show, as there is no single
    // login to take them from.
    if (rows.size() == 1)
        ShowLoginItem(ItemOf(rows.first()));
}

void TRivazAForm::DoubleClick()
{
    // Without a password the double click moves to that field instead of trying to log in. accept
    // may still keep the window open if the stored login has changed.
    if (!LoginListView->selectedItems().isEmpty() && !Password->text().isEmpty())
        accept();
    else
        Password->setFocus();
}

void TRivazAForm::BuildColumns()
{
    QStringList captions;
    FColumnsAutosizeMinWidth.clear();
    const QFontMetrics fm(LoginListView->header()->font());
    // Elsewhere column numbers are cast to TViewItem and back, for the sort mark and for header
    // clicks. The columns must therefore follow the enum's order, and the row texts in
    // FillLoginList must match it too.
    for (int v = viKeyName; v <= viComment; ++v) {
        const QString caption = GetViewItemCaption(TViewItem(v));
        captions << caption;
        // Caption width plus 30 pixels, which is also the lower limit that AutosizeColumns uses
        // later.
        FColumnsAutosizeMinWidth << fm.horizontalAdvance(caption) + 30;
    }
    LoginListView->setHeaderLabels(captions);
    for (int i = 0; i < captions.size(); ++i)
        LoginListView->header()->resizeSection(i, FColumnsAutosizeMinWidth.at(i) + 1);
}

void TRivazAForm::FillLoginList()
{
    TLoginListManager &list = FSession.List();
    LoginListView->setUpdatesEnabled(false);
    // Clearing and reselecting rows would otherwise fire SelectionChanged, which would write the
    // saved login over whatever the user has typed.
    const QSignalBlocker block(LoginListView);
    LoginListView->clear();
    // Asked once for the whole list: when no login has a colour, the rows get no icons and the
    // names need no indent.
    const bool colours = list.HasColors();
    for (int i = 0; i < list.Count(); ++i) {
        TLoginItem *item = list.GetLoginItem(i);
        auto *row =
            new QTreeWidgetItem(LoginListView, {item->KeyName(), item->Protocol, item->Username,
                                                item->Database, item->Category, item->Comment});
        // ItemOf reads this address back. It becomes invalid when the list frees the record, so
        // the rows must be rebuilt after that.
        row->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(item)));
        // Rows without a colour get the blank image, so that every key starts in line.
        if (colours)
            row->setIcon(0, FColorImages.value(GetColorIndexFromName(item->BGColor())));
    }
    // A direction of 1 shows as ascending and any other value as descending, the same test that
    // ColumnClick uses.
    LoginListView->header()->setSortIndicator(
        int(list.SortColumn), list.SortDirection == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (TLoginItem *current = FSession.Current()) {
        // Negative when the current login is not among the list's rows, as with the local
        // last-login record. Nothing is selected in that case.
        const int row = list.GetIndexOfLoginItem(current);
        if (row >= 0) {
            LoginListView->topLevelItem(row)->setSelected(true);
            // NoUpdate moves the keyboard position without touching the selection made in the line
            // before.
            LoginListView->setCurrentItem(LoginListView->topLevelItem(row), 0,
                                          QItemSelectionModel::NoUpdate);
        }
    }
    LoginListView->setUpdatesEnabled(true);
}

void TRivazAForm::AutosizeColumns()
{
    for (int i = 0; i < LoginListView->columnCount(); ++i) {
        LoginListView->resizeColumnToContents(i);
        const int minimum = FColumnsAutosizeMinWidth.value(i);
        const int w = LoginListView->header()->sectionSize(i);
        // qBound needs its lower limit not to exceed the upper one, hence the separate case. With
        // a minimum of 90, contents of 60 give 90, 150 stays 150 and 420 gives 200; a minimum of
        // 230 gives 200.
        LoginListView->header()->resizeSection(i, minimum > kMaxAutosizeWidth
                                                      ? kMaxAutosizeWidth
                                                      : qBound(minimum, w, kMaxAutosizeWidth));
    }
}

QList<int> TRivazAForm::ColumnWidths() const
{
    QList<int> widths;
    for (int i = 0; i < LoginListView->columnCount(); ++i)
        widths << LoginListView->header()->sectionSize(i);
    return widths;
}

void TRivazAForm::ColumnClick(int Column)
{
    TLoginListManager &list = FSession.List();
    // A second click on the sorted column turns the direction between 1 and -1; a click on another
    // column starts ascending.
    if (int(list.SortColumn) == Column)
        list.SortDirection = list.SortDirection == 1 ? -1 : 1;
    else
        list.SortDirection = 1;
    list.SortColumn = TViewItem(Column);
    list.Sort();
    // The rows carry no order of their own, so a new sort shows only after they are rebuilt.
    FillLoginList();
}

void TRivazAForm::FillFilterMenus(QMenu *Menu)
{
    // clear() drops the actions but not the submenus made by addMenu.
    qDeleteAll(Menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    // Both menus are rebuilt on each opening. Without removing the old entries and submenus first,
    // they would pile up.
    Menu->clear();
    // The context menu and the filter button share the filter entries. Searching and autosizing
    // are added only to the context menu.
    if (Menu == m_popupMenu) {
        QAction *search =
            Menu->addAction(QStringLiteral("&Search"), this, &TRivazAForm::ShowFindPanel);
        search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        search->setToolTip(QStringLiteral("Opens the search panel to find login items"));
        Menu->addSeparator();
    }
    for (const auto &f : kFilterMenus)
        FillFilterMenu(Menu->addMenu(QString::fromLatin1(f.caption)), f.column);
    Menu->addAction(QStringLiteral("C&lear Filter"), this, &TRivazAForm::ClearFilter);
    if (Menu == m_popupMenu) {
        Menu->addSeparator();
        Menu->addAction(QStringLiteral("Autosize all columns"), this,
                        &TRivazAForm::AutosizeColumns);
    }
}

void TRivazAForm::FillFilterMenu(QMenu *Menu, TViewItem Column)
{
    Menu->clear();
    // Whether a row is selected is passed on, since the entries offered may depend on it.
    const QList<TLoginItem *> selected = SelectedItems();
    for (const TLoginFilterEntry &entry :
         LoginFilterEntries(FSession.List(), Column, !selected.isEmpty())) {
        QString caption = entry.Caption;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = Menu->addAction(caption);
        // The value travels in the action's data: a caption has "&" doubled and may be cut.
        action->setData(QVariantList{int(entry.kind), entry.Value, entry.Prefix});
        // The column is captured by value and the rest is read from the action's data, in the
        // order in which setData stored it: kind, value, prefix.
        connect(action, &QAction::triggered, this, [this, action, Column] {
            const QVariantList data = action->data().toList();
            TLoginFilterEntry chosen;
            chosen.kind = TLoginFilterEntry::Kind(data.value(0).toInt());
            chosen.Value = data.value(1).toString();
            chosen.Prefix = data.value(2).toBool();
            // The selection is read again when the entry is chosen, and the filter works from its
            // first row, or from null when nothing is selected.
            const QList<TLoginItem *> rows = SelectedItems();
            const QString title = ApplyLoginFilter(FSession.List(), Column, chosen,
                                                   rows.isEmpty() ? nullptr : rows.first());
            // An empty title is taken as no filter to show, so title and rows stay as they are.
            if (title.isEmpty())
                return;
            LoginListGroupBox->setTitle(
                QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
            FillLoginList();
        });
    }
}

void TRivazAForm::ClearFilter()
{
    FSession.List().ClearFilter();
    LoginListGroupBox->setTitle(QStringLiteral("Login List"));
    // The list's count and indexes change with the filter, so the rows have to be rebuilt to match
    // them again.
    FillLoginList();
}

void TRivazAForm::ShowFindPanel()
{
    FindPanel->show();
    FindEdit->setFocus();
    // Opening the panel starts a new search from the first row, even when the text is still the
    // one used before.
    FFindFresh = true;
}

void TRivazAForm::CloseFindPanel()
{
    // Moving the focus to the list sends FindEdit a FocusOut, and eventFilter then makes OKButton
    // the default button again.
    LoginListView->setFocus();
    FindPanel->hide();
}

bool TRivazAForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FindEdit) {
        if (event->type() == QEvent::FocusIn) {
            // Enter and Escape belong to the find bar while it has the keyboard.
            OKButton->setDefault(false);
            FFindFresh = true;
        } else if (event->type() == QEvent::FocusOut) {
            // Gives Enter back to the login button as soon as the find field loses the keyboard.
            OKButton->setDefault(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            switch (key) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                FindNext();
                // Returning true ends the event here. Passed on, Enter could reach the dialog's
                // default handling, and Escape would close the whole window instead of the find
                // bar.
                return true;
            case Qt::Key_Escape:
                CloseFindPanel();
                return true;
            case Qt::Key_Up:
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRivazAForm::FindNext()
{
    TLoginListManager &list = FSession.List();
    if (list.Count() == 0)
        return;
    int start = 0;
    if (!FFindFresh) {
        const QList<QTreeWidgetItem *> rows = LoginListView->selectedItems();
        // Continues below the selected row: with row 4 selected the search starts at 5. Without a
        // selection it starts at 0.
        start = rows.isEmpty() ? 0 : LoginListView->indexOfTopLevelItem(rows.first()) + 1;
    }
    // A negative result means no hit from the start row on. The selection then stays, and the next
    // call begins at the top, so repeated searching goes round the list.
    const int hit = FindLoginRow(list, FindEdit->text(), start);
    if (hit < 0) {
        FFindFresh = true; // the next search starts from the top again
        return;
    }
    FFindFresh = false;
    // The selection signal also shows the login that was found in the fields, just as a click on
    // its row would.
    SelectRow(hit);
}

void TRivazAForm::SelectRow(int Row)
{
    QTreeWidgetItem *row = LoginListView->topLevelItem(Row);
    if (!row)
        return;
    // Clearing first leaves exactly one row selected at the end. SelectionChanged ignores the
    // empty state in between and reacts to the single row.
    LoginListView->clearSelection();
    LoginListView->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    row->setSelected(true);
    LoginListView->scrollToItem(row);
}

QList<TLoginItem *> TRivazAForm::SelectedItems() const
{
    QList<TLoginItem *> items;
    // Walks the rows from top to bottom, so the result follows the order on screen and not the
    // order of clicking. The pointers are good until the list frees records, for instance in a
    // refresh.
    for (int i = 0; i < LoginListView->topLevelItemCount(); ++i)
        if (LoginListView->topLevelItem(i)->isSelected())
            items << ItemOf(LoginListView->topLevelItem(i));
    return items;
}

void TRivazAForm::PrepareEditor(TRivazAEditForm &Editor, const QString &CaptionSuffix)
{
    Editor.setWindowTitle(Editor.windowTitle() + CaptionSuffix);
    for (int i = 0; i < ProtocolComboBox->count(); ++i)
        Editor.ProtocolComboBox->addItem(ProtocolComboBox->itemText(i));
    // The same index fits because the entries were copied in the same order; this relies on the
    // editor's box starting empty.
    Editor.ProtocolComboBox->setCurrentIndex(ProtocolComboBox->currentIndex());
    QStringList categories;
    FSession.List().FillLoginStringList(viCategory, categories);
    categories.removeAll(QString());
    Editor.CategoryComboBox->addItems(categories);
    // Adding entries to an empty combo box selects the first one. Clearing the text afterwards
    // keeps a new login from silently getting that category.
    Editor.CategoryComboBox->setEditText(QString());
    Editor.TestLogin = TestLogin;
    Editor.BuildConnectString = BuildConnectString;
    // Done for each way of opening the editor, so none of them offers a password that could not be
    // stored.
    if (!FSession.PasswordsAllowed())
        Editor.DisablePassword();
}

void TRivazAForm::TakeEditorFields(const TRivazAEditForm &Editor, TLoginItem &Item) const
{
    QString name = Editor.NameEdit->text().trimmed();
    // A blank name is built from type and user: "PostgreSQL" and "anna" give "PostgreSQL anna".
    if (name.isEmpty())
        name =
            Editor.ProtocolComboBox->currentText() + QLatin1Char(' ') + Editor.UsernameEdit->text();
    Item.SetKeyName(name);
    Item.Protocol = Editor.ProtocolComboBox->currentText();
    Item.Username = Editor.UsernameEdit->text();
    // Sets an empty password while saving is not allowed, which also removes one that the record
    // held before.
    Item.SetPassword(FSession.PasswordsAllowed() ? Editor.PasswordEdit->text() : QString());
    Item.Database = Editor.DatabaseEdit->text();
    Item.Category = Editor.CategoryComboBox->currentText();
    Item.Comment = Editor.CommentEdit->text();
    Item.ReadOnly = Editor.ReadOnlyCheckBox->isChecked();
    Item.SetBGColor(Editor.ColorComboBox->currentText());
    Item.AutoCommit = Editor.AutoCommitCheckBox->isChecked();
    // A box without a selection reports -1, which would turn into 255 in the unsigned field; it is
    // stored as 0 instead.
    Item.IsolationLevel = uint8_t(qMax(0, Editor.IsolationLevelComboBox->currentIndex()));
    Item.AutoScript = Editor.AutoScriptEdit->text();
}

void TRivazAForm::AfterEdit(TLoginItem *Item)
{
    // The login has to be current before the rows are filled, because FillLoginList selects the
    // row of the current login.
    ShowLoginItem(Item);
    FillLoginList();
    // With the first login in the list there is content to measure for the first time, so the
    // columns are fitted now.
    if (FSession.List().Count() == 1)
        AutosizeColumns();
    ScrollToCurrent();
}

void TRivazAForm::ScrollToCurrent()
{
    // There may be no current row, for example in an empty list.
    if (QTreeWidgetItem *row = LoginListView->currentItem())
        LoginListView->scrollToItem(row);
}

void TRivazAForm::NewButtonClick()
{
    TRivazAEditForm editor(this);
    PrepareEditor(editor, QStringLiteral(" - New Login Item"));
    // The new login starts from what stands in the window's fields, so a login typed there can be
    // saved without typing it again.
    editor.UsernameEdit->setText(UserName->text());
    if (FSession.PasswordsAllowed())
        editor.PasswordEdit->setText(Password->text());
    editor.DatabaseEdit->setText(Database->text());
    editor.ColorComboBox->setCurrentIndex(0);
    editor.SetColorSample();
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    // Created only after the dialog was accepted, so cancelling leaves no record to clean up.
    auto *item = new TLoginItem;
    TakeEditorFields(editor, *item);
    FSession.List().Add(item);
    AfterEdit(item);
}

void TRivazAForm::EditButtonClick()
{
    const QList<TLoginItem *> selected = SelectedItems();
    if (selected.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Please select a login item first."), mtInformation,
                          {mbOK}, mbOK, this);
        return;
    }
    if (selected.size() > 1)
        return EditMultipleItems();
    TLoginItem *item = selected.first();
    // The login is edited as it is stored now.
    const QString listKey = FSession.List().ListKeyOf(item);
    RefreshList();
    item = FSession.List().GetLoginItem(listKey);
    if (!item)
        return TellGone(listKey);
    TRivazAEditForm editor(this);
    PrepareEditor(editor, QStringLiteral(" - Editing existing Login Item"));
    editor.ProtocolComboBox->setCurrentIndex(
        editor.ProtocolComboBox->findText(item->Protocol, Qt::MatchFixedString));
    editor.UsernameEdit->setText(item->Username);
    if (FSession.PasswordsAllowed())
        editor.PasswordEdit->setText(item->Password());
    editor.DatabaseEdit->setText(item->Database);
    editor.ReadOnlyCheckBox->setChecked(item->ReadOnly);
    editor.AutoCommitCheckBox->setChecked(item->AutoCommit);
    editor.NameEdit->setText(item->KeyName());
    editor.CategoryComboBox->setEditText(item->Category);
    editor.CommentEdit->setText(item->Comment);
    editor.SetColorName(item->BGColor());
    // Levels 0 to 4 are used as the index directly; a larger stored value shows the first entry.
    editor.IsolationLevelComboBox->setCurrentIndex(item->IsolationLevel <= 4 ? item->IsolationLevel
                                                                             : 0);
    editor.AutoScriptEdit->setText(item->AutoScript);
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    // One locked update of the store: on failure memory goes back to what is stored.
    const QString before = item->AsString();
    const QString originalKey = item->KeyName();
    TakeEditorFields(editor, *item);
    // The record itself is passed along, so that its own unchanged name can be told apart from a
    // name held by another login.
    item->SetKeyName(FSession.List().UnusedKey(item->KeyName(), item));
    bool stored = false;
    try {
        // The original key is needed here because the store still holds the login under its old
        // name, while the record already carries the new one.
        stored = FSession.List().SaveModifiedItem(originalKey, item);
    } catch (const Exception &e) {
        item->SetAsString(before);
        // The list is sorted and the rows are rebuilt around the restored values before the
        // message appears.
        FSession.List().Sort();
        FillLoginList();
        ShowMessageDialog(e.Message(), mtError, {mbOK}, mbOK, this);
        return;
    }
    if (!stored) {
        // Another running copy's change stands (the user was told): the list shows it.
        item->SetAsString(before);
        RefreshList();
        return;
    }
    // A renamed login goes through SortRenamed with its record; when the name is unchanged, a
    // plain sort is enough for the other edited fields.
    if (item->KeyName() != originalKey)
        FSession.List().SortRenamed(item);
    else
        FSession.List().Sort();
    AfterEdit(item);
}

void TRivazAForm::EditMultipleItems()
{
    const QList<TLoginItem *> selected = SelectedItems();
    TRivazAEditForm editor(this);
    PrepareEditor(editor, QStringLiteral(" - Editing Multiple Items"));
    editor.SetMultiEdit(FSession.PasswordsAllowed());
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    if (ShowMessageDialog(QStringLiteral("Change multiple login items?"), mtInformation,
                          {mbYes, mbNo}, mbYes, this) != mrYes)
        return;
    TMultiEditValues values;
    values.UserName = editor.UsernameEdit->text();
    values.Password = editor.PasswordEdit->isVisible() || FSession.PasswordsAllowed()
                          ? editor.PasswordEdit->text()
                          : TMultiEditValues::NoChangeText();
    values.Database = editor.DatabaseEdit->text();
    values.Category = editor.CategoryComboBox->currentText();
    values.Comment = editor.CommentEdit->text();
    values.Color = editor.ColorComboBox->currentText();
    // A partly checked box means that the logins keep their own setting, so ReadOnly is left unset
    // in the values.
    if (editor.ReadOnlyCheckBox->checkState() != Qt::PartiallyChecked)
        values.ReadOnly = editor.ReadOnlyCheckBox->checkState() == Qt::Checked;
    // The logins are changed as they are stored now.
    QStringList keys;
    // Keys are collected before the refresh, as some of the selected records may be freed by it.
    for (const TLoginItem *item : selected)
        keys << FSession.List().ListKeyOf(item);
    RefreshList();
    bool refused = false;
    for (const QString &key : std::as_const(keys)) {
        // Looked up one by one, so a login that has gone meanwhile is reported and skipped while
        // the others are still changed.
        TLoginItem *item = FSession.List().GetLoginItem(key);
        if (!item) {
            TellGone(key);
            continue;
        }
        // Each login has its own copy to go back to. A failed save undoes that login alone, and
        // those already stored keep their changes.
        const QString before = item->AsString();
        values.ApplyTo(*item, FSession.PasswordsAllowed());
        try {
            if (!FSession.List().SaveModifiedItem(item->KeyName(), item)) {
                item->SetAsString(before);
                refused = true;
            }
        } catch (const Exception &e) {
            item->SetAsString(before);
            ShowMessageDialog(e.Message(), mtError, {mbOK}, mbOK, this);
        }
    }
    if (refused)
        RefreshList();
    // The fields may still show the values from before the change, so the current login is shown
    // again if it was among the edited ones.
    if (TLoginItem *current = FSession.Current();
        current && keys.contains(FSession.List().ListKeyOf(current), Qt::CaseInsensitive))
        ShowLoginItem(current);
    FSession.List().Sort();
    FillLoginList();
}

void TRivazAForm::DeleteButtonClick()
{
    const QList<TLoginItem *> selected = SelectedItems();
    if (selected.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Please select a login item first."), mtInformation,
                          {mbOK}, mbOK, this);
        return;
    }
    const QString question = selected.size() == 1
                                 ? QStringLiteral("Delete selected item?")
                                 : QStringLiteral("Delete %1 selected items?").arg(selected.size());
    // No is the default answer, so a hasty Enter does not delete anything.
    if (ShowMessageDialog(question, mtConfirmation, {mbYes, mbNo}, mbNo, this) != mrYes)
        return;
    bool kept = false;
    for (TLoginItem *item : selected) {
        const bool current = item == FSession.Current();
        // The session must not keep pointing at a record that the list is about to remove, so the
        // fields are detached before the attempt.
        if (current)
            Detach();
        // A login that could not be deleted stays (the list or the registry has said why).
        if (!FSession.List().Delete(item, true)) {
            kept = true;
            // The login is still there after all, so it becomes the current one again.
            if (current)
                ShowLoginItem(item);
        }
    }
    // One another running copy changed meanwhile shows as it is stored now.
    if (kept)
        RefreshList();
    // Needed even when some logins were kept, since the rows of the deleted ones would still hold
    // their old addresses.
    FillLoginList();
}

void TRivazAForm::SaveLoginsToFile()
{
    FSession.List().ExportToFile();
}

void TRivazAForm::LoadLoginsFromFile()
{
    FSession.List().ImportFromFile();
    // Loading may have added logins, so the rows are rebuilt whatever the outcome was.
    FillLoginList();
}

void TRivazAForm::DatabaseButtonClick()
{
    // The connect string helper is optional; without one the button does nothing. Its result
    // replaces the database text, with the current text given as the starting point.
    if (BuildConnectString)
        Database->setText(
            BuildConnectString(this, ProtocolComboBox->currentText(), Database->text()));
}

void TRivazAForm::OptionsButtonClick()
{
    // Stands in when no protocol map is set, so the form has a map to refer to. Declared before
    // the form, it also outlives it.
    TProtocolMap empty;
    TRivazAOptionsForm form(ProtocolMap ? *ProtocolMap : empty, this);
    form.SetOptions(FSession.Options, FSession.ForceNoPasswords);
    form.SetProtocol(ProtocolComboBox->currentText());
    if (ExecDialog(form) != QDialog::Accepted)
        return;
    // The order of the tests matters: the changes are handed to the map first, and the properties
    // are saved only when something did change and a save function is set.
    if (ProtocolMap && form.SaveLibraryChanges(*ProtocolMap) && SaveProtocolProperties)
        SaveProtocolProperties();
    // The session takes the options before saving, because SaveOptions writes the session's own
    // copy. A forced password restriction is respected in TakeOptions.
    FSession.TakeOptions(form.Options());
    FSession.SaveOptions();
}
