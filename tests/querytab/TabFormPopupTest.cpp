// The query tab's typing pop-ups offscreen: the delayed request and its checks, the keys while
// the completion list shows, and a list source that answers late.
#include "querytab/tabform/PopupActivationThread.h"
#include "querytab/tabform/TabForm.h"

#include "../support/FakeCompletionSource.h"
#include "support/FakeTabInfo.h"
#include "support/HostedTab.h"
#include "support/SavedOptions.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/completion/ArgPopupForm.h"
#include "editoraids/completion/TypingPopupForm.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/options/OptionHandler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the event loop until Done holds or a generous bound passes.
template <typename F> bool WaitFor(F done, int boundMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void Pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class TabFormPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        SetOption("UseTypingPopup", "1");
        SetOption("TypingPopupDelay", "60");
        tab = NewHostedTab(info, host);
        other = new QLineEdit(&host);
        host.layout()->addWidget(other);
        host.resize(700, 500);
        tab->TabInitialize();
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        editor()->setFocus();
        source.FillServer();
        source.aliases.insert("e", "hr.employees");
        source.AnswerDelayMs = 0;
        popup = GetTypingPopupForm(tab);
        popup->SetSource(source);
    }
    void TearDown() override
    {
        popup->HidePopupForm(QString());
        delete tab;
        savedOptions.Restore();
    }
    void SetOption(const QString &name, const QString &value) { savedOptions.Set(name, value); }
    SqlEditor *editor() const { return tab->ScriptText; }
    void TypeLine(const QString &text)
    {
        editor()->SetText(text);
        editor()->SetCaretXY({int(text.size()) + 1, 1});
    }
    void Type(QChar c) { QTest::keyClick(editor(), c.toLatin1()); }
    QStringList Items() const { return popup->Items(); }
    // Waits until every pending request of the tab has fired.
    bool Settled()
    {
        return WaitFor([this] { return tab->KThreadList.isEmpty(); });
    }

    SharedEditorObjectsScope shared;
    FakeTabInfo info;
    QWidget host;
    TTabForm *tab = nullptr;
    QLineEdit *other = nullptr;
    FakeCompletionSource source;
    TTypingPopupForm *popup = nullptr;
    TSavedOptions savedOptions;
};

} // namespace

TEST_F(TabFormPopupTest, DotOpensTheListAndKeysNarrowAndAccept)
{
    TypeLine("select e");
    Type('.');
    EXPECT_EQ(tab->KThreadList.size(), 1);
    EXPECT_FALSE(IsTypingPopupVisible()); // not before the delay
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    EXPECT_EQ(popup->parentWidget(), &host);
    EXPECT_TRUE(host.rect().contains(popup->geometry()));
    EXPECT_EQ(popup->Engine.CurrentListType, pltColumns);
    EXPECT_EQ(Items(), QStringList({"id", "first_name", "last_name", "\"NAME\"", "\"HireDate\""}));
    EXPECT_TRUE(editor()->hasFocus());
    // Typing narrows the list and reaches the editor; Enter accepts without a line break.
    Type('l');
    EXPECT_EQ(Items(), QStringList{"last_name"});
    EXPECT_EQ(editor()->Text(), "select e.l");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(IsTypingPopupVisible());
    EXPECT_EQ(editor()->Text(), "select e.last_name");

    // A delimiter accepts and is typed after the text; Down moves in the list.
    TypeLine("select e");
    Type('.');
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_EQ(editor()->Text(), "select e.");
    Type(',');
    EXPECT_EQ(editor()->Text(), "select e.first_name,");

    // Escape, a click in the editor and Backspace before the word's start hide the list.
    for (int way = 0; way < 3; ++way) {
        TypeLine("select e");
        Type('.');
        ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); })) << way;
        if (way == 0)
            QTest::keyClick(editor(), Qt::Key_Escape);
        else if (way == 1)
            QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(editor(), Qt::Key_Backspace);
        EXPECT_FALSE(IsTypingPopupVisible()) << way;
    }
    // Login and logout hide it too.
    TypeLine("select e");
    Type('.');
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    DisconnectEditorPopups();
    EXPECT_FALSE(IsTypingPopupVisible());

    // The main window hides it when the focus moves elsewhere, but not while its own list
    // holds the focus (unless forced).
    const auto open = [&] {
        TypeLine("select e");
        Type('.');
        return WaitFor([] { return IsTypingPopupVisible(); });
    };
    ASSERT_TRUE(open());
    popup->List()->setFocus();
    HideEditorPopups(QStringLiteral("Focus Change"), false);
    EXPECT_TRUE(IsTypingPopupVisible());
    HideEditorPopups(QStringLiteral("Focus Change"), true);
    EXPECT_FALSE(IsTypingPopupVisible());
    ASSERT_TRUE(open());
    other->setFocus();
    HideEditorPopups(QStringLiteral("Focus Change"), false);
    EXPECT_FALSE(IsTypingPopupVisible());
}

