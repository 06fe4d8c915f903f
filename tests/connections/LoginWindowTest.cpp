// The login window and its dialogs offscreen, over a temporary registry: first focus, stored
// column widths, the last login, detaching by typing, filters, find bar, edit, multi-edit,
// delete, import and export, the options dialog and the alias dialogs. With
// TAVRIMOOR_SCREENSHOT_DIR set, each window is also saved there as a PNG to be looked at.
#include "connections/loginwindow/LoginWindow.h"
#include "connections/loginwindow/LoginWindowSetup.h"
#include "connections/aliases/AliasEditorForm.h"
#include "connections/aliases/AliasListForm.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ProtocolMap.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/DBClientForm.h"
#include "connections/loginwindow/DBEditForm.h"
#include "connections/loginwindow/LoginEditForm.h"
#include "connections/loginwindow/LoginOptionsForm.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/lists/KVPairList.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "../editoraids/QtPrinters.h"

namespace {

// Drives the login window and its dialogs through their public widgets, key events and click
// handlers, then checks the widgets, the list in memory and what was stored in the registry. Most
// tests use the fixture: Add fills the list, Open builds a window over it, and Rows and
// SelectedRows read the result back. Dialogs never wait for a person: an answer is queued in the
// scripted provider before the call that opens the dialog. Settings and restrictions a window
// should start with must likewise be in place before Open. The tests on single dialogs and on the
// setup function build their own provider and scope instead.
const QString kProgramKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor");

// An option handler filled by the test itself. SetupOptions adds nothing, so a restriction comes
// in through Set.
class TRestrictions : public TBaseOptionHandler
{
public:
    TRestrictions() : TBaseOptionHandler(kProgramKey, QStringLiteral("Options")) {}
    // Options are kept as text, so Set("ReadOnly", true) adds the option with the value "1" and
    // false adds "0".
    void Set(const QString &name, bool on) { AddOption(name, on ? "1" : "0"); }
    void SetupOptions() override {}
};

// Returns at once when the variable is unset or empty, so an ordinary run neither shows the window
// here nor writes a file. The window stays shown afterwards.
void Screenshot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    // Lets the pending show, layout and paint events run, so the grab shows the window as laid
    // out.
    QApplication::processEvents();
    w.grab().save(dir + "/" + name + ".png");
}

class LoginWindow : public testing::Test
{
protected:
    // Empties the whole software tree, so it must run against the temporary registry. Tests that
    // loop over cases also call it by hand to start each pass without the logins of the pass
    // before.
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        app.SetRegKey(kProgramKey);
    }

    // Fills the fields before list.Add, because Open loads the list again and has to find them
    // stored. The item is handed to the list and not deleted here. A test that changes it through
    // the returned pointer calls SaveModifiedItem before Open, or the reload would lose the
    // change.
    TLoginItem *Add(const QString &key, const QString &user, const QString &db,
                    const QString &protocol = "PostgreSQL")
    {
        auto *item = new TLoginItem;
        item->SetKeyName(key);
        item->Protocol = protocol;
        item->Username = user;
        item->Database = db;
        list.Add(item);
        return item;
    }

    // The window over the list as stored now.
    TRivazAForm &Open()
    {
        // Reads the logins from the registry again, so after Open the tests look items up by name
        // instead of reusing pointers from Add.
        list.Load();
        // On a second Open the new window is constructed before the assignment destroys the old
        // one, so the two exist side by side for a moment.
        form = std::make_unique<TRivazAForm>(&owner, app, &opt, list);
        // Two tests pick index 1 of the protocol box and expect MySQL, so a change to this list
        // must keep it there.
        form->SetProtocols({"PostgreSQL", "MySQL", "Firebird", "ODBC"});
        // Reads the stored settings and the restrictions. A restriction set while a window is open
        // takes effect when a test calls this again, as the import and options tests do.
        form->LoadWindowSettings();
        return *form;
    }

    // Names in the order shown, taken from the first column. Hidden rows would be counted too, so
    // the filter tests also prove that filtered logins are really taken out of the view.
    QStringList Rows() const
    {
        QStringList keys;
        for (int i = 0; i < form->LoginListView->topLevelItemCount(); ++i)
            keys << form->LoginListView->topLevelItem(i)->text(0);
        return keys;
    }
    // Goes through the form's SelectedItems, so it also checks that the selected rows lead back to
    // the right logins.
    QStringList SelectedRows() const
    {
        QStringList keys;
        for (const TLoginItem *item : form->SelectedItems())
            keys << item->KeyName();
        return keys;
    }
    // Triggers the item of a filter submenu whose value is `value` (not its caption).
    bool Filter(TViewItem column, const QString &caption)
    {
        // The comparison is with the text as the menu shows it, so callers pass "R&&D" for the
        // user R&D and the shortened form of a long value. The first match wins, and false means
        // that no such entry was offered.
        QMenu menu;
        form->FillFilterMenu(&menu, column);
        for (QAction *a : menu.actions())
            if (a->text() == caption) {
                a->trigger();
                return true;
            }
        return false;
    }

    // The declaration order matters, since members are destroyed in reverse: the window goes
    // before the owner, list, options and app manager it was built with, and the scope goes before
    // the provider it refers to.
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TKorvaneAppManager app;
    TRestrictions opt;
    TLoginListManager list;
    QWidget owner;
    std::unique_ptr<TRivazAForm> form;
};

} // namespace

