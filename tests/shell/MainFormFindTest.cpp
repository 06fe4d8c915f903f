// The main window's find and replace commands offscreen: across tabs, replace all's total,
// the multi-line replace, the stored choices and where Ctrl+F and F3 go.
#include "support/MainWindowTestSetup.h"
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/FindDialog.h"
#include "editoraids/findreplace/MultiRepForm.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// Drives a real main window with its tabs, find dialog and editors offscreen, and checks the
// results in editor text, caret positions, the dialog's results line and scripted message boxes.
// Each test builds the form, fills tabs, then calls the form's command handlers or the dialog's
// button handlers directly. A list of current-tab changes shows the path a search took through the
// tabs. Printing of coordinates stands outside the unnamed namespace so that GoogleTest finds it
// by argument lookup and shows a failed position as (char, line).
void PrintTo(const TBufferCoord &c, std::ostream *os)
{
    *os << '(' << c.Char << ", " << c.Line << ')';
}

namespace {

// Member order matters: the form holds a reference to cm and a tab-change handler that writes to
// visits. TearDown therefore destroys the form explicitly, while both still exist.
class MainFormFindTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        cm.LogoutDelayMs = 0;
        // Fixes the thousands separator, so the expected total "1,502" does not depend on the
        // machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The form goes before the shared set-up is taken down, and before the system locale
        // returns.
        form.reset();
        EndMainWindowTest();
        QLocale::setDefault(QLocale::system());
    }
    // Can be called again within a test after form.reset(), which gives a second window working on
    // the settings the first one left.
    void MakeForm()
    {
        form = std::make_unique<TMainForm>(cm);
        // An empty handler keeps a closing form from ending the test process.
        form->TerminateApplication = [] {};
    }
    // One tab per text, in this order; the first one current.
    void MakeTabs(const QStringList &texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            form->CreateTab(QString());
        for (int i = 0; i < texts.size(); ++i)
            Editor(i).LoadText(texts[i]);
        // The start tab is chosen before the handler below is connected, so visits holds only
        // changes made after set-up.
        form->SetCurrentTabIndex(0);
        // With the form as context object, the connection ends when the form is destroyed.
        QObject::connect(form->TabControl(), &QTabWidget::currentChanged, form.get(),
                         [this](int index) { visits << index; });
    }
    SqlEditor &Editor(int index) { return form->TabAt(index)->Editor(); }
    // Fills the dialog without pressing a button, so a test can call the form's find and replace
    // handlers itself. Needs MakeForm first.
    TFind &Dialog(const QString &text, TFindUserChoices choices)
    {
        TFind &dlg = *form->FindDialog();
        dlg.show();
        dlg.SetSearchText(text);
        dlg.SetUserChoices(choices);
        return dlg;
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    QList<int> visits;
};

} // namespace

