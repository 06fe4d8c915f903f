// The main window offscreen, with a private registry, scripted dialogs and a connection
// manager that is never logged in: the command line at start-up, tabs, closing, saved state.
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/langcopy/LangCopyManager.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/Exception.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "querytab/variables/CacheObj.h"
#include "shell/actions/MainActionList.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>

#include "foundation/strings/TextFiles.h"
#include "shell/instance/InstanceHandOver.h"
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test builds its main window with MakeForm or by hand; until then form is null. What the
// window would ask or do outside the test is redirected: message boxes, inputs and file choices
// take their answers from dialogs, the end of the program only counts in terminations, and the
// held keys are what modifiers says.
class MainFormTest : public testing::Test
{
protected:
    // The registry branch is deleted before the options are set up, because SetupOptions reads
    // from it: in the other order a value stored by an earlier test would still be in force.
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        // New tabs go after the active one by default in these tests. A test that counts on new
        // tabs being added at the end sets this option to 0 after MakeForm.
        GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("1"));
        // The post-start-up step also runs by itself once events are processed; without
        // start-up tabs it leaves the tabs of a test alone.
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        // PostStartupSchemaBrowserAndTheme sets a style and does not put it back, so the style is
        // cleared here for whichever test comes next in the same process.
        GetAppManager().SetStyleName(QString());
        // An empty command line, so that one is in place even for a test that sets options first;
        // MakeForm replaces it with the test's own arguments.
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
    }
    // The window goes first: its destruction stores settings, and the command line bears on what
    // is stored ("-notheme" keeps the theme out), so the command line manager has to outlive it.
    // It also holds on to cm, which is a member and lives until the fixture is destroyed.
    void TearDown() override
    {
        form.reset();
        SetCLManager(nullptr);
    }
    // The command line is set before the window is made, so that the window starts under it. If
    // form still holds a window, the new one is built before the old one is destroyed; a test that
    // wants to see what the old one stored, or to have it end under its own arguments, resets form
    // first.
    void MakeForm(const QStringList &args = {})
    {
        SetCLManager(std::make_unique<TKVCLManager>(args));
        form = std::make_unique<TMainForm>(cm);
        // Counts instead of ending, so the test process survives and a test can check that the
        // program was told to end exactly once, or not at all.
        form->TerminateApplication = [this] { ++terminations; };
        // The lambda reads the member at each call, so a test can change modifiers between two
        // commands on the same window.
        form->KeyState = [this] { return modifiers; };
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < form->TabCount(); ++i)
            c << form->TabSheetCaption(i);
        return c;
    }
    QString CurrentCaption() const { return form->TabSheetCaption(form->CurrentTabIndex()); }
    // With dirty set, each tab gets unsaved text, which is what makes closing it ask "Save Tab".
    // The text counts from 0: MakeTabs(3, true) gives "select 0", "select 1" and "select 2". The
    // last tab made is the current one afterwards.
    void MakeTabs(int n, bool dirty = false)
    {
        for (int i = 0; i < n; ++i) {
            TTabForm *t = form->CreateTab(QString());
            if (dirty)
                t->Editor().SetText(QStringLiteral("select %1").arg(i));
        }
    }
    // Makes a file in the fixture's temporary folder and returns its full path. It is opened
    // without text translation, so line ends are written just as given, and it is closed when f
    // goes out of scope, before the caller can use the path.
    QString Write(const QString &name, const QString &text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return f.fileName();
    }

    QTemporaryDir dir;
    TScriptedDialogProvider dialogs;
    // Declared after dialogs, which it refers to, so that it is destroyed before it.
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    // Declared after cm, which the window is built on. Should a test leave TearDown unreached, the
    // reverse order of destruction still removes the window before the connection manager.
    std::unique_ptr<TMainForm> form;
    int terminations = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

// A closed tab's number is not given out again while other tabs are open: with Query2 closed, the
// next tab is Query4. Only closing all tabs starts the count at 1 again.
TEST_F(MainFormTest, TabNumbersAfterClosesAndCloseAll)
{
    MakeForm();
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    MakeTabs(3);
    EXPECT_EQ(Captions(), (QStringList{"Query1", "Query2", "Query3"}));
    form->SetCurrentTabIndex(1);
    EXPECT_EQ(form->CloseTab(false, false), 6);
    form->CreateTab(QString());
    EXPECT_EQ(Captions(), (QStringList{"Query1", "Query3", "Query4"}));
    // The number is also in the object's name, and it is not the position: TabForm4 sits at index
    // 2, since Query2 is gone.
    EXPECT_EQ(form->findChild<TTabForm *>(QStringLiteral("TabForm4")), form->TabAt(2));
    ASSERT_TRUE(form->CloseAllTabs());
    EXPECT_EQ(form->TabCount(), 0);
    form->CreateTab(QString());
    EXPECT_EQ(Captions(), (QStringList{"Query1"}));
}

