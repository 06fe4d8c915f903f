// The main window's files and workspaces offscreen, with a private registry and scripted
// dialogs: opening several files, the tab-character question, drops, saving a new tab,
// workspaces both ways, the recent lists, options applied, the theme and the toolbars.
#include "shell/mainwindow/MainForm.h"
#include "support/KeptByteBoundaries.h"
#include "support/SharedAccessList.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/strings/TextFiles.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/files/FileNames.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"
#include "shell/files/MRUMenuHandler.h"
#include "shell/files/WorkspaceFormat.h"
#include "shell/look/StyleMenu.h"
#include "shell/startup/StartupLook.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>

#include "WorkspaceGolden.h"
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class MainFormFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry().DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        GetOptionHandler()->SetOption(QStringLiteral("InsertNewTabs"), QStringLiteral("1"));
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        GetAppManager().SetStyleName(QString());
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
    }
    void TearDown() override
    {
        form.reset();
        // File dialogs move the current folder into the temporary one, which goes.
        QDir::setCurrent(cwd);
        SetCLManager(nullptr);
        GetAppManager().SetStyleName(QString());
    }
    void MakeForm()
    {
        form = std::make_unique<TMainForm>(cm);
        form->TerminateApplication = [] {};
        form->KeyState = [this] { return modifiers; };
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < form->TabCount(); ++i)
            c << form->TabSheetCaption(i);
        return c;
    }
    QString Text(int i) const { return form->TabAt(i)->Editor().Text(); }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    TFileDialogResult Chosen(const QStringList &files)
    {
        TFileDialogResult r;
        r.accepted = true;
        r.files = files;
        return r;
    }
    void SetOpt(const char *name, const char *value)
    {
        GetOptionHandler()->SetOption(QString::fromLatin1(name), QString::fromLatin1(value));
    }

    QString cwd = QDir::currentPath();
    QTemporaryDir dir;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

// The last chosen file goes into an idle, empty start-up tab; a used one is left alone.
TEST_F(MainFormFilesTest, TwoFilesAndAnIdleStartupTab)
{
    MakeForm();
    const QString a = Write("a.sql", "select 'a';");
    const QString b = Write("b.sql", "select 'b';");
    form->CreateTab(QString())->IsStartupTab = true;
    dialogs.AnswerFile(Chosen({a, b}));
    form->FileOpenClick();
    EXPECT_EQ(Captions(), (QStringList{"b.sql", "a.sql"}));
    EXPECT_EQ(Text(0), "select 'b';");
    EXPECT_TRUE(dialogs.FileDialogs().last().multiSelect);
    EXPECT_EQ(form->TabControl()->tabToolTip(0), b);
    EXPECT_TRUE(form->NewTabFlag);

    form->CloseAllTabs();
    form->CreateTab(QString())->IsStartupTab = true;
    form->TabAt(0)->Editor().SetText("typed");
    dialogs.AnswerFile(Chosen({a, b}));
    form->FileOpenClick();
    EXPECT_EQ(Captions(), (QStringList{"Query1", "b.sql", "a.sql"}));
}

TEST_F(MainFormFilesTest, TabCharacterQuestionOverSeveralFiles)
{
    MakeForm();
    SetOpt("UseSpaces", "1");
    SetOpt("ScanOnOpen", "1");
    SetOpt("TabSize", "2");
    QStringList files;
    for (const char *name : {"a.sql", "b.sql", "c.sql"})
        files << Write(name, "select\t1;");

    struct Case
    {
        int FirstAnswer;
        int Questions;
        const char *Text;
    };
    const Case cases[] = {
        {mrYesToAll, 1, "select  1;"}, // all three replaced after one question
        {mrNoToAll, 1, "select\t1;"},  // none, after one question
        {mrNo, 3, "select\t1;"},       // asked for each file
    };
    for (const Case &c : cases) {
        form->CloseAllTabs();
        const qsizetype before = dialogs.Messages().size();
        dialogs.AnswerMessage(c.FirstAnswer);
        if (c.Questions > 1)
            for (int i = 1; i < c.Questions; ++i)
                dialogs.AnswerMessage(c.FirstAnswer);
        dialogs.AnswerFile(Chosen(files));
        form->FileOpenClick();
        EXPECT_EQ(dialogs.Messages().size() - before, c.Questions) << c.FirstAnswer;
        ASSERT_EQ(form->TabCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Text(i), c.Text) << c.FirstAnswer;
            EXPECT_FALSE(form->TabAt(i)->isDirty());
        }
    }
    EXPECT_EQ(dialogs.Messages().last().text,
              "The file contains tab characters.  Replace them with spaces?");
    EXPECT_EQ(dialogs.Unscripted(), 0);

    // Without "ScanOnOpen" nothing is asked and the text stays.
    SetOpt("ScanOnOpen", "0");
    const qsizetype before = dialogs.Messages().size();
    form->CreateTab(files[0]);
    EXPECT_EQ(dialogs.Messages().size(), before);
    EXPECT_EQ(Text(form->CurrentTabIndex()), "select\t1;");
}