// A null owner must make the constructor throw instead of giving a window without one.
TEST_F(LoginWindow, NeedsAnOwner)
{
    EXPECT_ANY_THROW(TRivazAForm(nullptr, app, &opt, list));
}

TEST_F(LoginWindow, FirstFocusGoesToTheUserNameWhenEmptyOrAsked)
{
    Open();
    EXPECT_EQ(form->FirstFocus(), form->UserName); // nothing yet
    // This login is not in the list, yet its user name must still reach the field from the stored
    // string. With the name filled in, the focus moves on to the password.
    TLoginItem last;
    last.SetKeyName("typed");
    last.Username = "scott";
    app.WriteString("Login", "LastLogin", last.AsString());
    Open();
    EXPECT_EQ(form->FirstFocus(), form->Password);
    // The window's own options lie under the RivazA key and not under the program key, hence the
    // explicit last argument. With this one set, the user name gets the focus although it is
    // already filled.
    app.WriteBool("Options", "SetFocusToUsername", true, "\\Software\\Korvane\\RivazA");
    Open();
    EXPECT_EQ(form->FirstFocus(), form->UserName);
    EXPECT_EQ(form->UserName->text(), "scott");
}

TEST_F(LoginWindow, StoredColumnWidthsAreUsedOnlyWhenTheyFit)
{
    list.Load();
    Add("a", "scott", "db");
    // Six widths for six columns, so the text is accepted, but 5000 is cut to 1000. Saving then
    // writes the corrected value back.
    app.WriteString("Login", "ColWidths", "100,5000,90,80,70,60");
    Open();
    EXPECT_EQ(form->ColumnWidths(), QList<int>({100, 1000, 90, 80, 70, 60}));
    form->SaveWindowSettings();
    EXPECT_EQ(app.ReadString("Login", "ColWidths", ""), "100,1000,90,80,70,60");

    // One width short, so the whole text must be dropped instead of being used for the first five
    // columns.
    app.WriteString("Login", "ColWidths", "100,100,100,100,100");
    Open();
    const QList<int> widths = form->ColumnWidths();
    ASSERT_EQ(widths.size(), 6);
    // No default width is 100, so a single 100 here would show that part of the rejected text was
    // used.
    for (int w : widths) {
        EXPECT_LE(w, 200);
        EXPECT_NE(w, 100);
    }
}

TEST_F(LoginWindow, TheLastLoginIsSelectedOrKeptAsTheLocalRecord)
{
    list.Load();
    // The number is padded to two digits, so i = 3 gives login03 and the names sort in numeric
    // order.
    for (int i = 0; i < 40; ++i)
        Add(QString("login%1").arg(i, 2, 10, QChar('0')), "u", "db");
    TLoginItem last;
    // Copies the saved login by way of its text form, which is also the form in which the last
    // login is stored.
    last.SetAsString(list.GetLoginItem("login30")->AsString());
    app.WriteString("Login", "LastLogin", last.AsString());
    Open();
    EXPECT_EQ(SelectedRows(), QStringList({"login30"}));
    EXPECT_EQ(form->CurrentLoginItem(), list.GetLoginItem("login30"));
    EXPECT_EQ(form->LoginGroupBox->title(), "Login: login30");

    // No saved login has this name, so no row can be selected and the current login is the
    // session's local record. That differs from nullptr, which stands for fields tied to no login.
    // The title doubles the ampersand, because a group box takes a single one as the mark of a
    // shortcut key.
    last.SetKeyName("gone & away");
    app.WriteString("Login", "LastLogin", last.AsString());
    Open();
    EXPECT_TRUE(SelectedRows().isEmpty());
    EXPECT_EQ(form->CurrentLoginItem(), &form->Session().LocalLoginItem());
    EXPECT_EQ(form->LoginGroupBox->title(), "Login: gone && away");
}

TEST_F(LoginWindow, TypingDetachesASavedLoginButFillingDoesNot)
{
    list.Load();
    TLoginItem *a = Add("a", "scott", "//h/db");
    a->SetBGColor("Light Green");
    // The colour was set after Add had stored the item, so it has to be saved again before Open
    // reloads the list.
    list.SaveModifiedItem("a", a);
    Open();
    form->SelectRow(0);
    EXPECT_EQ(form->CurrentLoginItem(), list.GetLoginItem("a"));
    EXPECT_FALSE(form->ColorPanel->isHidden());
    EXPECT_EQ(form->ColorPanel->text(), "Tab Color: Light Green");
    // QLineEdit sends textEdited for typed keys but not for setText, which is what lets a window
    // tell a user's change from its own. That is why this test uses setText here and key clicks
    // below.
    form->UserName->setText("program"); // the program fills a field
    form->Database->setText("other");
    QTest::keyClicks(form->Password, "pw"); // the password never detaches
    EXPECT_EQ(form->CurrentLoginItem(), list.GetLoginItem("a"));
    QTest::keyClicks(form->UserName, "x");
    // One typed character is enough: the link to the saved login is gone, and the title and the
    // colour panel follow.
    EXPECT_EQ(form->CurrentLoginItem(), nullptr);
    EXPECT_EQ(form->LoginGroupBox->title(), "Simple Login");
    EXPECT_TRUE(form->ColorPanel->isHidden());
}