// The option is looked up for each new tab, so changing it works on a window already open. The
// numbers tell the order of making and the positions where each tab went.
TEST_F(MainFormTest, InsertNewTabsPlacement)
{
    MakeForm();
    MakeTabs(3);
    // The tabs were inserted after the active one each time: 1, 2, 3 in order.
    form->SetCurrentTabIndex(0);
    // Made while index 0 is active, so it lands at index 1 and becomes the current tab; Query2 and
    // Query3 move up by one.
    form->CreateTab(QString());
    EXPECT_EQ(Captions(), (QStringList{"Query1", "Query4", "Query2", "Query3"}));
    EXPECT_EQ(form->CurrentTabIndex(), 1);
    // Index 3 is the last tab, where "after the active one" and "at the end" are the same place.
    form->SetCurrentTabIndex(3);
    form->CreateTab(QString());
    EXPECT_EQ(Captions().last(), QStringLiteral("Query5"));
    // With the option off the first tab is active again, yet Query6 goes to the end, not to index
    // 1.
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    form->SetCurrentTabIndex(0);
    form->CreateTab(QString());
    EXPECT_EQ(Captions().last(), QStringLiteral("Query6"));
}

// Which tab becomes current after a close depends on the position of the closed one. After the
// first close the tabs are Query2, Query3, Query4; closing index 2 (Query4) leads to Query3, and
// closing index 1 (Query3) leads to Query2.
TEST_F(MainFormTest, ActivationAfterClose)
{
    MakeForm();
    MakeTabs(4);
    form->SetCurrentTabIndex(0);
    form->CloseTab(false, false); // the first: the new first tab
    EXPECT_EQ(CurrentCaption(), QStringLiteral("Query2"));
    form->SetCurrentTabIndex(2);
    form->CloseTab(false, false); // any other: the one before it
    EXPECT_EQ(CurrentCaption(), QStringLiteral("Query3"));
    form->SetCurrentTabIndex(1);
    form->CloseTab(false, false);
    EXPECT_EQ(CurrentCaption(), QStringLiteral("Query2"));
}

// CloseAllTabs works from the last tab to the first, which is why the first question names Query3
// and not Query1. Answers are queued beforehand and used up in the order in which the questions
// come.
TEST_F(MainFormTest, CloseAllWithNoToAllAndCancel)
{
    MakeForm();
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    MakeTabs(3, true);
    // No to All at the last tab closes the other two without asking.
    dialogs.AnswerMessage(mrNoToAll);
    EXPECT_TRUE(form->CloseAllTabs());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("Save Tab \"Query3\"?"));
    EXPECT_TRUE(dialogs.Messages()[0].buttons.contains(mbNoToAll));
    EXPECT_EQ(form->TabCount(), 0);

    // No at the last, Cancel at the middle: the first and the middle stay open.
    MakeTabs(3, true);
    dialogs.AnswerMessage(mrNo);
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(form->CloseAllTabs());
    // Query3 is already closed when the Cancel comes: a cancelled close of all tabs does not bring
    // back those closed before it.
    EXPECT_EQ(Captions(), (QStringList{"Query1", "Query2"}));
    // One message from the first round and two from this one; the provider keeps them all for the
    // length of the test, so index 2 is the question about Query2.
    EXPECT_EQ(dialogs.Messages().size(), 3);
    EXPECT_EQ(dialogs.Messages()[2].text, QStringLiteral("Save Tab \"Query2\"?"));
    // Numbers go on: not every tab was closed.
    form->CreateTab(QString());
    EXPECT_EQ(Captions().last(), QStringLiteral("Query4"));
}