TEST_F(MainFormFindTest, AcrossTabsGoesOnInTheNextTabAndVisitsEachOnce)
{
    MakeForm();
    MakeTabs({QStringLiteral("select 1"), QStringLiteral("select 2\r\nfrom needle"),
              QStringLiteral("needle")});
    TFind &dlg = Dialog(QStringLiteral("needle"), {frucDown, frucAcrossTabs, frucFindAction});
    form->FindFromDialog(&dlg);
    EXPECT_EQ(form->CurrentTabIndex(), 1);
    EXPECT_EQ(Editor(1).BlockBegin(), (TBufferCoord{6, 2}));
    EXPECT_EQ(Editor(1).SelText(), QStringLiteral("needle"));
    EXPECT_EQ(dlg.ResultsText(), QStringLiteral("Found."));

    // Found nowhere: every other tab once, then the start tab again from its start.
    visits.clear();
    Editor(2).SetReadOnly(true); // passed over: its caret stays
    Editor(2).SetCaretXY({3, 1});
    Editor(1).SetCaretXY({5, 1});
    dlg.SetSearchText(QStringLiteral("missing"));
    form->FindFromDialog(&dlg);
    // Starting from tab 1 of three, the search goes to 2, wraps to 0 and ends at 1. The read-only
    // tab still becomes current for a moment, so it is in the list although its text is not
    // searched.
    EXPECT_EQ(visits, (QList<int>{2, 0, 1}));
    EXPECT_EQ(Editor(2).CaretXY(), (TBufferCoord{3, 1}));
    EXPECT_EQ(Editor(0).CaretXY(), (TBufferCoord{1, 1})); // searched from its start
    EXPECT_EQ(form->CurrentTabIndex(), 1);
    EXPECT_EQ(dlg.ResultsText(), QStringLiteral("Not found."));

    // Upwards the order turns round.
    visits.clear();
    Editor(2).SetReadOnly(false);
    dlg.SetUserChoices({frucUp, frucAcrossTabs, frucFindAction});
    form->FindFromDialog(&dlg);
    // From tab 1 upwards comes 0, then the wrap to 2, then the start tab.
    EXPECT_EQ(visits, (QList<int>{0, 2, 1}));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(MainFormFindTest, OneReadOnlyTabEndsAtOnce)
{
    MakeForm();
    MakeTabs({QStringLiteral("select 1")});
    Editor(0).SetReadOnly(true);
    TFind &dlg = Dialog(QStringLiteral("missing"), {frucDown, frucAcrossTabs, frucFindAction});
    form->FindFromDialog(&dlg);
    EXPECT_EQ(dlg.ResultsText(), QStringLiteral("Not found."));
    // With a single tab there is no other to switch to, so no tab change may be recorded.
    EXPECT_TRUE(visits.isEmpty());
    // Replace commands never touch a read-only start tab.
    dlg.SetSearchText(QStringLiteral("select"));
    // "select" does occur in the text, so a replace that ignored the read-only state would show up
    // as a changed text.
    dlg.SetReplaceText(QStringLiteral("x"));
    form->ReplaceFromDialog(&dlg);
    form->ReplaceAllFromDialog();
    EXPECT_EQ(Editor(0).Text(), QStringLiteral("select 1"));
}

TEST_F(MainFormFindTest, ReplaceAllAcrossTabsTotalsTheCounts)
{
    MakeForm();
    QStringList many;
    // One match per line, which makes this tab's share exactly 1500.
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("select cust_id from t%1").arg(i);
    MakeTabs({QStringLiteral("cust_id, CUST_ID"), QStringLiteral("nothing here"),
              many.join(QStringLiteral("\r\n")), QStringLiteral("cust_id")});
    Editor(3).SetReadOnly(true);
    TFind &dlg = Dialog(QStringLiteral("cust_id"), {frucDown, frucAcrossTabs, frucWrap});
    dlg.SetReplaceText(QStringLiteral("customer_key"));
    dlg.AcrossTabsCheckBox->setChecked(true);
    dlg.ReplaceAllButtonClick();
    // 2 from the first tab, 0 from the second and 1500 from the third make 1502. The match in the
    // read-only tab is neither replaced nor counted. CUST_ID counts because match case is not
    // among the choices.
    EXPECT_EQ(dlg.ResultsText(), QStringLiteral("Total Replacements: 1,502"));
    EXPECT_EQ(Editor(0).Text(), QStringLiteral("customer_key, customer_key"));
    EXPECT_EQ(Editor(2).Text().count(QStringLiteral("customer_key")), 1500);
    EXPECT_EQ(Editor(3).Text(), QStringLiteral("cust_id"));
    // Both windows must accept input again once the run is over.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(dlg.isEnabled());
    // The button handler was used here, and both texts must have entered their histories once.
    EXPECT_EQ(dlg.SearchHistory(), (QStringList{"cust_id"}));
    EXPECT_EQ(dlg.ReplaceHistory(), (QStringList{"customer_key"}));
}

TEST_F(MainFormFindTest, ABusyTabEndsTheSearchWithTheErrorBox)
{
    MakeForm();
    MakeTabs({QStringLiteral("a"), QStringLiteral("b")});
    // The search starts in tab 0, finds nothing there and runs into the busy tab when it moves on.
    form->TabAt(1)->State.BusyFlag = true;
    TFind &dlg = Dialog(QStringLiteral("missing"), {});
    dlg.AcrossTabsCheckBox->setChecked(true);
    dlg.FindNextButtonClick();
    // Cleared before the ASSERT, which may leave the test early, so the form is not destroyed with
    // a busy tab.
    form->TabAt(1)->State.BusyFlag = false;
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("The Tab is busy running a statement."));

    // An invalid pattern is reported once, before any tab is visited.
    visits.clear();
    form->SetCurrentTabIndex(0);
    // Going back to tab 0 can itself record a change, so the list is emptied again.
    visits.clear();
    dlg.RegularExpressionsCheckBox->setChecked(true);
    dlg.SetSearchText(QStringLiteral("a("));
    dlg.FindNextButtonClick();
    EXPECT_TRUE(visits.isEmpty());
    // The pattern "a(" has two characters, so position 3 lies just past its end. Only the start of
    // the message is compared, which leaves the wording of the reason open.
    EXPECT_TRUE(
        dlg.ResultsText().startsWith(QStringLiteral("Invalid regular expression at position 3: ")));
}