TEST_F(LoginWindow, FiltersByValueAndClears)
{
    list.Load();
    Add("a", "R&D", "db1");
    Add("b", "-Empty-", "db2");
    Add("c", "", "db3");
    // Two values of 41 characters that differ only in the last one, so they look the same once the
    // menu has shortened them.
    Add("d", "scott", QString(40, 'x') + "1");
    Add("e", "scott", QString(40, 'x') + "2");
    Open();
    ASSERT_TRUE(Filter(viUsername, "R&&D"));
    EXPECT_EQ(Rows(), QStringList({"a"}));
    EXPECT_EQ(form->LoginListGroupBox->title(), "Login List (Filtered by Username = R&&D)");
    form->ClearFilter();
    EXPECT_EQ(Rows().size(), 5);
    EXPECT_EQ(form->LoginListGroupBox->title(), "Login List");

    // The first "-Empty-" is the empty value, the second a user named so.
    QMenu menu;
    // The menu is built once and both entries are triggered from it, so an entry must keep working
    // after another has changed the filter.
    form->FillFilterMenu(&menu, viUsername);
    QList<QAction *> empties;
    for (QAction *a : menu.actions())
        if (a->text() == "-Empty-")
            empties << a;
    ASSERT_EQ(empties.size(), 2);
    empties.at(0)->trigger();
    EXPECT_EQ(Rows(), QStringList({"c"}));
    // The filter is replaced, not narrowed: the rows were down to "c", which could never contain
    // "b".
    empties.at(1)->trigger();
    EXPECT_EQ(Rows(), QStringList({"b"}));

    // The caption keeps 36 characters and adds dots, and choosing it shows both long values. The
    // user name filter from above is replaced as well, although this one is on another column.
    ASSERT_TRUE(Filter(viDatabase, QString(36, 'x') + "..."));
    EXPECT_EQ(Rows(), QStringList({"d", "e"}));

    // "-Selected-" is offered only with a selected row and takes its value.
    form->ClearFilter();
    EXPECT_FALSE(Filter(viUsername, "-Selected-"));
    // Row "d" has the user scott, so filtering by the selected value must bring "e" along.
    form->SelectRow(Rows().indexOf("d"));
    ASSERT_TRUE(Filter(viUsername, "-Selected-"));
    EXPECT_EQ(Rows(), QStringList({"d", "e"}));
}

TEST_F(LoginWindow, FindBarWrapsAndKeepsTheSelectionWithoutAMatch)
{
    list.Load();
    Add("a1", "scott", "db");
    Add("a2", "anna", "db");
    Add("a3", "scott", "db");
    // Sorted by the first column the rows are a1, a2, a3, so scott is found in rows 0 and 2.
    app.WriteInteger("Login", "SortColumn", 0);
    Open();
    form->ShowFindPanel();
    EXPECT_FALSE(form->FindPanel->isHidden());
    // Typed in capitals to show that the search ignores case.
    QTest::keyClicks(form->FindEdit, "SCOTT");
    QTest::keyClick(form->FindEdit, Qt::Key_Return);
    EXPECT_EQ(SelectedRows(), QStringList({"a1"}));
    QTest::keyClick(form->FindEdit, Qt::Key_Down);
    EXPECT_EQ(SelectedRows(), QStringList({"a3"}));
    QTest::keyClick(form->FindEdit, Qt::Key_Return); // nothing below: selection stays
    EXPECT_EQ(SelectedRows(), QStringList({"a3"}));
    QTest::keyClick(form->FindEdit, Qt::Key_Return); // and the next search starts at the top
    EXPECT_EQ(SelectedRows(), QStringList({"a1"}));
    // Starts from the selected a1 with a text no row contains, so the selection must survive a
    // search that finds nothing.
    form->FindEdit->setText("nobody");
    form->FindNext();
    EXPECT_EQ(SelectedRows(), QStringList({"a1"}));
    QTest::keyClick(form->FindEdit, Qt::Key_Escape);
    EXPECT_TRUE(form->FindPanel->isHidden());
    EXPECT_EQ(form->result(), 0); // Enter and Escape stayed in the bar
}