// A script of more than one part opens as its bytes when they are its text, with the TAB
// question answered from them and the blanks put in part by part; a file that reads otherwise
// (a stray byte, a declared Latin-1 set) opens as the whole file reads, asked once all the same.
TEST_F(MainFormFilesTest, ALargeScriptOpensAsItsTextWhateverPathItTakes)
{
    MakeForm();
    SetOpt("UseSpaces", "1");
    SetOpt("ScanOnOpen", "1");
    SetOpt("TabSize", "2");
    // A character and a TAB on each side of the first megabyte's edge.
    const auto script = [](const QByteArray &head, const QByteArray &edge) {
        return head + "select '" + QByteArray((1 << 20) - 10 - head.size(), 'a') +
               "\xF0\x9F\x91\x8D" + edge + "\xF0\x9F\x91\x8D';\n";
    };
    const struct
    {
        const char *What;
        QByteArray Bytes;
        int Answer;
        QByteArray Shown; // the editor's bytes: the file's with its TABs as answered
        TEncoding Encoding;
        bool Declares;
    } cases[] = {
        {"UTF-8, tabs replaced", script("", "\t"), mrYes, script("", "  "),
         UTF8WithoutBOMEncoding, false},
        {"UTF-8, tabs kept", script("", "\t"), mrNo, script("", "\t"), UTF8WithoutBOMEncoding,
         false},
        {"a stray byte", script("", "\t\xFF"), mrYes, script("", "  \xFF"),
         UTF8WithoutBOMEncoding, false},
        {"Latin-1 declared", script("SET NAMES latin1;\n", "\t"), mrNo,
         TEncoding::ANSI().GetString(script("SET NAMES latin1;\n", "\t")).toUtf8(),
         TEncoding::ANSI(), true},
    };
    const QString path = dir.filePath("big.sql");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
        form->CloseAllTabs();
        const qsizetype before = dialogs.Messages().size();
        dialogs.AnswerMessage(c.Answer);
        dialogs.AnswerFile(Chosen({path}));
        form->FileOpenClick();
        EXPECT_EQ(dialogs.Messages().size() - before, 1);
        ASSERT_EQ(form->TabCount(), 1);
        TTabForm *tab = form->TabAt(0);
        EXPECT_TRUE(tab->Editor().DocumentBytes() == c.Shown);
        EXPECT_EQ(tab->FileInfo.Encoding, c.Encoding);
        EXPECT_EQ(tab->FileDeclaresEncoding, c.Declares);
        EXPECT_FALSE(tab->isDirty());
    }
    EXPECT_EQ(dialogs.Unscripted(), 0);
}

TEST_F(MainFormFilesTest, DroppedFiles)
{
    MakeForm();
    const QString ws =
        Write("set.hwf", WorkspaceGolden("links.hwf").replace("/data/scripts/a b.sql", ""));
    const QString a = Write("a.sql", "select 1;");

    form->WMDropFiles({ws});
    EXPECT_EQ(form->WorkspaceFile, ws);
    EXPECT_EQ(Captions(), (QStringList{"a.sql", "Query2"}));

    form->CloseAllTabs();
    form->WMDropFiles({ws, a});
    EXPECT_TRUE(form->WorkspaceFile.isEmpty());
    EXPECT_EQ(Captions(), (QStringList{"set.hwf", "a.sql"}));

    // Through the window's own drop handling (drops are taken once the window is shown).
    form->CloseAllTabs();
    form->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(form->acceptDrops());
    // Straight to the window: the application routes drops only while a drag is under way.
    static_cast<QObject *>(form.get())->event(&drop);
    EXPECT_EQ(Captions(), QStringList{"a.sql"});
}

TEST_F(MainFormFilesTest, SaveOnANewTabAsksForANameAndKeepsTheWindowCaption)
{
    MakeForm();
    form->CreateTab(QString())->Editor().SetText("select 1;");
    const QString caption = form->windowTitle();
    const QString b = dir.filePath("b.sql");
    dialogs.AnswerFile(b);
    form->FileSaveClick();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(Captions(), QStringList{"b.sql"});
    EXPECT_EQ(form->TabControl()->tabToolTip(0), b);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(Bytes(b), "select 1;");
    // Emptying the tab drops its file and hint.
    form->AskSaveTab(*form->TabAt(0), false, false);
    EXPECT_EQ(Captions(), QStringList{"Query1"});
    EXPECT_EQ(form->TabControl()->tabToolTip(0), "");
}