TEST_F(MainFormFindTest, MultiLineReplaceRemembersItsTextsAndUndoesInOneStep)
{
    MakeForm();
    MakeTabs({QStringLiteral("where a = 1\r\nand b = 2\r\nor\r\nwhere A = 1\r\nAND B = 2")});
    Editor(0).SetCaretXY({3, 3});
    // The answer has to be queued before the command opens its modal dialog. The cast to a
    // reference throws if a different dialog appears.
    dialogs.AnswerModal([](QDialog &d) {
        auto &f = dynamic_cast<TMultiRepForm &>(d);
        EXPECT_FALSE(f.OnlySelectionCheckbox->isChecked());
        f.Memo1->setPlainText(QStringLiteral("where a = 1\nand b = 2"));
        f.Memo2->setPlainText(QStringLiteral("true"));
        return int(QDialog::Accepted);
    });
    form->ReplaceSpecialButtonClick();
    // Both two-line blocks are replaced, the second despite its different case, and the memo's \n
    // matches the editor's \r\n.
    EXPECT_EQ(Editor(0).Text(), QStringLiteral("true\r\nor\r\ntrue"));
    EXPECT_EQ(Editor(0).CaretXY(), (TBufferCoord{1, 1}));
    EXPECT_EQ(form->MultiFindText, QStringLiteral("where a = 1\nand b = 2"));
    // A single undo must bring back both replacements.
    Editor(0).Undo();
    EXPECT_EQ(Editor(0).Text(),
              QStringLiteral("where a = 1\r\nand b = 2\r\nor\r\nwhere A = 1\r\nAND B = 2"));

    // Offered again; a selection ticks the selection-only box; Cancel changes nothing.
    Editor(0).SetCaretAndSelection({1, 2}, {1, 1}, {1, 2});
    dialogs.AnswerModal([](QDialog &d) {
        auto &f = dynamic_cast<TMultiRepForm &>(d);
        EXPECT_TRUE(f.OnlySelectionCheckbox->isChecked());
        EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("where a = 1\nand b = 2"));
        EXPECT_EQ(f.Memo2->toPlainText(), QStringLiteral("true"));
        return int(QDialog::Rejected);
    });
    form->ReplaceSpecialButtonClick();
    // Proves the second dialog really opened; otherwise the checks inside the queued answer would
    // be skipped unnoticed.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Editor(0).Text(),
              QStringLiteral("where a = 1\r\nand b = 2\r\nor\r\nwhere A = 1\r\nAND B = 2"));
}