// Shortcut numbers count from 1 and indexes from 0, so TabShortCutClick(3) makes index 2 current.
// Next goes from index 2 to 0 and Previous from 0 back to 2.
TEST_F(MainFormTest, TabShortcutsAndNextPrevious)
{
    MakeForm();
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    MakeTabs(3);
    form->SetCurrentTabIndex(1);
    form->TabShortCutClick(5); // Alt+5 with three tabs does nothing
    EXPECT_EQ(form->CurrentTabIndex(), 1);
    form->TabShortCutClick(3);
    EXPECT_EQ(form->CurrentTabIndex(), 2);
    form->NextTabClick(); // wraps around
    EXPECT_EQ(form->CurrentTabIndex(), 0);
    form->PreviousTabClick();
    EXPECT_EQ(form->CurrentTabIndex(), 2);

    // The keys themselves.
    form->show();
    QApplication::setActiveWindow(form.get());
    // Key shortcuts need an active window. Where the platform does not activate it, this part is
    // passed over and the rest of the test still runs.
    if (QTest::qWaitForWindowActive(form.get())) {
        form->SetCurrentTabIndex(1);
        QTest::keyClick(form.get(), Qt::Key_5, Qt::AltModifier);
        EXPECT_EQ(form->CurrentTabIndex(), 1);
        QTest::keyClick(form.get(), Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(form->CurrentTabIndex(), 0);
    }

    // The mouse's forward and back buttons.
    form->SetCurrentTabIndex(0);
    // Both releases go to the first tab's editor, even the second one, sent when tab 1 is current.
    // Only a release is sent, without a press, so the window has to act on the release alone.
    QWidget *target = form->TabAt(0)->ScriptText->viewport();
    QTest::mouseRelease(target, Qt::XButton2, {}, QPoint(5, 5));
    EXPECT_EQ(form->CurrentTabIndex(), 1);
    QTest::mouseRelease(target, Qt::XButton1, {}, QPoint(5, 5));
    EXPECT_EQ(form->CurrentTabIndex(), 0);
}

// The input box opens inside RenameTabButtonClick, so its answer must be queued before the call.
// The box is offered the present caption as its starting value.
TEST_F(MainFormTest, RenameTabAndMiddleClickClosesThatTab)
{
    MakeForm();
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    MakeTabs(3);
    form->SetCurrentTabIndex(0);
    dialogs.AnswerInput(QStringLiteral("Reports"));
    form->RenameTabButtonClick();
    EXPECT_EQ(dialogs.Inputs().at(0).caption, QStringLiteral("Tab Name"));
    EXPECT_EQ(dialogs.Inputs().at(0).value, QStringLiteral("Query1"));
    EXPECT_EQ(form->TabSheetCaption(0), QStringLiteral("Reports"));

    form->show();
    // The bar's tab rectangles are needed for the click below, and they are dependable only once
    // the window has been laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTabBar *bar = form->TabControl()->tabBar();
    // The first tab is current while the release falls on the third: the tab under the mouse is
    // closed, not the current one.
    QTest::mouseRelease(bar, Qt::MiddleButton, {}, bar->tabRect(2).center());
    QApplication::processEvents(); // the close is posted
    EXPECT_EQ(Captions(), (QStringList{"Reports", "Query2"}));
}

// Each row is a start of its own, with a new window, its command line and the StartupTabs option.
// It lists the captions and messages expected once the start-up step and the events it posts are
// through.
TEST_F(MainFormTest, PostStartupTable)
{
    const QString script = Write("s.sql", "PROMPT &1 &2;\n");
    const QString other = Write("t.sql", "PROMPT t;\n");
    const QString plain = Write("a.sql", "select 1;\n");
    struct Case
    {
        const char *name;
        QStringList args;
        int startupTabs;
        QStringList captions;
        QStringList messages;
        bool minimised = false;
    };
    // The path is never written to, so the file does not exist, and the message is expected to
    // name the full path.
    const QString missing = dir.filePath("gone.sql");
    const Case cases[] = {
        {"-m", {"-m"}, 1, {"Query1"}, {}, true},
        {"StartupTabs 3", {}, 3, {"Query1", "Query2", "Query3"}, {}},
        {"a file: no start-up tabs", {plain}, 3, {"a.sql"}, {}},
        {"-a missing: reported, the file argument still opens",
         {"-a:" + missing, plain},
         2,
         {"a.sql"},
         {"Commandline Start file: " + missing + "\nCould not be found."}},
        {"-a missing alone: start-up tabs",
         {"-a:" + missing},
         2,
         {"Query1", "Query2"},
         {"Commandline Start file: " + missing + "\nCould not be found."}},
        // Not logged in: the run stops at its first check, after the arguments were defined.
        // (The parser drops one-character arguments, so the two are longer.)
        {"@script a b",
         {"@" + script, "alpha", "beta gamma"},
         3,
         {"s.sql"},
         {"Please login before running a script."}},
        {"-a plus @: the @ one runs",
         {"-a:" + script, "@" + other},
         3,
         {"t.sql"},
         {"Please login before running a script."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window is made, as the start-up step decides from it how many empty tabs
        // to open. SetUp's 0 would hide the rows where no file is opened and the start-up tabs
        // come instead.
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"),
                                      QString::number(c.startupTabs));
        // A provider for this row alone, so texts holds only its messages; in the fixture's
        // provider they would pile up from row to row.
        TScriptedDialogProvider local;
        TDialogProviderScope localScope(local);
        MakeForm(c.args);
        form->WMPostStartup();
        QApplication::processEvents(); // a run starts from the event loop
        EXPECT_EQ(Captions(), c.captions);
        // Whether the start made several empty tabs or opened a file, the first tab is the current
        // one.
        EXPECT_EQ(form->CurrentTabIndex(), c.captions.isEmpty() ? -1 : 0);
        QStringList texts = local.MessageTexts();
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(form->isMinimized() || form->windowState().testFlag(Qt::WindowMinimized),
                  c.minimised);
        // The counter is not set back between rows, so this holds for all the rows run so far.
        EXPECT_EQ(terminations, 0);
        if (QString(c.name) == "@script a b") {
            // a and b are the script's variables 1 and 2, not files.
            TCacheObj *one = form->TabAt(0)->VarManager.GetCacheVar(QStringLiteral("1"));
            TCacheObj *two = form->TabAt(0)->VarManager.GetCacheVar(QStringLiteral("2"));
            ASSERT_TRUE(one && two);
            EXPECT_EQ(one->FValue, QStringLiteral("alpha"));
            EXPECT_EQ(two->FValue, QStringLiteral("beta gamma"));
        }
        // Ends the window while its own command line is still in place; MakeForm in the next row
        // would otherwise replace the command line under a living window.
        form.reset();
    }
}

// The window is made by hand, because the manager must be given the raw command line as one
// string: a list of arguments already split, as MakeForm takes, cannot hold an open quote.
TEST_F(MainFormTest, PostStartupUnmatchedQuoteEndsTheProgram)
{
    SetCLManager(std::make_unique<TKVCLManager>(QStringLiteral("tavrimoor \"a.sql")));
    form = std::make_unique<TMainForm>(cm);
    form->TerminateApplication = [this] { ++terminations; };
    form->WMPostStartup();
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Unmatched quote in commandline arguments.  Please fix and restart."});
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(form->TabCount(), 0);
    // Nothing else ran: no login window was opened.
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
}

// The stored pane state and "RememberSQLBuilderOpen" together would reopen the schema browser;
// "-x" keeps it closed all the same. The second window, without "-x", shows that the two settings
// do their work.
TEST_F(MainFormTest, PostStartupSchemaBrowserAndTheme)
{
    GetOptionHandler()->SetOption(QStringLiteral("RememberSQLBuilderOpen"), QStringLiteral("1"));
    GetAppManager().WriteBool(QStringLiteral("LocalSettings"), QStringLiteral("SQLBuilderShowing"),
                              true);
    MakeForm({"-x"});
    form->WMPostStartup();
    QWidget *pane = form->findChild<QWidget *>(QStringLiteral("RightPanel"));
    // The window is never shown here, so isVisible would be false in both cases. isVisibleTo tells
    // whether the pane would show if the window did.
    EXPECT_FALSE(pane->isVisibleTo(form.get()));
    form.reset();

    // Written anew, since a window stores the pane's state as it goes and the first one had the
    // pane closed.
    GetAppManager().WriteBool(QStringLiteral("LocalSettings"), QStringLiteral("SQLBuilderShowing"),
                              true);
    MakeForm();
    form->WMPostStartup();
    EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("RightPanel"))->isVisibleTo(form.get()));
    form.reset();

    // "-notheme" never stores the theme at exit; a normal run does.
    GetAppManager().SetStyleName(QStringLiteral("Charcoal Dark Slate"));
    MakeForm({"-notheme"});
    form.reset();
    // "none" is the default given to ReadString, so getting it back means that no theme was
    // stored, neither by this window nor by the two before it, which ran without a style name.
    EXPECT_EQ(GetAppManager().ReadString("LocalSettings", "ThemeName", "none"),
              QStringLiteral("none"));
    MakeForm();
    form.reset();
    // The theme's name is stored, the one the next start turns back into the style.
    EXPECT_EQ(GetAppManager().ReadString("LocalSettings", "ThemeName", "none"),
              QStringLiteral("Dark Theme"));
}