// A file shared through an access list and carrying an attribute of the user's: the editor's
// save once wrote its new file without either.
TEST_F(MainFormFilesTest, SaveKeepsTheFilesExtendedAttributesAndAccessList)
{
    MakeForm();
    const QString a = Write("a.sql", "select 1;\n");
    const QByteArray path = QFile::encodeName(a);
    const QByteArray acl = TestSupport::SharedReadAccessList();
    if (::setxattr(path.constData(), "user.note", "kept", 4, 0) != 0 ||
        ::setxattr(path.constData(), "system.posix_acl_access", acl.constData(),
                   size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no extended attributes or access lists";
    const auto attribute = [&path](const char *name) {
        QByteArray value(256, '\0');
        const ssize_t n = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
        return n < 0 ? QByteArray("<none>") : value.left(n);
    };
    const QByteArray storedAcl = attribute("system.posix_acl_access");

    dialogs.AnswerFile(Chosen({a}));
    form->FileOpenClick();
    ASSERT_EQ(Text(0), "select 1;\n");
    form->TabAt(0)->Editor().SetText("select 2;\n");
    form->FileSaveClick();
    EXPECT_EQ(Bytes(a), "select 2;\n");
    EXPECT_EQ(attribute("user.note").toStdString(), "kept");
    EXPECT_EQ(attribute("system.posix_acl_access").toHex().toStdString(),
              storedAcl.toHex().toStdString());
}

// The editor's save and the workspace's save, run as root over another user's files, leave
// them that user's and group's, as the shell's ">" does.
TEST_F(MainFormFilesTest, SavesKeepTheFilesOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners are made by root";
    MakeForm();
    const auto owner = [](const QString &file) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &info) == 0
                   ? QStringLiteral("%1:%2").arg(info.st_uid).arg(info.st_gid)
                   : QStringLiteral("(none)");
    };
    const QString theirs = QStringLiteral("65534:50");
    const QString a = Write("theirs.sql", "select 1;\n");
    ASSERT_EQ(::chown(QFile::encodeName(a).constData(), 65534, 50), 0);
    dialogs.AnswerFile(Chosen({a}));
    form->FileOpenClick();
    form->TabAt(0)->Editor().SetText("select 2;\n");
    form->FileSaveClick();
    EXPECT_EQ(Bytes(a), "select 2;\n");
    EXPECT_EQ(owner(a), theirs);

    const QString ws = dir.filePath("theirs.hwf");
    dialogs.AnswerFile(ws);
    form->SaveWorkspace1Click();
    ASSERT_EQ(::chown(QFile::encodeName(ws).constData(), 65534, 50), 0);
    const QByteArray before = Bytes(ws);
    form->CreateTab(QString())->Editor().SetText("select 3;\n");
    form->SaveWorkspace1Click();
    EXPECT_NE(Bytes(ws), before);
    EXPECT_EQ(owner(ws), theirs);
}

TEST_F(MainFormFilesTest, WorkspaceWithoutLinksRoundTrip)
{
    MakeForm();
    form->CreateTab(QString())->Editor().SetText("select 1;\r\nfrom dual;");
    form->CreateTab(QString())->Editor().SetText("  indented\r\n");
    form->TabControl()->setTabText(1, "My \"best\", tab");
    form->CreateTab(QString());
    form->TabControl()->setTabText(2, "");
    const QString ws = dir.filePath("three.hwf");
    dialogs.AnswerFile(ws);
    form->SaveWorkspace1Click(); // no name yet: save as
    EXPECT_EQ(Bytes(ws), WorkspaceGolden("three_tabs.hwf"));
    EXPECT_EQ(form->WorkspaceFile, ws);
    EXPECT_FALSE(form->WorkspaceDirty);
    EXPECT_TRUE(form->windowTitle().startsWith("Workspace: [three]"));

    form->TabAt(0)->Editor().SetText("changed");
    form->NoteEditorModified(form->TabAt(0)->Editor());
    EXPECT_TRUE(form->WorkspaceDirty);
    dialogs.AnswerMessage(mrNo); // the workspace
    dialogs.AnswerMessage(mrNo); // the changed tab
    dialogs.AnswerMessage(mrNo); // ... and the two others are unchanged
    form->SetCurrentTabIndex(2);
    form->OpenWorkspaceFile(ws);
    EXPECT_EQ(dialogs.Messages().at(0).text, "Save Workspace \"" + ws + "\"?");
    EXPECT_EQ(Captions(), (QStringList{"Query1", "My \"best\", tab", "Query3"}));
    EXPECT_EQ(Text(0), "select 1;\r\nfrom dual;");
    EXPECT_EQ(Text(1), "  indented\r\n");
    EXPECT_EQ(Text(2), "");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form->TabAt(i)->isDirty()) << i;
    EXPECT_EQ(form->CurrentTabIndex(), 0);
    EXPECT_FALSE(form->WorkspaceDirty);
    EXPECT_EQ(form->WorkspaceMRU().MenuNames(), QStringList{ws});
}

// Each tab comes back byte for byte: its own line breaks, U+2028, stray bytes; the tabs after
// one with stray bytes are kept.
TEST_F(MainFormFilesTest, WorkspaceKeepsEachTabsBytesAndBreaks)
{
    MakeForm();
    // Stray bytes and breaks of every kind; and tabs whose characters all fit ANSI while their
    // ANSI bytes would also read as UTF-8 (an ANSI tab beside a UTF-16 one).
    const QList<QStringList> workspaces{
        {KeptBytesUtf8::Decode(QByteArrayView("a\xFF\r\nb\nc\x80\rd")),
         QStringLiteral("x\u2028y\r"), QStringLiteral("after\n")},
        {QStringLiteral("caf\u00e9 \u20ac \u0160"), QStringLiteral("select 'm\u00c3\u00a9 caf\u00e9'")},
    };
    for (const QStringList &texts : workspaces) {
        form->CloseAllTabs();
        for (const QString &text : texts)
            form->CreateTab(QString())->Editor().SetText(text);
        const QString ws = dir.filePath("bytes.hwf");
        form->WorkspaceFile = ws;
        ASSERT_TRUE(form->SaveWorkspaceFile());
        form->OpenWorkspaceFile(ws);
        ASSERT_EQ(form->TabControl()->count(), int(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(KeptBytesUtf8::Encode(Text(i)).toHex(' '),
                      KeptBytesUtf8::Encode(texts[i]).toHex(' '))
                << i;
    }
}

// Workspaces written by earlier versions (CR LF after every line) with stray bytes in one tab:
// every tab comes back with its bytes, and the tabs after it are kept. A linked tab whose file
// cannot be read is told by name; the others still open.
// A file named with a byte that is not UTF-8 is looked at by its own name: it opens writable
// (its UTF-8 twin, which is not there, would be neither) and saves into itself.
TEST_F(MainFormFilesTest, AFileNamedWithStrayBytesOpensWritable)
{
    MakeForm();
    const QByteArray native = QFile::encodeName(dir.path()) + "/w\xFF.sql";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "select 1;", 9), 9);
    ::close(fd);
    dialogs.AnswerFile(Chosen({KeptBytesUtf8::Decode(native)}));
    form->FileOpenClick();
    ASSERT_EQ(Captions().size(), 1);
    EXPECT_EQ(Text(0), "select 1;");
    EXPECT_FALSE(form->TabAt(0)->FileInfo.IsReadonly);
}