// Renaming a saved login in the login window takes its table aliases along (they stayed under
// the old name, lost to the login): to a new name, to a free one when the name is taken, and
// to the same name in other letters; the login in use keeps using them.
TEST_F(LoginWindow, ARenamedLoginKeepsItsAliases)
{
    const QString aliases = kProgramKey + "\\Aliaslists";
    struct Case
    {
        const char *typed;
        const char *stored; // the name it is stored under
    };
    // The first name is free and is kept. The second belongs to another login, so it becomes
    // prod_1. The third differs from the login's own name only in case, so it must not count as
    // taken and get a suffix.
    for (const Case c : {Case{"renamed", "renamed"}, Case{"prod", "prod_1"}, Case{"TEST", "TEST"}}) {
        SCOPED_TRACE(c.typed);
        SetUp();
        list.Load();
        Add("prod", "scott", "db");
        Add("test", "anna", "db2");
        // The alias manager is not part of the fixture, so each pass points it at "test" again.
        // That makes "test" the login in use, whose aliases have to follow the new name.
        GetAliasManager().Setup(kProgramKey, "test");
        GetAliasManager().AddAlias("emp", "hr.employees");
        Open();
        form->SelectRow(Rows().indexOf("test"));
        // The answer runs when the edit button opens the editor and returns the dialog's result.
        // The cast to a reference throws if another kind of dialog turns up.
        dialogs.AnswerModal([&](QDialog &d) {
            dynamic_cast<TRivazAEditForm &>(d).NameEdit->setText(c.typed);
            return int(QDialog::Accepted);
        });
        form->EditButtonClick();

        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(aliases));
        // There is one registry value per login, so a list with the new name alone proves both
        // that the aliases moved and that the old value is gone.
        EXPECT_EQ(reg.GetValueNames(), QStringList{c.stored});
        EXPECT_EQ(reg.ReadString(c.stored), "emp,hr.employees");
        EXPECT_EQ(GetAliasManager().GetObjectFromAlias("emp"), "hr.employees");
        // An alias added after the rename must land under the new name. If the manager still used
        // the old one, a second value would appear here.
        GetAliasManager().AddAlias("dept", "hr.departments");
        EXPECT_EQ(reg.GetValueNames(), QStringList{c.stored});
        form.reset();
    }
}

TEST_F(LoginWindow, EditRenamingOntoAnExistingNameGetsASuffix)
{
    list.Load();
    Add("prod", "scott", "db");
    Add("test", "anna", "db2");
    Open();
    form->SelectRow(Rows().indexOf("test"));
    // Checks what the editor was opened with before changing it, then asks for a name that another
    // login already has.
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        EXPECT_EQ(editor.windowTitle(), "Stored Login Item Editor - Editing existing Login Item");
        EXPECT_EQ(editor.NameEdit->text(), "test");
        editor.NameEdit->setText("prod");
        editor.CommentEdit->setText("renamed");
        return int(QDialog::Accepted);
    });
    form->EditButtonClick();
    EXPECT_EQ(Rows(), QStringList({"prod", "prod_1"}));
    ASSERT_NE(list.GetLoginItem("prod_1"), nullptr);
    EXPECT_EQ(list.GetLoginItem("prod_1")->Comment, "renamed");
    EXPECT_EQ(form->CurrentLoginItem(), list.GetLoginItem("prod_1"));
    // A second manager loaded from the registry shows what was really stored, independent of the
    // objects the window works on.
    TLoginListManager reread;
    reread.Load();
    EXPECT_EQ(reread.GetLoginItem("test"), nullptr);
    EXPECT_EQ(reread.GetLoginItem("prod_1")->Comment, "renamed");
    // The login that had the name first must keep its own data.
    EXPECT_EQ(reread.GetLoginItem("prod")->Username, "scott");

    // Without a selection: a message, nothing opens.
    form->LoginListView->clearSelection();
    form->EditButtonClick();
    EXPECT_EQ(dialogs.MessageTexts().last(), "Please select a login item first.");
}

// A login renamed in the editor moves to where its new name belongs: sorted by name in both
// directions, and among the logins of equal type when sorted by type, as the next start shows it.
TEST_F(LoginWindow, ARenamedLoginIsSortedAgain)
{
    // Each case renames apple to zoo. Sorted upwards it moves from the first row to the last,
    // since zoo comes after zebra; sorted downwards it moves from the last to the first.
    struct Case
    {
        const char *what;
        QList<TViewItem> clicks; // column headers clicked
        QStringList before, after;
    } cases[] = {
        {"by name", {viKeyName}, {"apple", "mango", "zebra"}, {"mango", "zebra", "zoo"}},
        {"by name, descending",
         {viKeyName, viKeyName},
         {"zebra", "mango", "apple"},
         {"zoo", "zebra", "mango"}},
        {"by type, all equal",
         {viKeyName, viProtocol},
         {"apple", "mango", "zebra"},
         {"mango", "zebra", "zoo"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        list.Load();
        // Added out of order, so the expected rows can only come from sorting.
        Add("mango", "u2", "db");
        Add("apple", "u1", "db");
        Add("zebra", "u3", "db");
        Open();
        for (TViewItem column : c.clicks)
            form->ColumnClick(column);
        ASSERT_EQ(Rows(), c.before);
        form->SelectRow(Rows().indexOf("apple"));
        dialogs.AnswerModal([](QDialog &d) {
            dynamic_cast<TRivazAEditForm &>(d).NameEdit->setText("zoo");
            return int(QDialog::Accepted);
        });
        form->EditButtonClick();
        EXPECT_EQ(Rows(), c.after);
        EXPECT_EQ(SelectedRows(), QStringList{"zoo"});
        form.reset();
    }
}

// Return in a field of the shown editor presses OK (not Help) and the item is saved.
TEST_F(LoginWindow, ReturnInTheEditorSavesTheItem)
{
    Open();
    form->ProtocolComboBox->setCurrentIndex(1);
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        // QDialog passes Return to its default button only if that button is visible, so the
        // editor has to be shown first. Focus needs an active window as well.
        d.show();
        QApplication::setActiveWindow(&d);
        editor.UsernameEdit->setFocus();
        QTest::keyClicks(editor.UsernameEdit, "anna");
        QTest::keyClick(editor.UsernameEdit, Qt::Key_Return);
        // Hands back what the key press itself brought about. If Return had pressed another
        // button, the result would not be Accepted and no login would be added.
        return d.result();
    });
    form->NewButtonClick();
    EXPECT_NE(list.GetLoginItem("MySQL anna"), nullptr);
    // Counts dialogs and messages that came up without a queued answer. On failure the texts are
    // printed to show which ones.
    EXPECT_EQ(dialogs.Unscripted(), 0) << dialogs.MessageTexts().join(u'\n').toStdString();
}