TEST_F(TabFormPopupTest, NothingOpensWhenTheUserMovedOn)
{
    SetOption("TypingPopupDelay", "150");
    // Another character within the delay: the caret moved.
    TypeLine("select e");
    Type('.');
    Type('x');
    ASSERT_TRUE(Settled());
    Pause(100);
    EXPECT_FALSE(IsTypingPopupVisible());
    // The focus went elsewhere within the delay.
    TypeLine("select e");
    Type('.');
    other->setFocus();
    ASSERT_TRUE(Settled());
    Pause(100);
    EXPECT_FALSE(IsTypingPopupVisible());
    EXPECT_TRUE(source.requests.isEmpty());
    // Several requests are judged one by one: only the last one's caret still holds.
    editor()->setFocus();
    TypeLine("select e");
    Type('.');
    Type(' ');
    Type('y');
    Type('.');
    EXPECT_EQ(tab->KThreadList.size(), 2);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    EXPECT_EQ(popup->Engine.ContextWord, "y");
}

TEST_F(TabFormPopupTest, RequestsThatAreNotMade)
{
    struct Case
    {
        const char *what;
        std::function<void()> set, reset;
        int typingThreads, argThreads;
    } cases[] = {
        {"read-only", [this] { editor()->SetReadOnly(true); },
         [this] { editor()->SetReadOnly(false); }, 0, 0},
        {"NoBuilder", [this] { SetOption("NoBuilder", "1"); },
         [this] { SetOption("NoBuilder", "0"); }, 0, 1},
        {"-npu", [] { SetCLManager(std::make_unique<TKVCLManager>(QStringList{"-npu"})); },
         [] { SetCLManager(nullptr); }, 0, 1},
        {"none", [] {}, [] {}, 1, 1},
    };
    for (const Case &c : cases) {
        c.set();
        TypeLine("select e");
        Type('.');
        EXPECT_EQ(tab->KThreadList.size(), c.typingThreads) << c.what;
        ASSERT_TRUE(Settled());
        popup->HidePopupForm(QString());
        TypeLine("select f(a");
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tab->KThreadList.size(), c.argThreads) << c.what;
        ASSERT_TRUE(Settled());
        c.reset();
        popup->HidePopupForm(QString());
    }
    // The argument pop-up is placed under its parenthesis but never shown.
    ASSERT_TRUE(ArgPopupFormExists());
    EXPECT_EQ(GetArgPopupForm(nullptr)->parentWidget(), &host);
    EXPECT_FALSE(IsArgPopupVisible());
}

TEST_F(TabFormPopupTest, BusyTabPlacesButDoesNotSetUp)
{
    info.anyTabBusy = true;
    TypeLine("select e");
    QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(Settled());
    Pause(50);
    EXPECT_FALSE(IsTypingPopupVisible());
    EXPECT_TRUE(source.requests.isEmpty());
    EXPECT_EQ(editor()->SelText(), "e"); // the word was still selected
}