// The first window stores its state in the registry as it is destroyed, and the second, made by
// MakeForm, takes it from there. Everything to be compared is therefore read before the reset.
TEST_F(MainFormTest, WindowStateIsSavedAndRestored)
{
    MakeForm();
    form->show();
    // Inside the offscreen screen (800x600): a larger placement would be pulled back into it.
    form->setGeometry(120, 90, 640, 450);
    QApplication::processEvents();
    // The pane has to be showing before the sizes are set: a splitter gives no room to a hidden
    // child.
    form->findChild<QWidget *>(QStringLiteral("RightPanel"))->show();
    auto *splitter = form->findChild<QSplitter *>(QStringLiteral("MainSplitter"));
    splitter->setSizes({500, 100});
    QApplication::processEvents();
    // Read back rather than taken as 500 and 100, because the splitter fits the sizes it is given
    // to its real width.
    const QList<int> sizes = splitter->sizes();
    const QRect saved = form->geometry();
    const QRect savedFrame = form->frameGeometry();
    form.reset();

    TKorvaneAppManager &app = GetAppManager();
    // The share of the left part, rounded to a whole percent: sizes of 500 and 100 would give
    // 83.33 and so 83.
    EXPECT_EQ(app.ReadInteger("LocalSettings", "MainSplitterPercent", -1),
              qRound(sizes[0] * 100.0 / (sizes[0] + sizes[1])));
    EXPECT_TRUE(app.ReadBool("LocalSettings", "SQLBuilderShowing", false));
    EXPECT_FALSE(app.ReadString("LocalSettings", "LocalDir", QString()).isEmpty());
    EXPECT_FALSE(app.ReadString("Placements", "MainForm", QString()).isEmpty());

    // A saved folder that is gone is no error: the current folder stays.
    const QString cwd = QDir::currentPath();
    // Replaces the folder the first window stored with one that was never made, before the second
    // window reads it.
    app.WriteString("LocalSettings", "LocalDir", dir.filePath("gone"));
    MakeForm();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(QDir::currentPath(), cwd);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->size(), saved.size());
    // The position is compared by the frame's corner and the size by the inner size; the two
    // rectangles differ where the platform draws a frame around the window.
    EXPECT_EQ(form->frameGeometry().topLeft(), savedFrame.topLeft());
}

// Closing a running tab asks every question before its run is stopped: a No or Cancel to any
// of them leaves the tab running as it was; only a close that goes through stops it.
TEST_F(MainFormTest, ClosingARunningTabStopsItOnlyOnceEveryQuestionIsAnswered)
{
    // The answers are queued in the order the questions are asked, busy before save. The No to the
    // busy question ends the close before the save question is reached.
    const struct
    {
        const char *name;
        QList<int> answers;
        QStringList asked;
        bool closed;
    } cases[] = {
        {"No to busy", {mrNo}, {"busy"}, false},
        {"Yes, then Cancel to Save", {mrYes, mrCancel}, {"busy", "save"}, false},
        {"Yes, then No to Save", {mrYes, mrNo}, {"busy", "save"}, true},
    };
    const QString busy =
        QStringLiteral("The tab appears to be busy.  Do you still want to close it?");
    MakeForm();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's provider collects messages over all the cases, so only those from this
        // point on belong to the present one.
        const qsizetype before = dialogs.MessageTexts().size();
        MakeTabs(1, true);
        TTabForm *tab = form->TabAt(form->CurrentTabIndex());
        // No script runs; the flag alone makes the tab count as busy. The event is reset as well,
        // so that finding it signalled later can only come from the close.
        tab->State.BusyFlag = true;
        tab->CancelEvent->ResetEvent();
        for (const int answer : c.answers)
            dialogs.AnswerMessage(answer);
        const int tabs = form->TabCount();
        // Kept for comparing addresses only. Once the close goes through, the tab must not be
        // touched through either pointer.
        const TTabForm *const closing = tab;
        const int result = form->CloseTab(false, false);
        QStringList asked;
        for (const QString &t : dialogs.MessageTexts().mid(before))
            asked << (t == busy ? QStringLiteral("busy") : QStringLiteral("save"));
        EXPECT_EQ(asked, c.asked);
        // A close that did not happen is reported as mrCancel, whichever answer stopped it, so a
        // No to the busy question gives the same result as a Cancel to the save question.
        EXPECT_EQ(result == mrCancel, !c.closed);
        // The tabs of the first two cases stay open, so the third starts with 3 tabs and ends with
        // 2.
        EXPECT_EQ(form->TabCount(), c.closed ? tabs - 1 : tabs);
        if (!c.closed) {
            EXPECT_EQ(form->TabAt(form->CurrentTabIndex()), closing);
            EXPECT_FALSE(tab->CancelEvent->IsSignalled()) << "the run was stopped";
            // The tab stays open into the next cases and the window's end, where a busy flag left
            // on would no longer belong to the close being tested.
            tab->State.BusyFlag = false;
        }
    }
}

