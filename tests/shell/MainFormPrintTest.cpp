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
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"

#include "../support/PdfReadBack.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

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

    // Rows "id", "name" (1, "row 1" ...) shown in the tab's grid.
    static void ShowRows(TTabForm &Tab, TDbDataSet &Ds, int Rows)
    {
        Ds.SetupColumns({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString}});
        for (int i = 1; i <= Rows; ++i)
            Ds.AppendRecord({i, QStringLiteral("row %1").arg(i)});
        Tab.GridManager.SetDataSet(&Ds, -1, false);
    }
    static bool WriteOldContent(const QString &File)
    {
        QFile old(File);
        return old.open(QIODevice::WriteOnly) && old.write("old content") > 0;
    }
    // A script of Lines numbered lines.
    static QString ScriptLines(int Lines)
    {
        QString script;
        for (int i = 1; i <= Lines; ++i)
            script += QStringLiteral("select %1 as line_no, 'some text of the line' from dual;\n")
                          .arg(i);
        return script;
    }
    // The window's start-up step (its login, cancelled here), which would otherwise take the
    // first answer scripted for a window opened while the work beside it lets events in.
    void StartUpDone() { form->WMPostStartup(); }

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

// A result of many rows prints to a PDF file beside the window, as the user chose it in the
// print dialog: the window's timer turns meanwhile, the page settings wait for the print, and
// Stop ends it with the file left as it was and no part of the new one anywhere.
TEST_F(MainFormPrintTest, ManyRowsPrintBesideTheWindowAndStopLeavesTheFileAsItWas)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int kRows = 40000;
    TTabForm *tab = form->CreateTab(QString());
    TDbDataSet ds;
    ShowRows(*tab, ds, kRows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("results.pdf"));
    ASSERT_TRUE(WriteOldContent(pdf));
    // Print Results to the file while a 10 ms timer counts its turns; on the second the page
    // settings are asked for, on turn StopAt Stop is pressed.
    const auto print = [&](int StopAt) {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!tab->isExporting())
                return;
            if (++ticks == 2)
                form->PageSettings1Click();
            if (ticks == StopAt)
                tab->SQLBreak(); // what the Stop command does
        });
        timer.start(10);
        dialogs.AnswerModal([&](QDialog &d) {
            dynamic_cast<QPrintDialog &>(d).printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        form->PrintResults1Click();
        return ticks;
    };
    const auto fileText = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    EXPECT_GE(print(4), 4);
    EXPECT_EQ(fileText(), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("results.pdf")});
    EXPECT_TRUE(
        tab->LogLines().Lines().contains(QStringLiteral("Printing stopped; nothing was written.")));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("A print is still running.")});
    EXPECT_TRUE(dialogs.ModalDialogs().filter(QStringLiteral("PageOptions")).isEmpty());
    EXPECT_FALSE(tab->isExporting());
    EXPECT_FALSE(tab->isBusy());

    EXPECT_GE(print(0), 3) << "the timer turns while the pages print";
    const int pages = TestSupport::PdfPageCount(pdf);
    ASSERT_GT(pages, 100);
    const auto page = [&](int n) { return TestSupport::PdfPageText(pdf, n); };
    EXPECT_TRUE(page(1).contains(QStringLiteral("row 1\n"))) << page(1).toStdString();
    EXPECT_TRUE(page(pages).contains(QStringLiteral("row %1").arg(kRows))) << page(pages).toStdString();
    EXPECT_EQ(dialogs.MessageTexts().size(), 2); // the second turn asked for the page settings
    EXPECT_FALSE(tab->isBusy());
}

