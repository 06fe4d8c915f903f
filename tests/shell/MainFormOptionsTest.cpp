// The main window's options command, editor view switches, tab order dialog, About box and
// diagnostics window offscreen, with scripted dialogs and a private registry.
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "platform/DbTestBackends.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "shell/about/AboutBox.h"
#include "shell/about/DiagnosticsForm.h"
#include "shell/about/DiagnosticsReport.h"
#include "shell/actions/MainActionList.h"
#include "shell/options/OptionsDialog.h"
#include "shell/taborder/TabOrderForm.h"
#include "shell/tabs/MainTabWidget.h"

#include <QPushButton>
#include <QTest>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The window is built by MakeForm rather than in SetUp, so a test can first prepare what the
// window will find, as the login test does with its stored login.
class MainFormOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        // Some tests write to the registry, such as the ViewLineNumbersAction one. Clearing it
        // before the options are set up keeps those values out of the next test.
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        // No tabs at start-up: tests count on index 0 being the first tab they create, or on there
        // being no tab.
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        // The option handler outlives each test, so a page name left by an earlier options dialog
        // is cleared here.
        GetOptionHandler()->CurrentPageName.clear();
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
    }
    void TearDown() override
    {
        // The window goes while the command line manager and cm, which it was built with, still
        // exist.
        form.reset();
        SetCLManager(nullptr);
    }
    void MakeForm()
    {
        form = std::make_unique<TMainForm>(cm);
        // Records the address and reports success, so no browser is started.
        form->OpenWebAddress = [this](const QUrl &u) {
            opened << u.toString();
            return true;
        };
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < form->TabCount(); ++i)
            c << form->TabSheetCaption(i);
        return c;
    }
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    QStringList opened;
};

TEST_F(MainFormOptionsTest, OkAppliesTheTabLook)
{
    MakeForm();
    EXPECT_EQ(form->TabControl()->tabPosition(), QTabWidget::North);
    // The answer runs in place of the user: it finds the boxes by object name, and its return
    // value becomes the dialog's result.
    dialogs.AnswerModal([](QDialog &d) {
        d.findChild<QCheckBox *>("TabsOnTop")->setChecked(false);
        d.findChild<QCheckBox *>("ShowTabsStacked")->setChecked(true);
        return int(QDialog::Accepted);
    });
    form->ActionList->Action("ToolsAppOptionsAction")->trigger();
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList({"OptionsDlgEx"}));
    EXPECT_EQ(form->TabControl()->tabPosition(), QTabWidget::South);
    // Stacked tabs are recognised by the missing scroll buttons.
    EXPECT_FALSE(form->TabControl()->usesScrollButtons());
    EXPECT_EQ(GetOptionHandler()->GetOption("TabsOnTop"), "0");
    // Only the running process changed: nothing reached the registry.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(GetOptionHandler()->RegKey() + "\\Options", true));
    EXPECT_FALSE(reg.ValueExists("TabsOnTop"));

    // Cancel changes nothing.
    dialogs.AnswerModal([](QDialog &d) {
        d.findChild<QCheckBox *>("TabsOnTop")->setChecked(true);
        return int(QDialog::Rejected);
    });
    // Called directly this time instead of through the action. The box is checked again, but the
    // rejected dialog must leave the option at "0".
    form->OptionsClick();
    EXPECT_EQ(GetOptionHandler()->GetOption("TabsOnTop"), "0");
}

TEST_F(MainFormOptionsTest, SchemaBrowserPageAndTheAdministratorsLock)
{
    MakeForm();
    QString page;
    // The page is read while the dialog is open and kept in a local, as the dialog may be gone
    // once the command returns.
    dialogs.AnswerModal([&](QDialog &d) {
        page = static_cast<TOptionsDlgEx &>(d).CurrentPage();
        return int(QDialog::Rejected);
    });
    form->ShowOptionsPage(true);
    EXPECT_EQ(page, "SQLBuilder");

    // With NoOptions set, both ways in must stay shut. The count of one is the dialog opened
    // before the lock.
    GetOptionHandler()->SetOption("NoOptions", "1");
    form->ShowOptionsPage(true);
    form->OptionsClick();
    EXPECT_EQ(dialogs.ModalDialogs().size(), 1);
}

TEST_F(MainFormOptionsTest, ViewSwitchWritesItsOptionAtOnce)
{
    MakeForm();
    form->CreateTab(QString());
    QAction *a = form->ActionList->Action("ViewLineNumbersAction");
    // The switch must start unchecked, since trigger() toggles it and the test expects "1"
    // afterwards.
    ASSERT_FALSE(a->isChecked());
    a->trigger();
    EXPECT_EQ(GetOptionHandler()->GetOption("ShowLineNumbers"), "1");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(GetOptionHandler()->RegKey() + "\\Options", true));
    // Unlike the options dialog, which changed only the running process, a view switch also stores
    // its value.
    EXPECT_EQ(reg.ReadString("ShowLineNumbers"), "1");
    // The margin widths are summed, so the test does not depend on which of them carries the
    // numbers.
    EXPECT_GT(form->TabAt(0)->Editor().marginWidth(0) + form->TabAt(0)->Editor().marginWidth(1) +
                  form->TabAt(0)->Editor().marginWidth(2),
              0);
    // Applying shows the option on the switch.
    GetOptionHandler()->SetOption("ShowLineNumbers", "0");
    form->ApplyOptions(false);
    EXPECT_FALSE(a->isChecked());
}