TEST_F(MainFormFilesTest, OldWorkspaceWithStrayBytesKeepsEveryTab)
{
    MakeForm();
    const QByteArray nulFile("select 1;\0 damaged", 18);
    const QString damaged = Write("damaged.sql", nulFile);
    struct Case
    {
        const char *name;
        QByteArray mark;
        QByteArray first; // the first tab's text
    };
    // A declaration in a tab's text says nothing of the workspace file's own encoding.
    const QList<Case> cases{{"no mark", "", "select '\xCE\xA9';"},
                            {"UTF-8 mark", "\xEF\xBB\xBF", "select '\xCE\xA9';"},
                            {"a tab declaring Latin-1", "", "SET NAMES latin1;\r\nselect '\xCE\xA9';"}};
    for (const Case &c : cases) {
        const QByteArray tabs =
            c.mark + "\"REM WORKSPACETAB0\",Query1,,1\r\n" + c.first +
            "\r\n\"REM WORKSPACETAB1\",Query2,,2\r\nselect 'a\xFF';\r\nselect 'b\x80';\r\n"
            "\"REM WORKSPACETAB2\",damaged.sql," +
            damaged.toUtf8() + ",1\r\n\"REM WORKSPACETAB3\",Query4,,1\r\nselect 4;\r\n";
        const QString ws = Write("old.hwf", tabs);
        const qsizetype told = dialogs.Messages().size();
        form->OpenWorkspaceFile(ws);
        ASSERT_EQ(Captions(), (QStringList{"Query1", "Query2", "damaged.sql", "Query4"})) << c.name;
        EXPECT_EQ(KeptBytesUtf8::Encode(Text(0)).toHex(' ').toStdString(),
                  c.first.toHex(' ').toStdString())
            << c.name;
        EXPECT_EQ(KeptBytesUtf8::Encode(Text(1)).toHex(' ').toStdString(),
                  QByteArray("select 'a\xFF';\r\nselect 'b\x80';").toHex(' ').toStdString())
            << c.name;
        EXPECT_EQ(Text(3), "select 4;") << c.name;
        ASSERT_EQ(dialogs.Messages().size(), told + 1) << c.name;
        EXPECT_TRUE(dialogs.Messages().last().text.contains(damaged)) << c.name;
        EXPECT_EQ(Bytes(damaged), nulFile) << c.name;
    }
}

TEST_F(MainFormFilesTest, WorkspaceWithLinksSavesChangedFilesFirst)
{
    SetOpt("SaveWorkspaceLinks", "1");
    MakeForm();
    const QString a = Write("a.sql", "select 'a';");
    form->CreateTab(a)->Editor().SetText("select 'changed';");
    TTabForm *untitled = form->CreateTab(QString());
    untitled->Editor().SetText("select 2;");
    form->WorkspaceFile = dir.filePath("links.hwf");
    // Every changed tab is saved first, the untitled one under a name: cancelled, nothing is
    // written.
    EXPECT_FALSE(form->SaveWorkspaceFile());
    EXPECT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_FALSE(QFile::exists(form->WorkspaceFile));
    untitled->Editor().SetModified(false);
    ASSERT_TRUE(form->SaveWorkspaceFile());
    EXPECT_EQ(Bytes(a), "select 'changed';") << "the changed file was saved first";
    const QByteArray expected = "\"REM WORKSPACETAB0\",a.sql," + a.toUtf8() +
                                ",1\r\n\"REM WORKSPACETAB1\",Query2,,1\r\nselect 2;\r\n";
    EXPECT_EQ(Bytes(form->WorkspaceFile), expected);

    form->OpenWorkspaceFile(form->WorkspaceFile);
    EXPECT_EQ(Captions(), (QStringList{"a.sql", "Query2"}));
    EXPECT_EQ(Text(0), "select 'changed';");
    EXPECT_EQ(form->TabAt(0)->FileInfo.Filename, a);
}

