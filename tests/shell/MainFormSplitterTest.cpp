// A query tab's editor/results splitter dragged with the mouse offscreen: the share is stored
// when the main window goes, as at exit, and a main window made afterwards opens its tabs with it.
#include "support/MainWindowTestSetup.h"
#include "../support/WindowShot.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainFormSplitter : public testing::Test
{
protected:
    void SetUp() override { PrepareMainWindowTest(); }
    void TearDown() override { EndMainWindowTest(); }

    // A main window as a start makes it (options read from the registry), with one tab.
    TTabForm *Start()
    {
        GetOptionHandler()->SetupOptions();
        form = std::make_unique<TMainForm>(cm);
        form->resize(1000, 800);
        form->show();
        TTabForm *tab = form->CreateTab(QString());
        QApplication::processEvents();
        return tab;
    }
    // Drags the handle between editor and results to Percent of the splitter's height.
    static void Drag(QSplitter &Splitter, int Percent)
    {
        QSplitterHandle *handle = Splitter.handle(1);
        const QPoint grip = handle->rect().center();
        const int target = Splitter.height() * Percent / 100;
        const QPoint to = handle->mapFromParent(QPoint(handle->x() + grip.x(), target));
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(handle, to); // one move: the handle follows it, and its points with it
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(MainFormSplitter, TheDraggedEditorShareComesBackAtTheNextStart)
{
    TTabForm *tab = Start();
    ASSERT_EQ(tab->EditorPercent(), 35) << "the share a first start has";
    Drag(*tab->TabSplitter, 55);
    const int dragged = tab->EditorPercent();
    ASSERT_NEAR(dragged, 55, 2);
    EXPECT_EQ(form->CreateTab(QString())->EditorPercent(), dragged) << "a new tab takes it too";
    SaveWindowShot(*form, "splitter-dragged.png");
    form.reset(); // what the window stores at exit

    EXPECT_EQ(GetAppManager().ReadString(QStringLiteral("Options"), QStringLiteral("EditorPercent"),
                                         QString()),
              QString::number(dragged));
    tab = Start();
    EXPECT_NEAR(tab->EditorPercent(), dragged, 1);
    SaveWindowShot(*form, "splitter-restarted.png");
    form.reset();
}

TEST_F(MainFormSplitter, AnUndraggedSplitterStoresNothing)
{
    Start();
    form.reset();
    EXPECT_EQ(GetAppManager().ReadString(QStringLiteral("Options"), QStringLiteral("EditorPercent"),
                                         QStringLiteral("none")),
              "none");
}