TEST_F(LoginWindow, NewLoginTakesTheFieldsAndAnEmptyNameBecomesProtocolAndUser)
{
    Open();
    form->ProtocolComboBox->setCurrentIndex(1);
    form->UserName->setText("anna");
    form->Password->setText("pw");
    form->Database->setText("//h/shop");
    // The name field is left empty, so protocol MySQL and user anna must give the name "MySQL
    // anna".
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        EXPECT_EQ(editor.UsernameEdit->text(), "anna");
        EXPECT_EQ(editor.PasswordEdit->text(), "pw");
        EXPECT_EQ(editor.ProtocolComboBox->currentText(), "MySQL");
        EXPECT_EQ(editor.IsolationLevelComboBox->currentIndex(), 2);
        EXPECT_EQ(editor.ColorComboBox->currentText(), "Default");
        editor.ColorComboBox->setCurrentText("Light Blue");
        return int(QDialog::Accepted);
    });
    form->NewButtonClick();
    TLoginItem *added = list.GetLoginItem("MySQL anna");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Password(), "pw");
    EXPECT_EQ(added->BGColor(), "Light Blue");
    EXPECT_EQ(form->CurrentLoginItem(), added);
    EXPECT_FALSE(form->LoginListView->topLevelItem(0)->icon(0).isNull());
}

TEST_F(LoginWindow, WithoutPasswordSavingTheEditorHasNoPassword)
{
    opt.Set("NoPasswordSaving", true);
    Open();
    form->UserName->setText("anna");
    form->Password->setText("pw");
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        EXPECT_FALSE(editor.PasswordEdit->isEnabled());
        EXPECT_EQ(editor.PasswordEdit->text(), "");
        EXPECT_EQ(editor.PasswordCommentLabel->text(), "(Disabled)");
        // A disabled field still takes text from the program, so this proves that saving drops the
        // password itself and does not rely on the user being unable to type.
        editor.PasswordEdit->setText("typed anyway");
        return int(QDialog::Accepted);
    });
    form->NewButtonClick();
    ASSERT_EQ(list.AllItems().size(), 1);
    EXPECT_FALSE(list.AllItems().first()->HasPassword());
    // The options dialog cannot turn saving back on.
    dialogs.AnswerModal([](QDialog &d) {
        auto &options = dynamic_cast<TRivazAOptionsForm &>(d);
        EXPECT_FALSE(options.AllowPasswordSaving->isEnabled());
        EXPECT_FALSE(options.AllowPasswordSaving->isChecked());
        // Set by the program although the box is locked. The choice is stored as true, but the
        // restriction still wins while it is in force, so the session goes on refusing passwords.
        options.AllowPasswordSaving->setChecked(true);
        return int(QDialog::Accepted);
    });
    form->OptionsButtonClick();
    EXPECT_FALSE(form->Session().PasswordsAllowed());
    EXPECT_TRUE(app.ReadBool("Options", "AllowPasswordSaving", false,
                             "\\Software\\Korvane\\RivazA")); // the user's own choice is kept
}

TEST_F(LoginWindow, MultiEditChangesOnlyTheFieldsGiven)
{
    list.Load();
    TLoginItem *a = Add("a", "scott", "db1");
    a->Category = "PROD";
    a->SetPassword("pa");
    // The category and password were set after Add and must be stored, so that the checks below
    // can tell whether the edit left them alone.
    list.SaveModifiedItem("a", a);
    Add("b", "anna", "db2");
    Add("c", "carl", "db3");
    Open();
    // Selects a and b; c stays out and shows that an unselected login is not touched.
    form->LoginListView->topLevelItem(0)->setSelected(true);
    form->LoginListView->topLevelItem(1)->setSelected(true);
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        EXPECT_EQ(editor.windowTitle(), "Stored Login Item Editor - Editing Multiple Items");
        EXPECT_FALSE(editor.TestConnectButton->isEnabled());
        EXPECT_EQ(editor.UsernameEdit->text(), "No change");
        EXPECT_EQ(editor.ColorComboBox->currentText(), "No change");
        // The third state of the box means no change, as the text "No change" does in the other
        // fields.
        EXPECT_EQ(editor.ReadOnlyCheckBox->checkState(), Qt::PartiallyChecked);
        editor.CommentEdit->setText("both");
        editor.ReadOnlyCheckBox->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    });
    // One click needs two answers here: the editor's result and a yes to the question about
    // changing several logins.
    dialogs.AnswerMessage(mrYes);
    form->EditButtonClick();
    EXPECT_EQ(dialogs.MessageTexts().last(), "Change multiple login items?");
    TLoginListManager reread;
    reread.Load();
    for (const char *key : {"a", "b"}) {
        EXPECT_EQ(reread.GetLoginItem(key)->Comment, "both") << key;
        EXPECT_TRUE(reread.GetLoginItem(key)->ReadOnly) << key;
    }
    // Fields left at "No change" must keep their old values, not receive that text.
    EXPECT_EQ(reread.GetLoginItem("a")->Username, "scott");
    EXPECT_EQ(reread.GetLoginItem("a")->Category, "PROD");
    EXPECT_EQ(reread.GetLoginItem("a")->Password(), "pa");
    EXPECT_EQ(reread.GetLoginItem("b")->Username, "anna");
    EXPECT_EQ(reread.GetLoginItem("c")->Comment, "");
}