// Stop is lit for the current tab's run only: another tab's run neither lights it nor, when it
// ends, puts it out while the current tab still runs.
TEST_F(MainFormTest, StopFollowsTheCurrentTabsRun)
{
    MakeForm();
    MakeTabs(2);
    TTabForm *first = form->TabAt(0);
    TTabForm *second = form->TabAt(1);
    // Sets the flag before telling the window, so whatever the window looks up on being told is
    // already true. No script is run.
    const auto run = [](TTabForm *t, bool on) {
        t->State.BusyFlag = on;
        t->SetStopEnabled(on); // as a run's start and end tell the window
    };
    form->SetCurrentTabIndex(1);
    run(first, true);
    EXPECT_FALSE(form->ScriptStopAction->isEnabled()) << "lit for a tab that runs nothing";
    // Nothing starts or ends here: changing the tab is enough to light Stop, since the first tab's
    // run is still marked as going on.
    form->SetCurrentTabIndex(0);
    EXPECT_TRUE(form->ScriptStopAction->isEnabled());
    // The second tab's run starts and ends while the first is current. If Stop followed the last
    // notice received, the end of this run would put it out.
    run(second, true);
    run(second, false);
    EXPECT_TRUE(form->ScriptStopAction->isEnabled()) << "another tab's end put it out";
    form->SetCurrentTabIndex(1);
    EXPECT_FALSE(form->ScriptStopAction->isEnabled());
    // The Stop command acts on the current tab only.
    first->CancelEvent->ResetEvent();
    // The second tab is current and idle while the first is marked busy, so a Stop that reached
    // the running tab, wherever it is, would signal the first tab's event.
    form->ScriptStopClick();
    EXPECT_FALSE(first->CancelEvent->IsSignalled());
    form->SetCurrentTabIndex(0);
    run(first, false);
    EXPECT_FALSE(form->ScriptStopAction->isEnabled());
}

// Closing the window asks the same questions as closing all tabs, last tab first. A Cancel at
// Query2 ends it there: Query1 is not asked about, both tabs stay, and close() returns false.
TEST_F(MainFormTest, CloseRequestAsksAboutUnsavedTabsAndCancelKeepsRunning)
{
    MakeForm();
    GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("0"));
    MakeTabs(2, true);
    form->show();
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Save Tab \"Query2\"?"});

    dialogs.AnswerMessage(mrNoToAll);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->TabCount(), 0);
}

// The caption is built from the connection state, the program's name and, for a tab that has a
// file, the file's name without its folder. A tab without a file adds nothing, so making one takes
// the brackets away again.
TEST_F(MainFormTest, CaptionFollowsTheCurrentTabsFile)
{
    MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor"));
    const QString file = Write("report.sql", "select 1;\n");
    form->CreateTab(file);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor - [report.sql]"));
    form->CreateTab(QString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor"));
    form->AllowEditing = false;
    form->UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor - ReadOnly"));
}

// A file or tab name holding "&" is shown as it is: the bar is given "&&", so no letter is
// underlined as a shortcut, and every reader of the caption (rename, workspace) sees "&".
TEST_F(MainFormTest, AnAmpersandInAFileOrTabNameIsShownAsItIs)
{
    MakeForm();
    form->CreateTab(Write("a&b.sql", "select 1;\n"));
    EXPECT_EQ(form->TabSheetCaption(0), QStringLiteral("a&b.sql"));
    EXPECT_EQ(form->TabControl()->tabText(0), QStringLiteral("a&&b.sql"));
    dialogs.AnswerInput(QStringLiteral("R&D"));
    form->RenameTabButtonClick();
    // The box starts from the caption with a single "&". Had it taken the bar's own text,
    // "a&&b.sql", each renaming would double the sign once more.
    EXPECT_EQ(dialogs.Inputs().at(0).value, QStringLiteral("a&b.sql"));
    EXPECT_EQ(form->TabSheetCaption(0), QStringLiteral("R&D"));
    EXPECT_EQ(form->TabControl()->tabText(0), QStringLiteral("R&&D"));
}

// The tool tip of a disabled command gives the reason. Read-only mode comes before AutoCommit:
// with both in force, Rollback says "Read only mode".
TEST_F(MainFormTest, TransactionCommandsWhileDisconnectedAndReadOnly)
{
    MakeForm();
    form->UpdateTransactionActions();
    EXPECT_TRUE(form->ScriptStartTransactionAction->isEnabled());
    EXPECT_FALSE(form->ScriptCommitAction->isEnabled());
    EXPECT_EQ(form->ScriptCommitAction->toolTip(),
              QStringLiteral("Commit Transaction disabled: AutoCommit mode"));
    form->AllowEditing = false;
    form->UpdateTransactionActions();
    EXPECT_FALSE(form->ScriptStartTransactionAction->isEnabled());
    EXPECT_EQ(form->ScriptRollbackAction->toolTip(), QStringLiteral("Read only mode"));
    EXPECT_FALSE(form->ScriptRunEditAction->isEnabled());
    // Called directly, past the disabled action, to see that the command checks for read-only mode
    // itself and says so.
    form->SQLCommitClick();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"User is in read only mode."});
    const TMainActionState s = form->FillActionState();
    EXPECT_TRUE(s.ConnectionReadOnly);
    EXPECT_FALSE(form->ScriptCommitAction->isEnabled());
}