TEST_F(MainFormFilesTest, WorkspaceEncodingAndTheUnicodeQuestion)
{
    MakeForm();
    // ANSI text is written as ANSI, even after the workspace was read as UTF-8.
    const QString ws = Write("ws.hwf", WorkspaceGolden("utf8.hwf"));
    form->OpenWorkspaceFile(ws);
    EXPECT_EQ(Text(0), QString::fromUtf8("select '\u03a9mega';"));
    form->TabAt(0)->Editor().SetText(QString::fromUtf8("select 'caf\u00e9';"));
    form->TabControl()->setTabText(0, QString::fromUtf8("caf\u00e9"));
    ASSERT_TRUE(form->SaveWorkspaceFile());
    EXPECT_EQ(Bytes(ws), WorkspaceGolden("ansi.hwf"));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // A character ANSI has no place for, in a workspace kept as ANSI: Cancel writes nothing.
    form->OpenWorkspaceFile(ws);
    form->TabControl()->setTabText(0, "Query1");
    form->TabAt(0)->Editor().SetText(QString::fromUtf8("select '\u03a9mega';"));
    form->NoteEditorModified(form->TabAt(0)->Editor());
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(form->SaveWorkspaceFile());
    EXPECT_TRUE(dialogs.Messages().last().text.startsWith(
        "This workspace contains Unicode characters and will be saved in Unicode format."));
    EXPECT_EQ(Bytes(ws), WorkspaceGolden("ansi.hwf"));
    EXPECT_TRUE(form->WorkspaceDirty);
    EXPECT_TRUE(form->TabAt(0)->isDirty());

    // OK writes UTF-8 with its mark, and later saves ask no more.
    SetOpt("WorkspaceSaveFinal", "1");
    dialogs.AnswerMessage(mrOk);
    EXPECT_TRUE(form->SaveWorkspaceFile());
    EXPECT_EQ(Bytes(ws), WorkspaceGolden("utf8.hwf"));
    EXPECT_FALSE(form->TabAt(0)->isDirty()) << "the tab's text is in the workspace now";
    const qsizetype asked = dialogs.Messages().size();
    EXPECT_TRUE(form->SaveWorkspaceFile());
    EXPECT_EQ(dialogs.Messages().size(), asked);
}

TEST_F(MainFormFilesTest, EmptyDamagedAndIncompleteWorkspaces)
{
    MakeForm();
    form->OpenWorkspaceFile(Write("empty.hwf", ""));
    EXPECT_EQ(form->TabCount(), 0);
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    const QString bad = Write("bad.hwf", "select 1;\r\n");
    form->OpenWorkspaceFile(bad);
    EXPECT_EQ(form->TabCount(), 0);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"File does not appear to be a valid workspace file: " + bad});

    // A page that holds no tab window is left out, with a notice naming where to report it.
    form->CloseAllTabs();
    form->CreateTab(QString())->Editor().SetText("kept");
    form->TabControl()->addTab(new QWidget, "stray");
    form->WorkspaceFile = dir.filePath("lost.hwf");
    ASSERT_TRUE(form->SaveWorkspaceFile());
    EXPECT_TRUE(dialogs.Messages().last().text.contains("Not all tabs appear to be saved."));
    EXPECT_TRUE(dialogs.Messages().last().text.contains("support@korvane.example"));
    EXPECT_EQ(Bytes(form->WorkspaceFile), "\"REM WORKSPACETAB0\",Query1,,1\r\nkept\r\n");
}

TEST_F(MainFormFilesTest, ClosingAWorkspace)
{
    MakeForm();
    form->CloseWorkspace1Click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"No current workspace."});

    form->CreateTab(QString())->Editor().SetText("x");
    form->WorkspaceFile = dir.filePath("w.hwf");
    form->WorkspaceDirty = true;
    dialogs.AnswerMessage(mrCancel);
    form->CloseWorkspace1Click();
    EXPECT_FALSE(form->WorkspaceFile.isEmpty());

    dialogs.AnswerMessage(mrYes); // save it
    dialogs.AnswerMessage(mrNo);  // keep the tabs
    form->CloseWorkspace1Click();
    EXPECT_TRUE(form->WorkspaceFile.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("w.hwf")));
    EXPECT_EQ(dialogs.Messages().last().text, "Close all tabs?");
    EXPECT_EQ(form->TabCount(), 1);
}

// The "save workspace?" question at close saves as Save Workspace does: over a file another
// writer changed since, only after a yes; No to that keeps the workspace open and the file whole.
TEST_F(MainFormFilesTest, ClosingAWorkspaceChangedOnDiskAsksBeforeSavingOverIt)
{
    MakeForm();
    form->CreateTab(QString())->Editor().SetText("mine");
    form->WorkspaceFile = dir.filePath("w.hwf");
    ASSERT_TRUE(form->SaveWorkspaceFile());
    const QByteArray other = Bytes(form->WorkspaceFile) + "\"REM WORKSPACETAB1\",Other,,1\r\nx\r\n";
    Write("w.hwf", other);
    form->WorkspaceDirty = true;

    dialogs.AnswerMessage(mrYes); // save it
    dialogs.AnswerMessage(mrNo);  // not over the other change
    form->CloseWorkspace1Click();
    EXPECT_TRUE(dialogs.Messages().last().text.startsWith("The file \"" + dir.filePath("w.hwf") +
                                                          "\" has been changed on disk"))
        << dialogs.Messages().last().text.toStdString();
    EXPECT_EQ(Bytes(dir.filePath("w.hwf")), other);
    EXPECT_FALSE(form->WorkspaceFile.isEmpty());

    dialogs.AnswerMessage(mrYes); // save it
    dialogs.AnswerMessage(mrYes); // over the other change
    dialogs.AnswerMessage(mrNo);  // keep the tabs
    form->CloseWorkspace1Click();
    EXPECT_TRUE(form->WorkspaceFile.isEmpty());
    EXPECT_FALSE(Bytes(dir.filePath("w.hwf")).contains("Other"));
}