TEST_F(MainFormOptionsTest, TabOrderMovesAndRenames)
{
    MakeForm();
    for (int i = 0; i < 3; ++i)
        form->CreateTab(QString());
    const QStringList before = Captions();
    form->SetCurrentTabIndex(2);
    // The widget pointer is kept to show that the tab itself moved, not just its caption.
    QWidget *third = form->TabAt(2);
    dialogs.AnswerModal([](QDialog &d) {
        auto &f = static_cast<TTabOrderForm &>(d);
        EXPECT_EQ(f.TabList->currentRow(), 2);
        // Two moves up take row 2 to row 1 and then to row 0. The selection must follow the moved
        // row, or the second move and the rename would hit another tab.
        f.UpButtonClick();
        f.UpButtonClick();
        f.EditButtonClick();
        f.InPlaceEditor()->setText("Reports");
        return int(QDialog::Accepted); // the editor is still open: its text is kept
    });
    form->ReOrderorrenametabs1Click();
    EXPECT_EQ(Captions(), QStringList({"Reports", before[0], before[1]}));
    EXPECT_EQ(form->TabAt(0), third);
    // The tab that was current at index 2 is still current at its new index 0.
    EXPECT_EQ(form->CurrentTabIndex(), 0);
}

TEST_F(MainFormOptionsTest, HomePageOpensOnTheUpdateServer)
{
    MakeForm();
    form->ActionList->Action("HelpKorvaneWebAction")->trigger();
    EXPECT_EQ(opened, QStringList({"https://www.korvane.example/index.html"}));
}

TEST_F(MainFormOptionsTest, DiagnosticsWithoutConnectionAndCopy)
{
    MakeForm();
    QString shown;
    // The text is copied out while the dialog exists, then compared with the clipboard after it
    // has closed.
    dialogs.AnswerModal([&](QDialog &d) {
        auto &f = static_cast<TConnDiagnosticsForm &>(d);
        shown = f.Memo1->toPlainText();
        f.CopyToClipButtonClick();
        return int(QDialog::Accepted);
    });
    form->ActionList->Action("HelpDiagnosticsAction")->trigger();
    EXPECT_TRUE(shown.contains("  No current connection"));
    EXPECT_TRUE(shown.contains("Miscellaneous Information:"));
    // The editor font line depends on a tab, and there is none. The report still opens, and the
    // status bar carries the hint about the tab.
    EXPECT_FALSE(shown.contains("  Editor font: "));
    EXPECT_EQ(form->StatusText(), "Please create a tab first.");
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
}

// The protocol serves twice: to make the login, and as the session type expected in the report.
struct TDiagnosticsBackend
{
    const char *protocol;
    const char *variable;
};

// GoogleTest finds this by its name and signature; without it, a parameter would be printed as raw
// bytes.
void PrintTo(const TDiagnosticsBackend &b, std::ostream *os)
{
    *os << b.protocol;
}

class DiagnosticsLoginTest : public MainFormOptionsTest,
                             public testing::WithParamInterface<TDiagnosticsBackend>
{
};

TEST_P(DiagnosticsLoginTest, ReportNamesTheSessionAndItsServer)
{
    const TDiagnosticsBackend &b = GetParam();
    QTemporaryDir dir;
    const QString key = DbTest::UniqueName("tvm_diag");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, b.protocol, b.variable, QDir(dir.path()));
    // No item means no login could be made for this server; the test is then skipped with the
    // reason given, not failed.
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    TLoginListManager store;
    store.Load();
    // release() gives up ownership, so the store receives a raw pointer. The login must be stored
    // before DoLogin names it by key.
    ASSERT_TRUE(store.Add(login.Item.release()));
    MakeForm();
    form->DoLogin(key, login.Password);
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    // The tab is needed for the editor font line checked at the end.
    form->CreateTab(QString());
    const QString report = form->DiagnosticsReportLines().join('\n');
    // Splitting again after the join also separates entries that hold line breaks of their own,
    // with or without a carriage return.
    const QStringList lines = report.split(QRegularExpression("\r?\n"));
    // Returns what follows a label: "  Server Version: 16.4" gives "16.4". The marker tells an
    // absent line from a blank one.
    auto line = [&](const QString &start) {
        for (const QString &l : lines)
            if (l.startsWith(start))
                return l.mid(start.size());
        return QStringLiteral("<missing>");
    };
    EXPECT_TRUE(lines.contains("  Session Connected")) << report.toStdString();
    EXPECT_EQ(line("  Session Type: ").toLower(), QString::fromLatin1(b.protocol).toLower());
    // A version number such as "16.4" or "WI-V5.0.1": the server was asked, not left blank.
    EXPECT_TRUE(QRegularExpression("\\d+\\.\\d+").match(line("  Server Version: ")).hasMatch())
        << report.toStdString();
    EXPECT_FALSE(line("  Client Version: ").trimmed().isEmpty()) << report.toStdString();
    EXPECT_NE(line("  Isolation Level: "), "<missing>") << report.toStdString();
    EXPECT_TRUE(report.contains("  Editor font: "));
    EXPECT_TRUE(report.contains("  Default Regional Date Format: "));
}