TEST_F(MainFormTest, RunAndEditRefusedWhileBusyOrReadOnly)
{
    MakeForm();
    MakeTabs(2);
    TTabForm *tab = form->TabAt(form->CurrentTabIndex());
    std::vector<std::pair<TScriptRunType, TScriptOptions>> runs;
    // Takes the place of the run itself: each request that gets past the window's checks is noted
    // in runs, and nothing is executed.
    tab->OnRunQuery = [&](TScriptRunType type, TScriptOptions options) {
        runs.emplace_back(type, options);
    };
    form->ScriptRunEditClick();
    form->ScriptRunEditSingleClick();
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, rtScript);
    EXPECT_EQ(runs[1].first, rtSingleStatement);
    EXPECT_TRUE(runs[0].second.testFlag(soEditMode) && runs[1].second.testFlag(soEditMode));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // Another tab running refuses first, then read-only mode.
    form->TabAt(1 - form->CurrentTabIndex())->State.BusyFlag = true;
    // Both obstacles are set at once, so the message shows which is checked first: the busy tab.
    // With two tabs, 1 minus the current index is the index of the other.
    form->AllowEditing = false;
    form->ScriptRunEditClick();
    form->TabAt(1 - form->CurrentTabIndex())->State.BusyFlag = false;
    // The busy flag is off again by now, so read-only mode alone refuses this one.
    form->ScriptRunEditSingleClick();
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"A tab is currently running a script, please wait for it to finish.",
                           "User is in read only mode."}));
    EXPECT_EQ(runs.size(), 2u);
    // Loading a blob file into a tab in browse mode is refused by the tab.
    EXPECT_THROW(form->EditModeLoadBlobToField(), Exception);
}

// The grid gets its data and its leave to edit from the callbacks set here, so a paste can be
// followed without a query or a server.
TEST_F(MainFormTest, PasteCSVGoesToTheFocusedResultGridAsSeparateValues)
{
    MakeForm();
    MakeTabs(1);
    TDataGrid &grid = form->TabAt(0)->ResultsGrid();
    grid.OnGetCellData = [](TDataGrid *, int, int, bool, TCellValue &v) {
        v = QStringLiteral("o");
    };
    grid.OnStartRecordEdit = [](TDataGrid *, TEditType, TEditContext, int, bool &allow) {
        allow = true;
    };
    QStringList written;
    // Called when the edit of a record ends, which is when the pasted values can be read. Until
    // the record is accepted, written stays empty.
    grid.OnFinishRecordEdit = [&](TDataGrid *, TEditType, TEditContext, int,
                                  const TColInfoList &cols, bool canceled, bool &allow) {
        allow = !canceled;
        for (size_t i = 0; i < cols.size(); ++i)
            written << cols[i]->NewEditValue;
    };
    grid.SetupGrid(2, 1, gmEditInsert, true, false);
    grid.MoveCurrentCell(1, 1, true, true);
    // The comma inside the quotes belongs to the value, so the line holds two values, x and "y,z",
    // and not three.
    QApplication::clipboard()->setText(QStringLiteral("x,\"y,z\"\r\n"));

    // The clipboard is filled and the grid ready, but the window is not shown yet, so only the
    // missing focus keeps the paste out.
    form->PasteCSVFromClipboard();
    EXPECT_TRUE(written.isEmpty()) << "the grid does not have the focus";

    form->show();
    form->activateWindow();
    grid.setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != &grid)
        GTEST_SKIP() << "the platform gave the grid no focus";
    form->PasteCSVFromClipboard();
    // One pasted record stays in edit for the user to accept.
    if (grid.RowEditing())
        grid.EndEdit(false, TEditContext::ecUser);
    EXPECT_EQ(written, (QStringList{"x", "y,z"}))
        << dialogs.MessageTexts().join("\n").toStdString();
}

// With no tab to act on, the command explains itself in the status bar and opens no message box
// that would have to be answered.
TEST_F(MainFormTest, CommandsWithoutATabOnlySetTheStatusText)
{
    MakeForm();
    form->ScriptRunFromCaretClick();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Please create a tab first."));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    const TMainActionState s = form->FillActionState();
    EXPECT_FALSE(s.HasTab);
    EXPECT_EQ(s.TabCount, 0);
}