TEST_F(MainFormFilesTest, RecentFilesAndWorkspaces)
{
    SetOpt("MaxMRUFiles", "4");
    MakeForm();
    const QString a = Write("a.sql", "select 'a';");
    const QString ws = Write("w.hwf", WorkspaceGolden("three_tabs.hwf"));
    form->CreateTab(a);
    EXPECT_EQ(RecentFilesHandler().MenuNames(), QStringList{a});
    EXPECT_EQ(GetAppManager().ReadString("MRUFiles", "Filelist", "none"), a);

    // A workspace among the recent files opens as a workspace.
    form->RecentFileClicked(ws);
    EXPECT_EQ(form->WorkspaceFile, ws);
    EXPECT_EQ(GetAppManager().ReadString("MRUFiles", "Workspacelist", "none"), ws);
    form->CloseAllTabs();

    // Into an idle start-up tab; with Shift into the current tab; otherwise a new tab.
    form->CreateTab(QString())->IsStartupTab = true;
    form->RecentFileClicked(a);
    EXPECT_EQ(Captions(), QStringList{"a.sql"});
    modifiers = Qt::ShiftModifier;
    const QString b = Write("b.sql", "select 'b';");
    form->RecentFileClicked(b);
    EXPECT_EQ(Captions(), QStringList{"b.sql"});
    modifiers = Qt::NoModifier;
    form->RecentFileClicked(a);
    EXPECT_EQ(Captions(), (QStringList{"b.sql", "a.sql"}));

    // A file that cannot be read may leave the list; no empty tab stays behind.
    const QString gone = dir.filePath("gone.sql");
    AddToRecentFiles(gone);
    dialogs.AnswerMessage(mrYes);
    form->RecentFileClicked(gone);
    EXPECT_EQ(dialogs.Messages().last().text, "This file couldn't be loaded.  Would you like to "
                                              "remove it from the recent files list?");
    EXPECT_FALSE(RecentFilesHandler().MenuNames().contains(gone));
    EXPECT_FALSE(GetAppManager().ReadString("MRUFiles", "Filelist", "").contains("gone"));
    EXPECT_EQ(form->TabCount(), 2);

    // The File menu's submenu lists them and opens a click.
    QMenu *menu = form->findChild<QMenu *>("RecentFilesSubmenu");
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    form->CloseAllTabs();
    menu->actions().first()->trigger();
    EXPECT_EQ(form->TabCount(), 1);
}

// A file whose name holds a character past U+FFFF is a recent file like any other, kept in the
// settings by its name; only a name with a real stray byte, which the settings' text cannot
// give back, is left off.
TEST_F(MainFormFilesTest, RecentFilesKeepNamesWithCharactersPastTheBmp)
{
    SetOpt("MaxMRUFiles", "4");
    MakeForm();
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        SCOPED_TRACE(b.Name);
        const QString path = dir.filePath(u'r' + b.Text + QStringLiteral(".sql"));
        const int fd = FileNames::OpenDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "select 1;", 9), 9);
        ::close(fd);
        dialogs.AnswerFile(Chosen({path}));
        form->FileOpenClick();
        EXPECT_EQ(Text(form->TabCount() - 1), "select 1;");
        EXPECT_EQ(RecentFilesHandler().MenuNames().value(0) == path, !b.KeptByte);
        EXPECT_EQ(GetAppManager().ReadString("MRUFiles", "Filelist", "").split(u',').contains(path),
                  !b.KeptByte);
    }
}

// Options applied after the options dialog act on what the dialog changed only.
TEST_F(MainFormFilesTest, ApplyOptionsFollowsTheModifiedFlags)
{
    SetOpt("MaxMRUFiles", "4");
    GetAppManager().WriteString("MRUFiles", "Filelist", "/1.sql,/2.sql,/3.sql,/4.sql,/5.sql");
    MakeForm();
    EXPECT_EQ(RecentFilesHandler().MenuNames().size(), 4);
    TOptionHandler &o = *GetOptionHandler();

    // An empty extension becomes HWF, and counts as a change.
    o.ClearAllModifiedFlags();
    SetOpt("WorkspaceExtension", "");
    o.ClearAllModifiedFlags();
    form->ApplyOptions(false);
    EXPECT_EQ(o.GetOption("WorkspaceExtension"), "HWF");
    EXPECT_TRUE(o.GetOptionModifiedFlag("WorkspaceExtension"));
    EXPECT_EQ(form->WorkspaceExtension(), ".HWF");
    SetOpt("WorkspaceExtension", "wsp");
    form->ApplyOptions(false);
    EXPECT_EQ(form->WorkspaceExtension(), ".WSP");
    EXPECT_TRUE(form->IsWorkspaceFileName("/x/Set.wSp"));

    // The lists are read again only when their size changed.
    o.ClearAllModifiedFlags();
    GetAppManager().WriteString("MRUFiles", "Filelist", "/9.sql");
    form->ApplyOptions(false);
    EXPECT_EQ(RecentFilesHandler().MenuNames().size(), 4);
    SetOpt("MaxMRUFiles", "2");
    GetAppManager().WriteString("MRUFiles", "Filelist", "/7.sql,/8.sql,/9.sql");
    form->ApplyOptions(false);
    EXPECT_EQ(RecentFilesHandler().MenuNames(), (QStringList{"/7.sql", "/8.sql"}));
    EXPECT_EQ(form->WorkspaceMRU().MaxItems(), 2);
    SetOpt("MaxMRUFiles", "lots");
    form->ApplyOptions(false);
    EXPECT_EQ(RecentFilesHandler().MaxItems(), 9);
    EXPECT_EQ(RecentFilesHandler().MenuNames().size(), 3);
}

