// The print commands of the main window: what they refuse, what they print and where the
// grid title is kept. Dialogs are scripted; the preview is answered without a modal loop.
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "output/printing/PageOptionsForm.h"
#include "output/printing/PrintPreviewForm.h"
#include "platform/ApplicationExceptions.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Handler = void (TMainForm::*)();

struct Command
{
    const char *name;
    Handler handler;
};

const Command PrintCommands[] = {
    {"Print Preview SQL", &TMainForm::PrintPreviewofCurrentSQLScript1Click},
    {"Print SQL", &TMainForm::QuickPrintSQL1Click},
    {"Print Preview Results", &TMainForm::PrintPreviewofCurrentResults1Click},
    {"Print Results", &TMainForm::PrintResults1Click},
};

class MainFormPrintTest : public testing::Test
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
    }
    void TearDown() override
    {
        form.reset();
        SetCLManager(nullptr);
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(MainFormPrintTest, WithoutATabNothingOpens)
{
    for (const Command &c : PrintCommands) {
        (form.get()->*c.handler)();
        EXPECT_EQ(form->StatusText(), QStringLiteral("Please create a tab first.")) << c.name;
    }
    form->PageSettings1Click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Please create a tab first."));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
}

TEST_F(MainFormPrintTest, ABusyTabRefusesPrintingButNotPageSettings)
{
    TTabForm *tab = form->CreateTab(QString());
    tab->Editor().SetText(QStringLiteral("select 1"));
    tab->State.BusyFlag = true;
    for (const Command &c : PrintCommands)
        GuardedCall([&] { (form.get()->*c.handler)(); });
    form->PageSettings1Click();
    tab->State.BusyFlag = false;
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList(4, QStringLiteral("The Tab is busy running a statement.")));
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList{QStringLiteral("PageOptionsForm")});
}

TEST_F(MainFormPrintTest, NothingToPrintIsSaidAndNothingOpens)
{
    form->CreateTab(QString()); // empty editor, grid without a data set
    for (const Command &c : PrintCommands)
        (form.get()->*c.handler)();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList(4, QStringLiteral("No data to print")));
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
}

TEST_F(MainFormPrintTest, SqlAndTextPagePrintThroughThePreview)
{
    TTabForm *tab = form->CreateTab(QString());
    tab->Editor().SetText(QStringLiteral("select 1 from dual;\n").repeated(200));
    QString shown;
    auto seePreview = [&](QDialog &d) {
        auto &preview = dynamic_cast<TKorvanePViewForm &>(d);
        shown = preview.CurrPageButton->text();
        return int(QDialog::Rejected);
    };
    dialogs.AnswerModal(seePreview);
    form->QuickPrintSQL1Click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Page 1 of "))) << shown.toStdString();
    EXPECT_NE(shown, QStringLiteral("Page 1 of 1"));

    // The text page prints its own text, never the grid.
    tab->TextPageMemo->setPlainText(QStringLiteral("one line of output"));
    tab->ShowTextViewMenuItemClick();
    shown.clear();
    dialogs.AnswerModal(seePreview);
    form->PrintPreviewofCurrentResults1Click();
    EXPECT_EQ(shown, QStringLiteral("Page 1 of 1"));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(MainFormPrintTest, PageSettingsKeepTheGridTitlePerTab)
{
    TTabForm *first = form->CreateTab(QString());
    TTabForm *second = form->CreateTab(QString());
    auto setTitle = [](const QString &title) {
        return [title](QDialog &d) {
            auto &f = dynamic_cast<TPageOptionsForm &>(d);
            f.SpreadsheetTitleEdit->setText(title);
            return int(QDialog::Accepted);
        };
    };
    form->SetCurrentTabIndex(0);
    dialogs.AnswerModal(setTitle(QStringLiteral("First title")));
    form->PageSettings1Click();
    form->SetCurrentTabIndex(1);
    dialogs.AnswerModal(setTitle(QStringLiteral("Second title")));
    form->PageSettings1Click();
    EXPECT_EQ(first->PrintTitle, QStringLiteral("First title"));
    EXPECT_EQ(second->PrintTitle, QStringLiteral("Second title"));
    // Each tab's title is what the dialog shows for it.
    form->SetCurrentTabIndex(0);
    QString offered;
    dialogs.AnswerModal([&](QDialog &d) {
        offered = dynamic_cast<TPageOptionsForm &>(d).SpreadsheetTitleEdit->text();
        return int(QDialog::Rejected);
    });
    form->PageSettings1Click();
    EXPECT_EQ(offered, QStringLiteral("First title"));
    EXPECT_EQ(first->PrintTitle, QStringLiteral("First title"));
}