// The window's Edit commands act on the widget that has the focus, so the test is skipped where
// the platform does not grant it. Select all, Cut and Undo build on one another: the cut needs the
// selection, and the undo brings back what was cut.
TEST_F(MainFormTest, EditCommandsGoToTheFocusedEditor)
{
    MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    TTabForm *tab = form->CreateTab(QString());
    tab->Editor().SetText(QStringLiteral("select 1"));
    tab->ScriptText->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != tab->ScriptText)
        GTEST_SKIP() << "the offscreen window did not take the focus";
    form->EditSelectAllClick();
    EXPECT_EQ(tab->ScriptText->selectedText(), QStringLiteral("select 1"));
    form->EditCutClick();
    EXPECT_EQ(tab->Editor().Text(), QString());
    form->EditUndoClick();
    EXPECT_EQ(tab->Editor().Text(), QStringLiteral("select 1"));
    const TMainActionState s = form->FillActionState();
    EXPECT_TRUE(s.EditorFocused);
    EXPECT_FALSE(s.GridFocused);
}

TEST_F(MainFormTest, ErrorsOfCommandsReachTheErrorBox)
{
    MakeForm();
    TTabForm *tab = form->CreateTab(QString());
    // A command that raises (here: a busy check) is shown in an error box, not lost.
    tab->State.BusyFlag = true;
    // GuardedCall turns the exception into an error box. Without it the exception would leave the
    // test body, and no message would be recorded.
    GuardedCall([&] { form->ScriptRunFromCaretClick(); });
    tab->State.BusyFlag = false;
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("The Tab is busy running a statement."));
    EXPECT_EQ(dialogs.Messages()[0].type, mtError);
}