TEST_F(LoginWindow, DeletingTheCurrentLoginDetachesTheFields)
{
    list.Load();
    Add("a", "scott", "db1");
    Add("b", "anna", "db2");
    Open();
    form->SelectRow(0);
    ASSERT_EQ(form->CurrentLoginItem(), list.GetLoginItem("a"));
    // Answering No must leave both rows and the selection alone, since the second click deletes
    // "a" without selecting it again. No is also the default button, so a hasty Return does not
    // delete.
    dialogs.AnswerMessage(mrNo);
    form->DeleteButtonClick();
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(dialogs.Messages().last().defaultButton, mbNo);
    dialogs.AnswerMessage(mrYes);
    form->DeleteButtonClick();
    EXPECT_EQ(dialogs.MessageTexts().last(), "Delete selected item?");
    EXPECT_EQ(Rows(), QStringList({"b"}));
    EXPECT_EQ(form->CurrentLoginItem(), nullptr);
    EXPECT_EQ(form->LoginGroupBox->title(), "Simple Login");
    TLoginListManager reread;
    reread.Load();
    EXPECT_EQ(reread.GetLoginItem("a"), nullptr);
}

TEST_F(LoginWindow, SortsByColumnClicksAndRemembersIt)
{
    list.Load();
    Add("a", "zed", "db", "MySQL");
    Add("b", "amy", "db", "PostgreSQL");
    Add("c", "kim", "db", "Firebird");
    Open();
    // By type the order is Firebird, MySQL, PostgreSQL, which gives c, a, b. The click on the user
    // name then sorts amy, kim, zed, and the next one reverses that.
    EXPECT_EQ(Rows(), QStringList({"c", "a", "b"})); // by type at first
    form->ColumnClick(viUsername);
    EXPECT_EQ(Rows(), QStringList({"b", "c", "a"}));
    form->ColumnClick(viUsername);
    EXPECT_EQ(Rows(), QStringList({"a", "c", "b"}));
    form->SaveWindowSettings();
    EXPECT_EQ(app.ReadInteger("Login", "SortColumn", 0), int(viUsername));
    // The direction is stored as a number, with -1 for descending.
    EXPECT_EQ(app.ReadInteger("Login", "SortDirection", 0), -1);
}

TEST_F(LoginWindow, ExportsAndImportsLoginFiles)
{
    QTemporaryDir dir;
    list.Load();
    Add("a", "scott", "db1");
    Open();
    dialogs.AnswerFile(dir.filePath("logins.csv"));
    form->SaveLoginsToFile();
    ASSERT_TRUE(QFile::exists(dir.filePath("logins.csv")));
    // Reads back the file just written, whose only login has a name already in the list. The
    // import must add it as a_1 instead of replacing "a".
    dialogs.AnswerFile(dir.filePath("logins.csv"));
    form->LoadLoginsFromFile();
    EXPECT_EQ(Rows(), QStringList({"a", "a_1"}));

    opt.Set("Limit", true);
    form->LoadWindowSettings();
    EXPECT_FALSE(form->ImportExportButton->isEnabled());
}

TEST_F(LoginWindow, OptionsKeepDriverEditsPerTypeUntilOk)
{
    TProtocolMap map;
    map.Add("PostgreSQL", std::make_unique<TProtocolInfo>("postgresql", true, "libpq.so.5"));
    // This entry is built with false where the one above has true, and the dialog is expected to
    // lock the driver field for it.
    map.Add("ODBC", std::make_unique<TProtocolInfo>("odbc_w", false, ""));
    Open();
    form->ProtocolMap = &map;
    int saved = 0;
    form->SaveProtocolProperties = [&] { ++saved; };
    // Used for both the cancelled and the accepted pass. The protocol is found although
    // "postgresql" is written differently from the key in the map, and switching to ODBC and back
    // must bring the edited path up again.
    const auto edit = [](QDialog &d) {
        auto &options = dynamic_cast<TRivazAOptionsForm &>(d);
        options.SetProtocol("postgresql");
        options.DriverFile64Edit->setText("/opt/pg/libpq.so.5");
        options.SetProtocol("ODBC");
        EXPECT_FALSE(options.DriverFile64Edit->isEnabled());
        EXPECT_EQ(options.DriverFile64Edit->text(), "");
        options.SetProtocol("PostgreSQL");
        EXPECT_EQ(options.DriverFile64Edit->text(), "/opt/pg/libpq.so.5");
        options.FocusUsername->setChecked(true);
    };
    dialogs.AnswerModal([&](QDialog &d) {
        edit(d);
        return int(QDialog::Rejected);
    });
    form->OptionsButtonClick();
    // After Cancel neither the map nor the session options may have changed.
    EXPECT_EQ(map.Find("PostgreSQL")->DriverFile64, "");
    EXPECT_FALSE(form->Session().Options.FocusUsername);
    dialogs.AnswerModal([&](QDialog &d) {
        edit(d);
        return int(QDialog::Accepted);
    });
    form->OptionsButtonClick();
    EXPECT_EQ(map.Find("PostgreSQL")->DriverFile64, "/opt/pg/libpq.so.5");
    // Counted over both passes, so 1 means that the accepted one saved the drivers and the
    // cancelled one did not.
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(
        app.ReadBool("Options", "SetFocusToUsername", false, "\\Software\\Korvane\\RivazA"));

    opt.Set("NoOptions", true);
    form->LoadWindowSettings();
    EXPECT_FALSE(form->OptionsButton->isEnabled());
}

