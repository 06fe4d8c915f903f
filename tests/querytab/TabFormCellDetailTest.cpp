// The query tab's side of the cell detail without a server: nothing opens without data, and
// the shared text editor goes with any tab after its choices are stored.
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/TextEditorForm.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class TabFormCellDetail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        GetAppManager().EraseSection(QStringLiteral("TextEditor"));
    }
    SharedEditorObjectsScope shared;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    FakeTabInfo info;
};

} // namespace

TEST_F(TabFormCellDetail, NothingOpensWithoutDataOrOutsideAnEdit)
{
    TTabForm tab(info, nullptr);
    tab.TabInitialize();
    tab.ShowCellDetail();
    tab.ShowCellDetailAt(1, 1);
    EXPECT_EQ(TCellViewerWindows::PicViewer(nullptr, false), nullptr);
    EXPECT_EQ(TCellViewerWindows::TextViewer(nullptr, false), nullptr);
    // No column, no record in edit: no editor and no question.
    tab.ShowTextEditor();
    EXPECT_TRUE(TCellViewerWindows::TextEditor().isNull());
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
    EXPECT_TRUE(dialogs.FileDialogs().isEmpty());
}

TEST_F(TabFormCellDetail, AnotherTabsCloseStoresTheChoicesAndFreesTheTextEditor)
{
    auto opener = std::make_unique<TTabForm>(info, nullptr);
    auto other = std::make_unique<TTabForm>(info, nullptr);
    QPointer<TTextEditorForm> &editor = TCellViewerWindows::TextEditor();
    editor = new TTextEditorForm(opener.get());
    QPointer<TTextEditorForm> watch = editor;
    editor->ApplyWrap(false);
    editor->EOLComboBox->setCurrentText(QStringLiteral("CRLF"));

    other.reset();
    EXPECT_TRUE(watch.isNull()) << "freed by the other tab's end";
    EXPECT_TRUE(TCellViewerWindows::TextEditor().isNull());
    EXPECT_FALSE(
        GetAppManager().ReadBool(QStringLiteral("TextEditor"), QStringLiteral("WordWrap"), true));
    EXPECT_EQ(GetAppManager().ReadString(QStringLiteral("TextEditor"), QStringLiteral("EOLChar"),
                                         QString()),
              QStringLiteral("CRLF"));
    // The opener's own end then finds nothing to free.
    opener.reset();
}