TEST_F(MainFormTest, OpenSaveAsAndCloseWithShift)
{
    MakeForm();
    const QString a = Write("a.sql", "select 1;\n");
    dialogs.AnswerFile(a);
    form->FileOpenClick();
    ASSERT_EQ(Captions(), QStringList{"a.sql"});
    EXPECT_EQ(form->TabAt(0)->Editor().Text(), QStringLiteral("select 1;\n"));
    // Loading a file sets the editor's text, but does not count as a change to be saved. That is
    // also why the CloseAllTabs below asks nothing.
    EXPECT_FALSE(form->TabAt(0)->isDirty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor - [a.sql]"));

    // An untouched start-up tab takes the opened file instead of a new tab.
    form->CloseAllTabs();
    // The flag is set by hand, as the start-up step does not run in this test. The single caption
    // afterwards shows that the file went into this tab.
    form->CreateTab(QString())->IsStartupTab = true;
    dialogs.AnswerFile(a);
    form->FileOpenClick();
    EXPECT_EQ(Captions(), QStringList{"a.sql"});

    form->TabAt(0)->Editor().SetText(QStringLiteral("select 2;"));
    const QString b = dir.filePath("b.sql");
    dialogs.AnswerFile(b);
    // Saving under another name moves the tab to the new file: the caption and the window title
    // follow, and the changed text no longer counts as unsaved.
    form->FileSaveAsClick();
    EXPECT_EQ(Captions(), QStringList{"b.sql"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Disconnected - Tavrimoor - [b.sql]"));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_FALSE(form->TabAt(0)->isDirty());

    form->CreateTab(QString());
    form->CreateTab(QString());
    // Close tab runs once the command has finished; with Shift it closes all.
    form->FileCloseClick();
    // Still b.sql and the two new tabs: the close is only posted, and takes place when events are
    // processed.
    EXPECT_EQ(form->TabCount(), 3);
    QApplication::processEvents();
    EXPECT_EQ(form->TabCount(), 2);
    // Left set while the events are processed, so it makes no difference whether the command looks
    // at the keys at once or when the posted close runs. No tab has unsaved text, so no question
    // comes up.
    modifiers = Qt::ShiftModifier;
    form->FileCloseClick();
    QApplication::processEvents();
    EXPECT_EQ(form->TabCount(), 0);
}

// Where the double-click falls decides: on the empty part of the bar it makes a tab, on a tab it
// makes none. The last click is 30 pixels to the right of the only tab.
TEST_F(MainFormTest, DoubleClickOnTheEmptyBarMakesATab)
{
    MakeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // With no tab the whole bar is empty.
    QTest::mouseDClick(form->TabControl(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(form->TabCount(), 1);
    QTabBar *bar = form->TabControl()->tabBar();
    QApplication::processEvents();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(form->TabCount(), 1);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->tabRect(0).right() + 30, 5));
    EXPECT_EQ(form->TabCount(), 2);
}

// What a later copy hands over: its files open in tabs, a missing one is named, and the answer
// tells the sender whether to end. With Shift held nothing opens and the sender starts itself.
TEST_F(MainFormTest, HandOverOpensTheFilesOfALaterCopy)
{
    MakeForm();
    QTemporaryDir folder;
    const QString file = folder.filePath("handed.sql");
    SaveTextFile(QStringLiteral("select 1;"), file);
    const QString missing = folder.filePath("gone.sql");
    const auto present = [] { return true; };

    // The file exists and could be opened, so the refusal comes from Shift alone.
    modifiers = Qt::ShiftModifier;
    EXPECT_FALSE(form->HandOver({folder.path(), {file}}, present));
    EXPECT_EQ(form->TabCount(), 0);

    modifiers = Qt::NoModifier;
    // Handled, although one of the two files is missing: the one that exists is opened and the
    // other is reported by its full path.
    EXPECT_TRUE(form->HandOver({folder.path(), {file, missing}}, present));
    EXPECT_EQ(Captions(), QStringList{"handed.sql"});
    EXPECT_EQ(form->TabAt(0)->Editor().Text(), QStringLiteral("select 1;"));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Couldn't load file: " + missing});

    // Nothing to open, or hand-overs switched off in the settings: not handled, so the later
    // copy starts on its own.
    EXPECT_FALSE(form->HandOver({folder.path(), {}}, present));
    GetAppManager().WriteBool(QStringLiteral("LocalSettings"),
                              QStringLiteral("SkipInstanceHandler"), true);
    // The same window and the same file as before, now refused: the setting is looked up at each
    // hand-over, not once at the start.
    EXPECT_FALSE(form->HandOver({folder.path(), {file}}, present));
    EXPECT_EQ(form->TabCount(), 1);
}

// The schema browser's statements go through the formatter with the window's settings; what
// the formatter does not lay out comes back as given.
TEST_F(MainFormTest, FormatSQLTextLaysOutWhatTheFormatterCan)
{
    MakeForm();
    EXPECT_EQ(form->FormatSQLText(QString()), QString());
    const QString create = QStringLiteral("create table t (a int)");
    EXPECT_EQ(form->FormatSQLText(create), create);
    const QString select = QStringLiteral("select a, b from t where a = 1 and b = 2");
    const QString laidOut = form->FormatSQLText(select);
    EXPECT_NE(laidOut, select);
    // Line breaks are CR LF, as in the other texts the editor is given and returns.
    EXPECT_TRUE(laidOut.contains(QStringLiteral("\r\n")));
    // Only blanks changed.
    EXPECT_EQ(QString(laidOut).remove(QRegularExpression("\\s")),
              QString(select).remove(QRegularExpression("\\s")));
}

// Copying turns each line into a Delphi string: quotes are doubled, and a blank is put at the end
// of a line that is followed by another, so that "select 'a'" and "from t" do not run together
// when joined. Pasting goes the other way and drops the quotes and the semicolon.
TEST_F(MainFormTest, LanguageKeysReachTheirCommandsFromTheEditor)
{
    MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    TTabForm *tab = form->CreateTab(QString());
    tab->Editor().SetText(QStringLiteral("select 'a'\r\nfrom t"));
    tab->ScriptText->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != tab->ScriptText)
        GTEST_SKIP() << "the offscreen window did not take the focus";
    GetLangCopyManager().SetCurrentLangName(QStringLiteral("Delphi"));
    // Brings the actions into line with the focused editor and the chosen language before the keys
    // are sent; a shortcut of a disabled action does nothing.
    form->UpdateMainActions();
    QTest::keyClick(tab->ScriptText, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("'select ''a'' ' +\r\n'from t'\r\n"));
    EXPECT_EQ(tab->Editor().Text(), QStringLiteral("select 'a'\r\nfrom t"));
    QApplication::clipboard()->setText(QStringLiteral("'it''s' ;"));
    // With everything selected, the paste replaces the old statement, and the editor then holds
    // just the converted text.
    tab->Editor().SelectAll();
    QTest::keyClick(tab->ScriptText, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tab->Editor().Text(), QStringLiteral("it's\r\n"));
}

// The check mark belongs to the window's one action, but the flag behind it to each tab.
// UpdateMainActions copies the current tab's flag to the action, and so it is called after each
// change of tab before the mark is read.
TEST_F(MainFormTest, BindPromptingFollowsTheCurrentTab)
{
    MakeForm();
    TTabForm *first = form->CreateTab(QString());
    QAction *toggle = form->ActionList->Action(QStringLiteral("ScriptBindPromptingToggleAction"));
    form->UpdateMainActions();
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(form->ActionList->Action(QStringLiteral("ScriptBindVarsClearAction"))->isEnabled());
    ASSERT_FALSE(first->State.ScriptPromptForBindVars);
    toggle->trigger();
    EXPECT_TRUE(first->State.ScriptPromptForBindVars);
    TTabForm *second = form->CreateTab(QString());
    form->UpdateMainActions();
    EXPECT_FALSE(toggle->isChecked());
    // Finds the first tab by its address, so the test does not rest on where the second one was
    // inserted.
    for (int i = 0; i < form->TabCount(); ++i) {
        if (form->TabAt(i) == first)
            form->SetCurrentTabIndex(i);
    }
    ASSERT_EQ(form->GetCurrentTabForm(false), first);
    form->UpdateMainActions();
    EXPECT_TRUE(toggle->isChecked());
    // A busy tab refuses, and the check goes back to the tab's flag.
    TTabForm *current = first;
    const bool before = true;
    current->State.BusyFlag = true;
    // Triggering a checkable action flips its mark before the command runs, so after the refusal
    // mark and flag differ until UpdateMainActions sets the mark from the flag again.
    toggle->trigger();
    current->State.BusyFlag = false;
    EXPECT_EQ(current->State.ScriptPromptForBindVars, before);
    EXPECT_EQ(dialogs.MessageTexts().value(0), QStringLiteral("The Tab is busy running a statement."));
    form->UpdateMainActions();
    EXPECT_EQ(toggle->isChecked(), before);
    Q_UNUSED(second);

    // The options window opens over the main window.
    QString title;
    // Runs when the window opens, which is the time to read its title; the rejection then closes
    // it without accepting any option.
    dialogs.AnswerModal([&](QDialog &d) {
        title = d.windowTitle();
        return int(QDialog::Rejected);
    });
    form->ActionList->Action(QStringLiteral("EditLangAction"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Language Copy/Paste Options"));
}