TEST_F(LoginWindow, ReadOnlyRestrictionChecksAndLocksTheBox)
{
    // Set before Open, so the box is already checked and locked when the window comes up.
    opt.Set("ReadOnly", true);
    list.Load();
    Add("a", "scott", "db1");
    Open();
    EXPECT_TRUE(form->ReadOnlyCheckbox->isChecked());
    EXPECT_FALSE(form->ReadOnlyCheckbox->isEnabled());
    form->SelectRow(0); // a login without the flag does not clear it
    EXPECT_TRUE(form->ReadOnlyCheckbox->isChecked());
}

TEST(ClientLibraryDialog, RefusesALibraryThisProcessCannotLoad)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    QFile bad(dir.filePath("lib32.so"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The start of an ELF file whose fifth byte marks it as 32-bit, padded with zeros. The literal
    // is split because E is a hex digit: written in one piece, the escape would run on into the
    // letters.
    bad.write(QByteArray("\x7f"
                         "ELF\x01") +
              QByteArray(60, '\0'));
    bad.close();
    TRivazADBClientForm form;
    form.DriverFileEdit->setText("/old/libpq.so.5");
    dialogs.AnswerFile(bad.fileName());
    form.DriverFileButtonClick();
    // The refused file must not replace the path that was there before.
    EXPECT_EQ(form.DriverFileEdit->text(), "/old/libpq.so.5");
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.MessageTexts().first().contains("32-bit"));
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().first().filters.first().second, "*.so *.so.*");
    // On Linux this names the running test program, which always matches the bitness of this
    // process, so the same check must let it through.
    dialogs.AnswerFile("/proc/self/exe");
    form.DriverFileButtonClick();
    EXPECT_EQ(form.DriverFileEdit->text(), "/proc/self/exe");
}

TEST(AliasDialogs, EditorFiltersKeysAndRefusesEmptyFields)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TAliasEditorForm editor;
    editor.TableSource = [] { return QStringList{"S.T2", "S.T1"}; };
    // Found by object name, so renaming the widget would give a null pointer here.
    auto *key = editor.findChild<QLineEdit *>("AliasKeyEdit");
    // A key must start with a letter: the leading 1, _ and $ are dropped, while the same
    // characters are kept after the a.
    QTest::keyClicks(key, "1_$a1_$");
    EXPECT_EQ(key->text(), "a1_$");
    // The key is filled but the table is not, so the dialog must show the message and stay open
    // with its result still 0.
    editor.done(QDialog::Accepted);
    EXPECT_EQ(dialogs.MessageTexts().last(),
              "You must enter both an Alias Key and an Alias Value to continue (or you can click "
              "Cancel.)");
    EXPECT_EQ(editor.result(), 0);
    TKVPairList pairs;
    pairs.AddPair("a1_$", "S.T1");
    editor.PairList = &pairs;
    // Sent by hand because the focus never leaves the field in this test. The check for duplicates
    // hangs on this signal.
    emit key->editingFinished();
    EXPECT_EQ(editor.findChild<QLabel *>("AliasKeyLabel")->text(),
              "Alias Key - Note: Key is a duplicate");
    Screenshot(editor, "alias-editor");
}

TEST(AliasDialogs, ListAddsEditsAndDeletesWithoutAsking)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TKVPairList pairs;
    pairs.AddPair("o", "SALES.ORDERS");
    pairs.AddPair("c", "CUSTOMERS");
    TAliasListForm form;
    // Named as the command that opens it, not after its class.
    EXPECT_EQ(form.windowTitle(), "Alias List Editor");
    // The form works directly on the caller's list, so the checks below read the outcome from
    // pairs. SetInterface then fills the view from it.
    form.PairList = &pairs;
    form.SetInterface();
    auto *view = form.findChild<QTreeWidget *>("AliasListView");
    ASSERT_EQ(view->topLevelItemCount(), 2);
    dialogs.AnswerModal([](QDialog &d) {
        auto &editor = dynamic_cast<TAliasEditorForm &>(d);
        editor.SetAliasKey("p");
        editor.SetAliasTable("PARTS");
        return int(QDialog::Accepted);
    });
    form.AddButtonClick();
    EXPECT_EQ(pairs.GetValFromKey("p"), "PARTS");
    EXPECT_EQ(view->topLevelItemCount(), 3);
    Screenshot(form, "alias-list");
    // Drops whatever the add left selected, then selects the rows other than "c", so that one call
    // deletes several.
    view->clearSelection();
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(0) != "c")
            view->topLevelItem(i)->setSelected(true);
    form.DeleteButtonClick();
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(view->topLevelItemCount(), 1);
    // The entries must be gone from the list itself and not only from the view.
    EXPECT_EQ(pairs.InternalDict().size(), 1);
}