TEST_F(MainFormFilesTest, ThemeSwitchIsRefusedWhileATabRunsAndColoursTheDock)
{
    GetAppManager().SetStyleName("Windows");
    MakeForm();
    QMenu *themes = form->findChild<QMenu *>("ThemeChoicesSubmenu");
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->actions().size(), 3);
    QAction *dark = themes->actions()[2];
    EXPECT_TRUE(themes->actions()[0]->isChecked());

    TTabForm *tab = form->CreateTab(QString());
    tab->State.BusyFlag = true;
    dark->trigger();
    tab->State.BusyFlag = false;
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Theme can not be changed while a script is running.."});
    EXPECT_TRUE(themes->actions()[0]->isChecked());
    EXPECT_EQ(GetAppManager().StyleName(), "Windows");

    dark->trigger();
    EXPECT_TRUE(dark->isChecked());
    EXPECT_EQ(form->ThemeKind(), 2);
    const QColor face = StartupLook::PaletteForStyle("Charcoal Dark Slate").color(QPalette::Button);
    for (QToolBar *bar : form->MainToolbars())
        EXPECT_EQ(bar->palette().color(QPalette::Window), face) << bar->objectName().toStdString();
    form.reset();
    EXPECT_EQ(GetAppManager().ReadString("LocalSettings", "ThemeName", ""), "Dark Theme");
    StartupLook::ApplyStyle("Windows", false);
}

TEST_F(MainFormFilesTest, IconSizeDockMenuCustomizerAndReset)
{
    MakeForm();
    const QList<QToolBar *> bars = form->MainToolbars();
    ASSERT_EQ(bars.size(), 5);
    form->ViewLargeIconsClick();
    for (QToolBar *bar : bars)
        EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(GetAppManager().ReadString(GetOptionHandler()->RegSection(), "IconSize", ""), "2");
    form->UpdateMainActions();
    QAction *large = form->ActionList->Action("ViewLargeIconsAction");
    EXPECT_TRUE(large->isEnabled());
    EXPECT_TRUE(large->isChecked());

    form->CustomizeToolbarsSpTBXPopupMenuPopup();
    QStringList items;
    for (QAction *a : form->CustomizeToolbarsPopupMenu()->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"MainToolbar", "PrintingToolbar", "EditorToolbar",
                                  "ScriptRunToolbar", "ToolToolbar", "-", "Customize...",
                                  "Arrange Toolbars", "&Reset Toolbars..."}));
    // The toolbar items show and hide their toolbars.
    form->CustomizeToolbarsPopupMenu()->actions()[1]->trigger();
    EXPECT_TRUE(bars[1]->isHidden());

    // The customizer: hide a toolbar, take the first command off another, add one back last.
    QAction *first = bars[0]->actions().first();
    dialogs.AnswerModal([](QDialog &d) {
        auto *toolbars = d.findChild<QListWidget *>("ToolbarList");
        toolbars->item(2)->setCheckState(Qt::Unchecked);
        toolbars->setCurrentRow(0);
        auto *items = d.findChild<QListWidget *>("ToolbarItemList");
        items->setCurrentRow(0);
        d.findChild<QPushButton *>("RemoveButton")->click();
        items->setCurrentRow(items->count() - 1);
        auto *commands = d.findChild<QListWidget *>("CommandList");
        for (int i = 0; i < commands->count(); ++i)
            if (commands->item(i)->text() == "Program Options...")
                commands->setCurrentRow(i);
        d.findChild<QPushButton *>("AddButton")->click();
        return int(QDialog::Accepted);
    });
    form->CustomizeTbxItemClick();
    EXPECT_TRUE(bars[2]->isHidden());
    EXPECT_NE(bars[0]->actions().first(), first);
    EXPECT_EQ(bars[0]->actions().last()->objectName(), "ToolsAppOptionsAction");
    const int count = int(bars[0]->actions().size());

    // The layout comes back at the next start.
    form.reset();
    MakeForm();
    QList<QToolBar *> again = form->MainToolbars();
    EXPECT_TRUE(again[2]->isHidden());
    EXPECT_FALSE(again[0]->isHidden());
    EXPECT_EQ(again[0]->actions().size(), count);
    EXPECT_EQ(again[0]->actions().last()->objectName(), "ToolsAppOptionsAction");

    // Reset: confirmed, the stored layout goes at exit and the next start has the defaults.
    dialogs.AnswerMessage(mrYes);
    form->ResetToolbarsBarButtonClick();
    EXPECT_TRUE(form->ResetMenus);
    EXPECT_EQ(dialogs.Messages().last().text,
              "Exit and restart to reset the toolbars to the original defaults.");
    form.reset();
    EXPECT_FALSE(GetAppManager().KeyExists("Toolbars"));
    MakeForm();
    EXPECT_FALSE(form->MainToolbars()[2]->isHidden());
    EXPECT_EQ(form->MainToolbars()[0]->actions().first()->objectName(), "FileNewAction");
}