TEST_F(TabFormPopupTest, CtrlSpaceSelectsTheWord)
{
    // Inside the last word: the whole word, the tables of the current schema.
    TypeLine("select employees");
    editor()->SetCaretXY({10, 1});
    QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    EXPECT_EQ(editor()->SelText(), "employees");
    EXPECT_EQ(popup->Engine.CurrentListType, pltTables);
    EXPECT_EQ(popup->CurrentText(), "employees");
    EXPECT_EQ(editor()->Text(), "select employees"); // the key typed nothing
    popup->HidePopupForm(QString());

    // After a qualified name only the part after the dot; the dot is the trigger.
    TypeLine("select sales.ord");
    QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    EXPECT_EQ(editor()->SelText(), "ord");
    EXPECT_EQ(popup->Engine.ContextTriggerChar, QChar(u'.'));
    EXPECT_EQ(popup->Engine.CurrentSchema, "sales");
    EXPECT_EQ(Items(), QStringList{"orders"});
    // Right opens the columns of the table, Left goes back.
    QTest::keyClick(editor(), Qt::Key_Right);
    ASSERT_TRUE(WaitFor([this] { return popup->Engine.CurrentListType == pltColumns; }));
    ASSERT_TRUE(WaitFor([this] { return Items() == QStringList{"order_id"}; }));
    QTest::keyClick(editor(), Qt::Key_Left);
    EXPECT_EQ(popup->Engine.CurrentListType, pltTables);
    EXPECT_EQ(editor()->SelText(), "ord"); // the arrows never reached the editor
}

// Ctrl+Space and Return put the name the typed word starts in place of the word: a word typed
// without a quote finds a name the list shows quoted, and a quoted name's dot is part of it.
TEST_F(TabFormPopupTest, CtrlSpaceAndReturnPutTheNameTheWordStarts)
{
    source.serverTables[QStringLiteral("hr")] << QStringLiteral("Order Items")
                                              << QStringLiteral("t.1");
    const struct
    {
        const char *typed, *written;
    } cases[] = {
        {"select * from Ord", "select * from \"Order Items\""},
        {"select * from \"t.", "select * from \"t.1\""},
        {"select * from \"Ord", "select * from \"Order Items\""},
    };
    for (const auto &c : cases) {
        TypeLine(QString::fromUtf8(c.typed));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); })) << c.typed;
        QTest::keyClick(editor(), Qt::Key_Return);
        EXPECT_EQ(editor()->Text(), QString::fromUtf8(c.written)) << c.typed;
        popup->HidePopupForm(QString());
    }
}

TEST_F(TabFormPopupTest, SlowListsNeverStopTheMainThread)
{
    source.AnswerDelayMs = 2000;
    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
    heartbeat.start(5);

    TypeLine("select employees");
    Type('.');
    ASSERT_TRUE(Settled());
    // The request went to the source and the tab went on at once.
    EXPECT_EQ(source.requests, QStringList{"Schemas:."});
    EXPECT_FALSE(IsTypingPopupVisible());
    const int beatsAtRequest = beats;
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }, 30000));
    // Three lists were read one after the other meanwhile; the heartbeat kept going.
    EXPECT_EQ(source.requests, QStringList({"Schemas:.", "Tables:hr.", "Columns:hr.employees"}));
    EXPECT_GT(beats - beatsAtRequest, 100);
    EXPECT_EQ(Items().size(), 5);
    popup->HidePopupForm(QString());

    // A list that arrives after the caret moved shows nothing.
    source.columns.clear();
    TypeLine("select employees");
    Type('.');
    ASSERT_TRUE(Settled());
    ASSERT_EQ(source.requests.size(), 4);
    Type('x');
    Pause(2500);
    EXPECT_FALSE(IsTypingPopupVisible());
}

TEST_F(TabFormPopupTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_SCREENSHOT_DIR not set";
    TypeLine("select e.id\r\n  from hr.employees e\r\n where e");
    editor()->SetCaretXY({9, 3});
    Type('.');
    ASSERT_TRUE(WaitFor([] { return IsTypingPopupVisible(); }));
    QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(host.grab().save(QDir(dir).filePath("completion-popup.png")));
}

TEST_F(TabFormPopupTest, DelayFromTheOption)
{
    struct Case
    {
        const char *stored;
        bool typed;
        int delay;
    } cases[] = {
        {"500", true, 500}, {"40", true, 40},   {"abc", true, 250},
        {"", true, 250},    {"1.5", true, 250}, {"500", false, 20}, // a key combination
    };
    for (const Case &c : cases) {
        SetOption("TypingPopupDelay", c.stored);
        TypeLine("select e");
        if (c.typed)
            Type('.');
        else
            QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        ASSERT_EQ(tab->KThreadList.size(), 1) << c.stored;
        EXPECT_EQ(tab->KThreadList.first()->PopupDelay, c.delay) << c.stored;
        EXPECT_EQ(tab->KThreadList.first()->WasUserRequested, !c.typed) << c.stored;
        ASSERT_TRUE(Settled());
        popup->HidePopupForm(QString());
    }
}