TEST_F(LoginWindow, Screenshots)
{
    list.Load();
    // Mixes the rows: odd numbers are MySQL, and 0, 3, 6 and 9 are red PRODUCTION logins while the
    // others are TEST in the default colour.
    for (int i = 0; i < 12; ++i) {
        TLoginItem *item = Add(QString("Customer DB %1").arg(i), "scott", "//db.example:5432/sales",
                               i % 2 ? "MySQL" : "PostgreSQL");
        item->Category = i % 3 ? "TEST" : "PRODUCTION";
        item->Comment = "nightly copy";
        item->SetBGColor(i % 3 ? "Default" : "Light Red");
        // Category, comment and colour were set after Add, so they must be stored before Open
        // reloads the list.
        list.SaveModifiedItem(item->KeyName(), item);
    }
    Open();
    form->SelectRow(0);
    form->ShowFindPanel();
    form->resize(TRivazAForm::DesignSize());
    Screenshot(*form, "login-window-design");
    form->resize(form->minimumSize());
    Screenshot(*form, "login-window-minimum");
    // Checked in ordinary runs too, when the Screenshot calls return without doing anything.
    EXPECT_EQ(form->minimumSize(), QSize(400, 250));
    TRivazAEditForm editor;
    editor.ProtocolComboBox->addItems({"PostgreSQL", "MySQL"});
    editor.SetColorName("Light Yellow");
    Screenshot(editor, "login-editor");
    TRivazAEditForm multi;
    multi.SetMultiEdit(true);
    Screenshot(multi, "login-editor-multi");
    TProtocolMap map;
    map.Add("PostgreSQL", std::make_unique<TProtocolInfo>("postgresql", true, "libpq.so.5"));
    TRivazAOptionsForm options(map);
    Screenshot(options, "login-options");
    TRivazADBEditForm details;
    Screenshot(details, "server-details");
    TRivazADBClientForm client;
    // The text is set by hand, so the picture shows a long message without a search for a driver.
    client.TextLabel->setText("Error: Could not find a 64-bit database driver for PostgreSQL in "
                              "the system path. The correct driver file for PostgreSQL is often "
                              "named libpq.so.5.");
    client.SetProtocol("PostgreSQL", "libpq.so.5");
    Screenshot(client, "client-library");
}

TEST_F(LoginWindow, ClosingKeepsPlacementWidthsAndSort)
{
    list.Load();
    Add("a", "scott", "db1");
    Open();
    form->resize(640, 480);
    form->LoginListView->header()->resizeSection(0, 123);
    // Cancelled on purpose: placement, widths and sorting must be stored even when no login is
    // made.
    dialogs.AnswerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(form->Execute());
    EXPECT_EQ(dialogs.ModalDialogs().last(), "RivazAForm");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Korvane\\RivazA\\Placements"));
    // The placement is a comma-separated text with the width in the third field and the height in
    // the fourth.
    const QStringList placement = reg.ReadString("RivazAForm").split(',');
    ASSERT_GE(placement.size(), 5);
    EXPECT_EQ(placement.at(2), "640");
    EXPECT_EQ(placement.at(3), "480");
    EXPECT_TRUE(app.ReadString("Login", "ColWidths", "").startsWith("123,"));
    // The next window of the process takes the stored size.
    TRivazAForm next(&owner, app, &opt, list);
    EXPECT_EQ(next.size(), QSize(640, 480));
}

TEST(LoginWindowSetup, ServerDetailsAndDatabaseTextGoThroughTheDialog)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TKorvaneAppManager app;
    app.SetRegKey(kProgramKey);
    QWidget mainWindow;
    TZConnManager cm;
    // Connects the manager to the dialogs, so that BuildConnectString below opens the server
    // details window.
    InstallLoginWindows(cm, &mainWindow, app, nullptr);
    dialogs.AnswerModal([](QDialog &d) {
        auto &details = dynamic_cast<TRivazADBEditForm &>(d);
        EXPECT_EQ(details.HostEdit->text(), "old");
        EXPECT_EQ(details.PortEdit->text(), "5432");
        details.HostEdit->setText("db.example");
        details.DatabaseEdit->setText("sales");
        return int(QDialog::Accepted);
    });
    // The text is split into the dialog's fields and put together again from them: host and
    // database are replaced, and port 5432 stays because the answer left it alone.
    EXPECT_EQ(cm.BuildConnectString(nullptr, "PostgreSQL", "//old:5432/x"),
              "//db.example:5432/sales");
    // Cancelling must give back the text exactly as it was passed in.
    dialogs.AnswerModal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_EQ(cm.BuildConnectString(nullptr, "PostgreSQL", "//old:5432/x"), "//old:5432/x");
}