TEST_F(MainFormFindTest, ChoicesAreStoredAtExitAndLoadedSearchingDown)
{
    MakeForm();
    form->FindDialog()->SetUserChoices({frucUp, frucWrap, frucMatchCase});
    // Destroying the form is what writes the choices, so the setting can only be read after this.
    form.reset();
    EXPECT_EQ(GetAppManager().ReadString(QStringLiteral("LocalSettings"),
                                         QStringLiteral("FindOptions"), QString()),
              QStringLiteral("frucUp,frucWrap,frucMatchCase"));
    MakeForm();
    // The stored frucUp comes back as frucDown, while wrap and match case are kept.
    EXPECT_EQ(form->FindDialog()->UserChoices(),
              (TFindUserChoices{frucDown, frucWrap, frucMatchCase}));
    EXPECT_TRUE(form->FindDialog()->MatchCaseCheckBox->isChecked());
    // F3 keeps working while the dialog is the active window.
    EXPECT_TRUE(form->FindDialog()->actions().contains(
        form->ActionList->Action(QStringLiteral("EditFindNextAction"))));
}

TEST_F(MainFormFindTest, CtrlFAndF3FollowTheFocus)
{
    MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    MakeTabs({QStringLiteral("select cust_id from t where cust_id = 1")});
    TTabForm *tab = form->TabAt(0);
    int gridFinds = 0;
    int gridFindNexts = 0;
    // Stands in for the grid's own search and counts the calls by kind: true for find next, false
    // for find.
    form->GridFindHook = [&](bool next) { ++(next ? gridFindNexts : gridFinds); };
    tab->ScriptText->setFocus();
    QApplication::processEvents();
    // Focus depends on the platform plugin, so a window that cannot take it skips the test instead
    // of failing it.
    if (QApplication::focusWidget() != tab->ScriptText)
        GTEST_SKIP() << "the offscreen window did not take the focus";

    // The editor has the focus: F3 without a search text opens the dialog with the word.
    Editor(0).SetCaretXY({9, 1});
    form->FindNext1Click();
    TFind &dlg = *form->FindDialog();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Mode(), frmFind);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(dlg.SearchText(), QStringLiteral("cust_id"));
    // With a search text F3 searches at once (no results line: nothing shown when found).
    dlg.SetUserChoices({frucDown});
    // The dialog was just opened, so the focus is put back in the editor before F3 is tried again.
    tab->ScriptText->setFocus();
    QApplication::processEvents();
    form->FindNext1Click();
    // Searching down from character 9 passes the first cust_id, which starts at 8, and selects the
    // second one at 29.
    EXPECT_EQ(Editor(0).BlockBegin(), (TBufferCoord{29, 1}));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    // Ctrl+H with a selection offers the selected text.
    form->Replace1Click();
    EXPECT_EQ(dlg.Mode(), frmReplace);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Replace"));
    EXPECT_EQ(dlg.SearchText(), QStringLiteral("cust_id"));
    // Nothing may have reached the grid while the editor had the focus.
    EXPECT_EQ(gridFinds + gridFindNexts, 0);

    // The result grid has the focus: both keys go to the grid's search, not the dialog.
    dlg.hide();
    QApplication::setActiveWindow(form.get());
    QWidget &grid = tab->ResultsGrid();
    grid.setFocus();
    QApplication::processEvents();
    // A child widget of the grid may hold the focus in its place, which counts as well.
    if (QApplication::focusWidget() != &grid && !grid.isAncestorOf(QApplication::focusWidget()))
        GTEST_SKIP() << "the result grid did not take the focus";
    EXPECT_TRUE(form->ResultsGridFocused());
    form->Find1Click();
    form->FindNext1Click();
    EXPECT_EQ(gridFinds, 1);
    EXPECT_EQ(gridFindNexts, 1);
    EXPECT_FALSE(dlg.isVisible());
}