// A print started from the preview, and a print of a text (the SQL, a text page), prints
// beside the window as a result printed from the window does: the preview has closed before
// the pages print, so the window's Stop can be reached, and Stop leaves the file as it was.
TEST_F(MainFormPrintTest, PreviewAndTextPrintsRunBesideTheWindowWithItsStop)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    StartUpDone();
    constexpr int kRows = 40000, kLines = 8000;
    TTabForm *tab = form->CreateTab(QString());
    TDbDataSet ds;
    ShowRows(*tab, ds, kRows);
    const QString script = ScriptLines(kLines);
    tab->Editor().SetText(script);
    tab->TextPageMemo->setPlainText(script);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    struct Case
    {
        const char *name;
        Handler command;
        const char *page; // the results page shown
        bool preview;
        QString last; // on the last printed page
    };
    const Case cases[] = {
        {"results from the preview", &TMainForm::PrintPreviewofCurrentResults1Click, "ShowPage",
         true, QStringLiteral("row %1").arg(kRows)},
        {"SQL from the preview", &TMainForm::QuickPrintSQL1Click, "ShowPage", true,
         QStringLiteral("select %1 as line_no").arg(kLines)},
        {"text page", &TMainForm::PrintResults1Click, "TextPage", false,
         QStringLiteral("select %1 as line_no").arg(kLines)},
    };
    int stops = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (QString::fromLatin1(c.page) == u"TextPage")
            tab->ShowTextViewMenuItemClick();
        ASSERT_TRUE(WriteOldContent(pdf));
        // The command, with the preview's Print pressed and the print dialog naming the file;
        // a 10 ms timer counts its turns while the pages print and presses Stop on turn StopAt.
        bool previewOpen = false, printedUnderPreview = false, asked = false;
        const auto print = [&](int StopAt) {
            int ticks = 0;
            asked = false;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                if (!asked || !tab->isExporting())
                    return;
                printedUnderPreview |= previewOpen;
                if (++ticks == StopAt)
                    tab->SQLBreak(); // what the Stop command does
            });
            timer.start(10);
            const auto namePdf = [&](QDialog &d) {
                asked = true;
                dynamic_cast<QPrintDialog &>(d).printer()->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            };
            if (c.preview)
                dialogs.AnswerModal([&](QDialog &d) {
                    previewOpen = true;
                    dialogs.AnswerModal(namePdf);
                    dynamic_cast<TKorvanePViewForm &>(d).PrintButton->click();
                    previewOpen = false;
                    return int(QDialog::Rejected);
                });
            else
                dialogs.AnswerModal(namePdf);
            (form.get()->*c.command)();
            return ticks;
        };
        const auto fileText = [&] {
            QFile f(pdf);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        EXPECT_GE(print(4), 4);
        EXPECT_FALSE(printedUnderPreview) << "the preview covered the window's Stop";
        EXPECT_EQ(fileText(), "old content");
        EXPECT_EQ(
            tab->LogLines().Lines().count(QStringLiteral("Printing stopped; nothing was written.")),
            ++stops);
        EXPECT_FALSE(tab->isBusy());

        EXPECT_GE(print(0), 3) << "the timer turns while the pages print";
        const int pages = TestSupport::PdfPageCount(pdf);
        ASSERT_GT(pages, 20);
        const QString last = TestSupport::PdfPageText(pdf, pages);
        EXPECT_TRUE(last.contains(c.last)) << last.toStdString();
        EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join(u'\n').toStdString();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// A long text is laid out for its preview beside the window too: the window's timer turns
// meanwhile, and Stop ends the layout with no preview and nothing more said.
TEST_F(MainFormPrintTest, ALongTextIsLaidOutBesideTheWindowAndStopOpensNoPreview)
{
    StartUpDone();
    TTabForm *tab = form->CreateTab(QString());
    tab->Editor().SetText(ScriptLines(20000));
    QString shown;
    dialogs.AnswerModal([&](QDialog &d) {
        shown = dynamic_cast<TKorvanePViewForm &>(d).CurrPageButton->text();
        return int(QDialog::Rejected);
    });
    const auto preview = [&](int StopAt) {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!tab->isExporting())
                return;
            if (++ticks == StopAt)
                tab->SQLBreak(); // what the Stop command does
        });
        timer.start(10);
        form->PrintPreviewofCurrentSQLScript1Click();
        return ticks;
    };
    EXPECT_GE(preview(3), 3);
    EXPECT_FALSE(dialogs.ModalDialogs().contains(QStringLiteral("PrintPreviewForm")))
        << "a stopped layout opened the preview";
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(
        tab->LogLines().Lines().contains(QStringLiteral("Printing stopped; nothing was written.")));
    EXPECT_FALSE(tab->isBusy());

    EXPECT_GE(preview(0), 3) << "the timer turns while the text is laid out";
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Page 1 of "))) << shown.toStdString();
    EXPECT_GT(shown.section(u' ', 3).toInt(), 100) << shown.toStdString();
}