// Another copy stores its toolbar layout while this window is open. Left as it came (on no
// stored layout), this window's end writes nothing and the other copy's layout stands; a
// toolbar hidden by this window's user writes the dock state, and the other copy's command
// lists of toolbars this window's user left alone stand.
TEST_F(MainFormFilesTest, OnlyAToolbarLayoutTheUserChangedIsWrittenAtTheEnd)
{
    const auto otherCopyStores = [] {
        GetAppManager().WriteString("Toolbars", "MainToolbar", "FileNewAction,-,FileOpenAction");
        GetAppManager().WriteString("Toolbars", "EditorToolbar", "EditCutAction");
    };
    GetAppManager().EraseSection("Toolbars");
    MakeForm();
    otherCopyStores();
    form.reset();
    QStringList lines;
    GetAppManager().ReadSectionValues("Toolbars", lines);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"EditorToolbar=EditCutAction",
                                  "MainToolbar=FileNewAction,-,FileOpenAction"}));

    GetAppManager().EraseSection("Toolbars");
    MakeForm();
    otherCopyStores();
    form->CustomizeToolbarsSpTBXPopupMenuPopup();
    form->CustomizeToolbarsPopupMenu()->actions()[1]->trigger();
    form.reset();
    EXPECT_EQ(GetAppManager().ReadString("Toolbars", "MainToolbar", ""),
              "FileNewAction,-,FileOpenAction");
    EXPECT_NE(GetAppManager().ReadString("Toolbars", "State", ""), "");
    MakeForm();
    EXPECT_TRUE(form->MainToolbars()[1]->isHidden());
    EXPECT_FALSE(form->MainToolbars()[0]->isHidden());
}

// A file that is not a workspace does not become the open workspace: Save Workspace then asks
// for a name instead of overwriting it, and it is not offered among the recent workspaces.
TEST_F(MainFormFilesTest, AFileThatIsNoWorkspaceIsNeverSavedOver)
{
    MakeForm();
    const QString notes = Write("notes.hwf", "keep me\r\n");
    dialogs.AnswerFile(notes);
    form->OpenWorkspace1Click();
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"File does not appear to be a valid workspace file: " + notes});
    EXPECT_TRUE(form->WorkspaceFile.isEmpty());
    EXPECT_TRUE(form->WorkspaceMRU().MenuNames().isEmpty());

    form->CreateTab(QString())->Editor().SetText("select 1;");
    dialogs.CancelFile();
    form->SaveWorkspace1Click();
    EXPECT_EQ(dialogs.FileDialogs().size(), 2); // asked for a name
    EXPECT_EQ(Bytes(notes), "keep me\r\n");
}

// The save dialog answered with a name relative to the folder it opened on: the workspace is kept
// under its full name and later saves go there, wherever the current folder has moved.
TEST_F(MainFormFilesTest, AWorkspaceSavedUnderABareNameStaysInItsFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("other"));
    QDir::setCurrent(dir.filePath("out"));
    MakeForm();
    form->CreateTab(QString())->Editor().SetText("select 1;");
    dialogs.AnswerFile(Chosen({"./myws.HWF"})); // as a dialog opened on "." answers
    ASSERT_TRUE(form->SaveWorkspaceFileAs());
    const QString expected = QDir(dir.filePath("out")).absoluteFilePath("myws.HWF");
    EXPECT_EQ(form->WorkspaceFile, expected);

    QDir::setCurrent(dir.filePath("other"));
    form->TabAt(0)->Editor().SetText("select 2;");
    ASSERT_TRUE(form->SaveWorkspaceFile());
    EXPECT_TRUE(Bytes(expected).contains("select 2;"));
    EXPECT_FALSE(QFile::exists(dir.filePath("other/myws.HWF")));
}

// Tabs of a workspace naming a FIFO, a device, a folder or a file too large for an editor:
// each is refused with a message naming why, at once, and the others open.
TEST_F(MainFormFilesTest, TabsOpenRegularFilesOfAnEditorsSizeOnly)
{
    MakeForm();
    const QString fifo = dir.filePath("pipe.sql");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath("big.sql");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(EditorFileLimitBytes + 1)); // sparse: no disk space taken
    }
    const QString plain = Write("plain.sql", "select 1;");
    QList<TWorkspaceTab> tabs;
    for (const QString &file : {fifo, QStringLiteral("/dev/zero"), dir.path(), big, plain}) {
        TWorkspaceTab tab;
        tab.FileName = file;
        tabs << tab;
    }
    const QString ws = Write("odd.hwf", TWorkspaceFormat::Write(tabs).toUtf8());

    // Before the fix a FIFO held the program for good: let a stuck open go after a while, so
    // the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QElapsedTimer timer;
    timer.start();
    dialogs.AnswerFile(ws);
    form->OpenWorkspace1Click();
    const qint64 elapsedMs = timer.elapsed();
    done = true;
    watchdog.join();

    EXPECT_LT(elapsedMs, 15000);
    const QStringList messages = dialogs.MessageTexts();
    ASSERT_EQ(messages.size(), 4) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.at(0), "Cannot open file \"" + fifo + "\". It is not a regular file.");
    EXPECT_EQ(messages.at(1), "Cannot open file \"/dev/zero\". It is not a regular file.");
    EXPECT_EQ(messages.at(2), "Cannot open file \"" + dir.path() + "\". Is a directory");
    EXPECT_EQ(messages.at(3),
              "Cannot open file \"" + big + "\". The file is larger than 256 MB, too large to "
                                            "open.");
    ASSERT_EQ(form->TabCount(), 5);
    EXPECT_EQ(Text(4), "select 1;");
}