INSTANTIATE_TEST_SUITE_P(Servers, DiagnosticsLoginTest,
                         testing::Values(TDiagnosticsBackend{"PostgreSQL", "TAVRIMOOR_TEST_PG"},
                                         TDiagnosticsBackend{"Firebird", "TAVRIMOOR_TEST_FB"}));

TEST(DiagnosticsReportTest, MiscellaneousLines)
{
    // A fixed locale keeps the result independent of the machine; German groups thousands with a
    // point.
    const QLocale c(QLocale::German, QLocale::Germany);
    const QStringList withTab =
        DiagnosticsMiscLines(TDiagnosticFonts{"a", "b", "c"}, "dd.mm.yyyy", "", c);
    // Fonts take indexes 2 to 4 and the date line index 5. A given format is labelled as the
    // user's, while the empty time format falls back to the regional one at index 6.
    EXPECT_EQ(withTab.mid(2, 4),
              QStringList({"  Default font: a", "  Editor font: b", "  DataGrid font: c",
                           "  User Date Format: dd.mm.yyyy"}));
    EXPECT_TRUE(withTab[6].startsWith("  Default Regional Time Format: "));
    EXPECT_EQ(withTab.last(), "  Default Thousands Separator: .");
    const QStringList noTab = DiagnosticsMiscLines(std::nullopt, "", "hh:nn", c);
    // Without fonts their three lines drop out, so the time line moves from index 6 to 3.
    EXPECT_EQ(noTab.size(), withTab.size() - 3);
    EXPECT_EQ(noTab[3], "  User Time Format: hh:nn");
}

TEST(AboutBoxTest, LogoAndVersionLine)
{
    TAboutBox box;
    ASSERT_NE(box.Image1->pixmap().isNull(), true);
    EXPECT_EQ(TAboutBox::VersionText("5.2", "12"), "Version: 5.2  Build: 12 64bit");
    box.show();
    // The build's own version is not fixed here, so only the ending is compared.
    EXPECT_TRUE(box.VersionLabel->text().endsWith(" 64bit"));
    EXPECT_TRUE(box.SupportEmailURLLabel->text().contains("mailto:support@korvane.example"));
    EXPECT_EQ(box.CopyrightLabel->text(), QString::fromUtf8("Copyright \u00A9 Korvane"));
    // Close is the cancel button and ends the box with OK.
    EXPECT_EQ(box.Button1->text(), "&Close");
    // A plain QDialog answers Escape with Rejected; here the key goes through the Close button.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(TabOrderFormTest, EdgesAndNothingSelected)
{
    TTabOrderForm f;
    for (const char *c : {"A", "B", "C"})
        f.AddTab(c, nullptr);
    auto order = [&] {
        QString s;
        for (int i = 0; i < f.Count(); ++i)
            s += f.Caption(i);
        return s;
    };
    // One move: the selected row, the direction and the order expected afterwards.
    struct C
    {
        int row;
        bool up;
        const char *after;
    };
    // At the edges, row 0 up and row 2 down, nothing moves. From the middle, B changes places with
    // A going up ("BAC") and with C going down ("ACB").
    for (const C &c :
         {C{0, true, "ABC"}, C{2, false, "ABC"}, C{1, true, "BAC"}, C{1, false, "ACB"}}) {
        // A fresh form for each case, so that moves do not add up.
        TTabOrderForm g;
        for (const char *n : {"A", "B", "C"})
            g.AddTab(n, nullptr);
        g.SelectRow(c.row);
        c.up ? g.UpButtonClick() : g.DownButtonClick();
        QString s;
        for (int i = 0; i < g.Count(); ++i)
            s += g.Caption(i);
        EXPECT_EQ(s, c.after) << c.row << c.up;
    }
    // Nothing selected: no move, no editor.
    f.UpButtonClick();
    f.DownButtonClick();
    f.EditButtonClick();
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(f.InPlaceEditor(), nullptr);
    // Cancel drops an open edit.
    f.SelectRow(1);
    f.EditButtonClick();
    ASSERT_NE(f.InPlaceEditor(), nullptr);
    f.InPlaceEditor()->setText("Z");
    // Rejecting leaves "B" in place of the typed "Z", whereas accepting with the editor open keeps
    // the text, as the test with "Reports" shows.
    f.reject();
    EXPECT_EQ(order(), "ABC");
}

} // namespace
