// The main window's schema browser pane offscreen, never logged in: F9 shows and hides it,
// makes the browser once, and widens a pane squeezed to the edge.
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/schemabrowser/SQLBuilder.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"
#include "shell/actions/MainActionList.h"
#include "support/RegistryReadBack.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSplitter>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class MainFormSchemaBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
        form = std::make_unique<TMainForm>(cm);
        form->resize(1000, 600);
        form->show();
        QApplication::processEvents();
        splitter = form->findChild<QSplitter *>(QStringLiteral("MainSplitter"));
        pane = form->findChild<QWidget *>(QStringLiteral("RightPanel"));
        f9 = form->ActionList->Action(QStringLiteral("ViewSQLBuilderAction"));
    }
    void TearDown() override
    {
        form.reset();
        SetCLManager(nullptr);
    }
    int LeftPercent() const
    {
        const QList<int> s = splitter->sizes();
        return s.value(0) * 100 / qMax(1, s.value(0) + s.value(1));
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    QSplitter *splitter = nullptr;
    QWidget *pane = nullptr;
    QAction *f9 = nullptr;
};

TEST_F(MainFormSchemaBrowserTest, F9ShowsHidesAndWidensASqueezedPane)
{
    ASSERT_TRUE(splitter && pane && f9);
    EXPECT_EQ(f9->shortcut(), QKeySequence(Qt::Key_F9));
    ASSERT_FALSE(pane->isVisible());
    EXPECT_EQ(form->SchemaBrowser(), nullptr);

    f9->trigger();
    EXPECT_TRUE(pane->isVisible());
    TSQLBuilder *browser = form->SchemaBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->parentWidget(), pane);
    QApplication::processEvents(); // the posted refresh, harmless without a connection
    EXPECT_EQ(browser->ObjectCount(), 0);

    // The focus in one of its lists counts as the browser's; elsewhere it does not.
    QApplication::setActiveWindow(form.get());
    browser->ObjectList()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), browser->ObjectList());
    EXPECT_TRUE(form->IsSchemaBrowserFocused());
    form->setFocus();
    EXPECT_FALSE(form->IsSchemaBrowserFocused());

    f9->trigger();
    EXPECT_FALSE(pane->isVisible());

    // Squeezed to 99 %: showing it again moves the split to 75 %; the browser is kept.
    f9->trigger();
    pane->setMinimumWidth(1); // so that the splitter may squeeze it
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total * 99 / 100, total - total * 99 / 100});
    ASSERT_GE(LeftPercent(), 98);
    f9->trigger();
    f9->trigger();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_NEAR(LeftPercent(), 75, 2);
    EXPECT_EQ(form->SchemaBrowser(), browser);
    // A pane of ordinary width keeps its split.
    splitter->setSizes({total * 60 / 100, total - total * 60 / 100});
    f9->trigger();
    f9->trigger();
    EXPECT_NEAR(LeftPercent(), 60, 2);
}

TEST_F(MainFormSchemaBrowserTest, NoBuilderDisablesTheCommand)
{
    form->UpdateMainActions();
    EXPECT_TRUE(f9->isEnabled());
    GetOptionHandler()->SetOption(QStringLiteral("NoBuilder"), QStringLiteral("1"), true);
    form->UpdateMainActions();
    EXPECT_FALSE(f9->isEnabled());
    form->SQLBuilderButtonClick();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(form->SchemaBrowser(), nullptr);
    // The restriction is process-wide and outlives the set-up of the next test.
    GetOptionHandler()->SetOption(QStringLiteral("NoBuilder"), QStringLiteral("0"), true);
}

// A browser open at File > Exit is stored as open and reopens at the next start when
// "RememberSQLBuilderOpen" asks for it.
TEST_F(MainFormSchemaBrowserTest, ReopensAtStartUpWhenRemembered)
{
    const QString settings = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\LocalSettings");
    GetOptionHandler()->SetOption(QStringLiteral("RememberSQLBuilderOpen"), "1");
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open at exit" : "closed at exit");
        if (pane->isVisible() != open)
            f9->trigger();
        form->ActionList->Action(QStringLiteral("FileExitAction"))->trigger();
        ASSERT_FALSE(form->isVisible());
        form.reset();
        EXPECT_EQ(StoredUserValue(settings, QStringLiteral("SQLBuilderShowing")),
                  open ? "1" : "0");
        form = std::make_unique<TMainForm>(cm);
        form->show();
        form->WMPostStartup();
        QApplication::processEvents();
        pane = form->findChild<QWidget *>(QStringLiteral("RightPanel"));
        f9 = form->ActionList->Action(QStringLiteral("ViewSQLBuilderAction"));
        EXPECT_EQ(pane->isVisible(), open);
        EXPECT_EQ(form->SchemaBrowser() != nullptr, open);
    }
    // Without "RememberSQLBuilderOpen" it stays closed, whatever was stored.
    f9->trigger();
    form->ActionList->Action(QStringLiteral("FileExitAction"))->trigger();
    form.reset();
    GetOptionHandler()->SetOption(QStringLiteral("RememberSQLBuilderOpen"), "0");
    form = std::make_unique<TMainForm>(cm);
    form->show();
    form->WMPostStartup();
    QApplication::processEvents();
    EXPECT_EQ(form->SchemaBrowser(), nullptr);
}

} // namespace

// A theme change refreshes the browser at once, so its icons follow the theme.
TEST_F(MainFormSchemaBrowserTest, ThemeChangeRefreshesTheBrowser)
{
    f9->trigger();
    QApplication::processEvents();
    TSQLBuilder *browser = form->SchemaBrowser();
    ASSERT_NE(browser, nullptr);
    const int kinds = browser->TypeBox()->count();
    ASSERT_GT(kinds, 0);
    browser->TypeBox()->clear(); // what a refresh fills again

    QMenu *themes = form->findChild<QMenu *>(QStringLiteral("ThemeChoicesSubmenu"));
    ASSERT_TRUE(themes);
    themes->actions().last()->trigger();
    EXPECT_EQ(browser->TypeBox()->count(), kinds);
    themes->actions().first()->trigger();
}
