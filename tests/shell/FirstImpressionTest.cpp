// What a newcomer meets on a first start, through the keys and commands a user presses: the
// editor's font, the toolbars at the first window size, the themes, the options' folders, the
// shortcut editor and menus from the keyboard, the small texts and the login window.
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "../support/WindowShot.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/LoginWindow.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/FindDialog.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/EncodingFileDialog.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "querytab/tabform/TabForm.h"
#include "shell/about/AboutBox.h"
#include "shell/actions/MainActionList.h"
#include "shell/options/OptionFolderEdit.h"
#include "shell/options/OptionFontEdit.h"
#include "shell/options/OptionsDialog.h"
#include "shell/scratch/ScratchForm.h"
#include "shell/shortcuts/HotKeyEdit.h"
#include "shell/shortcuts/KVListView.h"
#include "shell/shortcuts/ShortcutEditForm.h"
#include "shell/shortcuts/ShortcutListForm.h"
#include "shell/startup/SampleLogin.h"
#include "shell/startup/StartupLook.h"
#include "support/MainWindowTestSetup.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Each test builds its own main window on a fresh connection manager, with a scripted provider
// answering the dialogs. Answers are queued before the command that opens a dialog, because the
// command does not return until its modal dialog is done.
class FirstImpressionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        cm.LogoutDelayMs = 0;
    }
    void TearDown() override
    {
        // A test that never made a window leaves form empty. The editors' modified flags are
        // cleared while the tabs still exist, and the window is destroyed before the common test
        // setup is ended.
        if (form)
            for (int i = 0; i < form->TabCount(); ++i)
                form->TabAt(i)->Editor().SetModified(false);
        form.reset();
        EndMainWindowTest();
    }
    // The main window at the size of a first start, shown.
    void MakeForm()
    {
        form = std::make_unique<TMainForm>(cm);
        // The hooks are replaced before the window is shown, so neither a request to end the
        // application nor one to open a web address gets out of the test.
        form->TerminateApplication = [] {};
        form->OpenWebAddress = [](const QUrl &) { return true; };
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QAction *Action(const char *name) const { return form->ActionList->Action(QLatin1String(name)); }
    QAction *MenuItem(const char *name) const
    {
        // Gives null when no menu item has that object name, so callers check the result before
        // they trigger it.
        return form->menuBar()->findChild<QAction *>(QLatin1String(name));
    }
    void NewTab()
    {
        Action("FileNewAction")->trigger();
        QApplication::processEvents();
        // A failed ASSERT returns from this helper only. Tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop as well and do not go on to use an editor that
        // is not there.
        ASSERT_GT(form->TabCount(), 0);
    }
    // The current tab is looked up at each call, so a reference kept from before a NewTab still
    // means the older tab's editor.
    SqlEditor &Editor() { return form->TabAt(form->CurrentTabIndex())->Editor(); }
    // The first start opens the login window soon after the window shows (answered here as
    // Escape would); scripted answers given before it would go to that window.
    void SettleFirstLogin()
    {
        // The provider's record of dialogs tells that the login window has come and gone. The wait
        // runs the event loop, without which a window opened later by an event would never appear.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return dialogs.ModalDialogs().contains(QStringLiteral("RivazAForm")); },
            5000));
    }

    // The DB Type list of the login window that the first start opens: its items and the type
    // it shows.
    void FirstLoginTypes(QStringList &Items, QString &Shown)
    {
        // The answer is queued before the window is made, since the login window may open as soon
        // as events run. It writes to the caller's variables by reference, which is sound because
        // the wait below ends only after the dialog was shown or the time is up.
        dialogs.AnswerModal([&](QDialog &d) {
            EXPECT_EQ(d.objectName(), "RivazAForm");
            auto *w = qobject_cast<TRivazAForm *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            for (int i = 0; i < w->ProtocolComboBox->count(); ++i)
                Items << w->ProtocolComboBox->itemText(i);
            Shown = w->ProtocolComboBox->currentText();
            // The dialog is shown just for the picture and hidden again before the answer is
            // returned.
            d.show();
            SaveWindowShot(d, "first-login.png");
            d.hide();
            return int(QDialog::Rejected);
        });
        MakeForm();
        ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    }

    // Members are destroyed in reverse order, so the declarations go from what is used to what
    // uses it: the window goes before the connection manager it was built on, and the scope goes
    // before the provider it refers to.
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
};

// Share of a picture's visible pixels that carry colour: grey outlines have none.
double ColouredShare(const QIcon &Icon)
{
    const QImage image = Icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    int visible = 0, coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than about half opaque count as background, so the empty area around a
            // drawing does not lower its share.
            if (c.alpha() < 128)
                continue;
            ++visible;
            // Both limits are on a scale of 0 to 255. A red of (200, 40, 40) has saturation 204
            // and value 200 and counts, while any grey has saturation 0. The value limit leaves
            // out near-black pixels such as (10, 0, 0), which are fully saturated yet look black.
            if (c.hsvSaturation() > 90 && c.value() > 60)
                ++coloured;
        }
    // A picture without visible pixels gives 0 instead of a division by zero, and so fails a check
    // for a minimum share.
    return visible ? double(coloured) / visible : 0;
}

// The face and point size the editor draws its text with (Scintilla's first text style).
QFont DrawnFont(const SqlEditor &Editor)
{
    char face[256] = {};
    // Asking Scintilla itself gives a second source next to the widget's font(), so a test can
    // notice when the two disagree. The zeroed buffer keeps the returned name terminated.
    Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, static_cast<void *>(face));
    return QFont(QString::fromUtf8(face),
                 int(Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, 0UL)));
}

TEST_F(FirstImpressionTest, FirstStartShowsEveryRunAndTransactionButtonInColour)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(NewTab());
    SaveWindowShot(*form, "first-start.png");
    for (QToolBar *bar : form->MainToolbars()) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->isVisible());
        // The extension button ("»") shows only when buttons overflow.
        for (QToolButton *b : bar->findChildren<QToolButton *>("qt_toolbar_ext_button"))
            EXPECT_FALSE(b->isVisible());
    }
    QToolBar *bar = form->findChild<QToolBar *>("ScriptRunToolbar");
    ASSERT_TRUE(bar);
    for (const char *name :
         {"ScriptRunAction", "ScriptRunFromCaretAction", "ScriptRunSingleAction",
          "ScriptRunSelectionAction", "ScriptRunEditAction", "ScriptRunEditSingleAction",
          "ScriptStopAction", "ScriptStartTransactionAction", "ScriptCommitAction",
          "ScriptRollbackAction"}) {
        SCOPED_TRACE(name);
        // The result is null when the action has no widget on this toolbar, so the check below
        // also proves that the command is on the script toolbar.
        QWidget *button = bar->widgetForAction(Action(name));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(bar->rect().contains(button->geometry()));
        // The button must lie within the toolbar and, mapped to window coordinates, within the
        // window too, because a toolbar could itself reach past the window's edge.
        EXPECT_TRUE(form->rect().contains(QRect(button->mapTo(form.get(), QPoint()),
                                                button->size())));
        EXPECT_GT(ColouredShare(Action(name)->icon()), 0.15);
    }
}

TEST_F(FirstImpressionTest, TheUsersToolbarRowsComeBackAtTheNextStart)
{
    // Toolbars on different rows have different top positions, so three numbers describe the
    // arrangement. The order of the names fixes the order of the list: main, script, tools.
    const auto tops = [this] {
        QList<int> t;
        for (const char *name : {"MainToolbar", "ScriptRunToolbar", "ToolToolbar"})
            t << form->findChild<QToolBar *>(name)->geometry().top();
        return t;
    };
    MakeForm();
    // The user drags the script and the tools toolbars onto rows of their own.
    for (const char *name : {"ScriptRunToolbar", "ToolToolbar"}) {
        QToolBar *bar = form->findChild<QToolBar *>(name);
        // A break is added only where none exists, so the test does not depend on the default
        // arrangement.
        if (!form->toolBarBreak(bar))
            form->insertToolBarBreak(bar);
    }
    QApplication::processEvents();
    const QList<int> placed = tops();
    // Three separate rows must really exist before the restart, or the comparison at the end could
    // hold with nothing restored.
    ASSERT_LT(placed[0], placed[1]);
    ASSERT_LT(placed[1], placed[2]);
    // The old window has to be gone before the next one is built. Assigning a new window in
    // MakeForm alone would construct it first and destroy the old one afterwards, so the new one
    // could not find a layout saved at closing.
    form.reset();

    MakeForm();
    EXPECT_EQ(tops(), placed);
}

TEST_F(FirstImpressionTest, EditorFontIsFixedPitchAndTheFontDialogStartsOnIt)
{
    // A stored face that is not installed never turns the SQL editor proportional.
    GetOptionHandler()->SetOption("EditorFont2", "\"No Such Face Here\",11,[],clWindowText,0");
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    ASSERT_NO_FATAL_FAILURE(NewTab());
    // QFontInfo describes the font that was really matched, whereas the QFont itself only repeats
    // what was asked for.
    EXPECT_TRUE(QFontInfo(Editor().font()).fixedPitch()) << Editor().font().family().toStdString();
    EXPECT_EQ(Editor().font().pointSize(), 11);
    EXPECT_EQ(DrawnFont(Editor()).family(), Editor().font().family());
    EXPECT_EQ(DrawnFont(Editor()).pointSize(), 11);

    // The default face ("Courier New" where "Consolas" is missing): the font dialog starts on
    // the face the editor shows, and a new size alone keeps it fixed pitch.
    for (const int size : {14, 9}) {
        // Each round stores the default again, because the round before changed the size through
        // the dialog, and then opens a new tab to read the face from.
        SCOPED_TRACE(size);
        GetOptionHandler()->SetOption("EditorFont2", TOptionHandler::EditorFontDefault());
        ASSERT_NO_FATAL_FAILURE(NewTab());
        const QString shown = QFontInfo(Editor().font()).family();
        EXPECT_TRUE(QFontInfo(Editor().font()).fixedPitch()) << shown.toStdString();
        EXPECT_EQ(DrawnFont(Editor()).family(), Editor().font().family());
        QString started;
        // The two answers are used in the order the dialogs open. This one triggers the field's
        // action, which opens the font dialog while the options are still open, and the second
        // answer then serves that inner dialog.
        dialogs.AnswerModal([](QDialog &options) {
            auto *font = options.findChild<TOptionFontEdit *>("EditorFont2");
            EXPECT_TRUE(font);
            // An ASSERT cannot be used here, since it returns without a value and the lambda must
            // return an int. The EXPECT with an early return does the same work.
            if (!font)
                return int(QDialog::Rejected);
            font->actions().first()->trigger();
            return int(QDialog::Accepted);
        });
        dialogs.AnswerModal([&](QDialog &d) {
            auto &dialog = static_cast<QFontDialog &>(d);
            started = dialog.currentFont().family();
            QFont resized = dialog.currentFont();
            // Only the size is changed, so a different face afterwards could not have come from
            // the user's choice.
            resized.setPointSize(size);
            dialog.setCurrentFont(resized);
            return int(QDialog::Accepted);
        });
        // Dialogs recorded so far, such as the login window of the start, are skipped by comparing
        // only what comes after this count.
        const qsizetype before = dialogs.ModalDialogs().size();
        Action("ToolsAppOptionsAction")->trigger();
        EXPECT_EQ(dialogs.ModalDialogs().mid(before), QStringList({"OptionsDlgEx", "FontDialog"}));
        EXPECT_EQ(started, shown);
        EXPECT_TRUE(QFontInfo(Editor().font()).fixedPitch())
            << Editor().font().family().toStdString();
        EXPECT_EQ(QFontInfo(Editor().font()).family(), shown);
        EXPECT_EQ(Editor().font().pointSize(), size);
        EXPECT_EQ(DrawnFont(Editor()).pointSize(), size);
    }
}

// A first start without saved logins offers every database type and shows the first, never a
// blank DB Type box.
TEST_F(FirstImpressionTest, FirstLoginWindowShowsADatabaseType)
{
    QStringList items;
    QString shown;
    ASSERT_NO_FATAL_FAILURE(FirstLoginTypes(items, shown));
    // The list must hold the protocol map's keys in the map's own order, which also fixes what the
    // first item is.
    EXPECT_EQ(items, cm.ProtocolMap().Keys());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(shown, items.first());
}

// With the sample login that ./run.sh adds on a machine without logins, the type is the
// sample's.
TEST_F(FirstImpressionTest, FirstLoginWindowShowsTheSampleLoginsType)
{
    QTemporaryDir dir;
    QString error;
    // The login is added before the window is made, so that the login window of the start finds
    // it. The list of types stays the full one, and only the type shown depends on the login.
    ASSERT_TRUE(SampleLogin::AddWhenNoLogins(cm.LoginListManager(), dir.filePath("s.sqlite"),
                                             &error))
        << error.toStdString();
    QStringList items;
    QString shown;
    ASSERT_NO_FATAL_FAILURE(FirstLoginTypes(items, shown));
    EXPECT_EQ(items, cm.ProtocolMap().Keys());
    EXPECT_EQ(shown, "ODBC");
}

// The Editor page names the face the editor really draws (a stored face that is not installed
// shows as its fixed-pitch stand-in), and neither the page nor the font dialog accepted as it
// opened changes what is stored, even through "Ok & Save as Defaults".
TEST_F(FirstImpressionTest, EditorPageShowsTheDrawnFaceAndStoresOnlyWhatTheUserChanged)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    // One stored font names a face that is not installed and the other is the default, so the page
    // is checked both with and without a user's own setting.
    for (const QString &stored :
         {QStringLiteral("\"No Such Face Here\",11,[fsBold],clWindowText,0"),
          TOptionHandler::EditorFontDefault()}) {
        SCOPED_TRACE(stored.toStdString());
        GetOptionHandler()->SetOption("EditorFont2", stored);
        ASSERT_NO_FATAL_FAILURE(NewTab());
        // Read from the editor before the options open, as the measure for what the page shows.
        const QString drawn = DrawnFont(Editor()).family();
        QStringList onPage, afterDialog;
        dialogs.AnswerModal([&](QDialog &options) {
            auto *font = options.findChild<TOptionFontEdit *>("EditorFont2");
            QPushButton *saveAll = nullptr;
            // The caption is compared with its marks: the doubled ampersand shows as one, and the
            // single one makes S the access key.
            for (QPushButton *b : options.findChildren<QPushButton *>())
                if (b->text() == "Ok && &Save as Defaults")
                    saveAll = b;
            EXPECT_TRUE(font && saveAll);
            if (!font || !saveAll)
                return int(QDialog::Rejected);
            // Splitting as comma text keeps a quoted face with blanks as one item, so item 0 is
            // the face and item 1 the size.
            onPage = CommaTextSplit(font->text(), TCommaTextMode::NonStrict);
            // The page as the user opens it from the topic list.
            auto *topics = options.findChild<QTreeWidget *>("TopicsTreeView");
            const auto editorTopic = topics->findItems("Editor", Qt::MatchExactly);
            if (!editorTopic.isEmpty())
                topics->setCurrentItem(editorTopic.first());
            // The dialog is not on the screen yet, so isVisible would be false for every field.
            // This asks whether the field would show once the dialog does, which depends on the
            // chosen topic.
            EXPECT_TRUE(font->isVisibleTo(&options));
            options.show();
            SaveWindowShot(options, "options-editor.png");
            font->actions().first()->trigger();
            afterDialog = CommaTextSplit(font->text(), TCommaTextMode::NonStrict);
            // The button ends the dialog itself, and its own result is passed on instead of a
            // fixed one, so the test follows what the button really does.
            saveAll->click();
            return options.result();
        });
        dialogs.AnswerModal([](QDialog &) { return int(QDialog::Accepted); });
        const qsizetype before = dialogs.ModalDialogs().size();
        Action("ToolsAppOptionsAction")->trigger();
        EXPECT_EQ(dialogs.ModalDialogs().mid(before), QStringList({"OptionsDlgEx", "FontDialog"}));
        // Guards the access to the second item when the page gave no usable text.
        ASSERT_GE(onPage.size(), 2);
        EXPECT_EQ(onPage.first(), drawn);
        EXPECT_EQ(onPage.at(1), CommaTextSplit(stored, TCommaTextMode::NonStrict).at(1));
        // Accepting the font dialog untouched must leave every part of the field as it was,
        // including the style.
        EXPECT_EQ(afterDialog, onPage);
        EXPECT_EQ(GetOptionHandler()->GetOption("EditorFont2"), stored);
        EXPECT_FALSE(GetOptionHandler()->GetOptionModifiedFlag("EditorFont2"));
        // The value is also read straight from the registry, because the option handler could
        // still return the old text after a changed one had been written.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(GetOptionHandler()->RegKey() + "\\Options"));
        EXPECT_EQ(reg.ReadString("EditorFont2"), stored);
    }
}

TEST_F(FirstImpressionTest, SmallTexts)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());

    // A command without a tab says so for a while, or until a tab is there.
    form->PassingStatusMs = 50;
    // With 50 ms the message expires by itself soon, which the wait below relies on.
    Action("HelpDiagnosticsAction")->trigger();
    ASSERT_EQ(form->StatusText(), "Please create a tab first.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->StatusText().isEmpty(); }, 3000))
        << form->StatusText().toStdString();
    // With a whole minute to go, the message cannot expire during the test, so only the new tab
    // can have removed it.
    form->PassingStatusMs = 60000;
    Action("HelpDiagnosticsAction")->trigger();
    ASSERT_EQ(form->StatusText(), "Please create a tab first.");
    ASSERT_NO_FATAL_FAILURE(NewTab());
    EXPECT_NE(form->StatusText(), "Please create a tab first.");

    // An empty editor has no horizontal scroll bar, also once a long line is gone: deleted,
    // or the tab emptied (Shift with File > New).
    QScrollBar *across = Editor().horizontalScrollBar();
    QApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    // The first round deletes the text with the keyboard and the second empties the tab by
    // command. Each types its own long line first, because the round before left the editor empty.
    for (const bool emptyTab : {false, true}) {
        SCOPED_TRACE(emptyTab ? "tab emptied" : "text deleted");
        Editor().setFocus();
        QTest::keyClicks(&Editor(), QString(400, 'x'));
        QApplication::processEvents();
        ASSERT_TRUE(across->isVisible());
        if (emptyTab) {
            // The window asks this hook for the modifier keys, so Shift can be held without a real
            // keyboard. It is put back at once so that later commands run without Shift.
            form->KeyState = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
            dialogs.AnswerMessage(mrNo);
            Action("FileNewAction")->trigger();
            form->KeyState = [] { return Qt::KeyboardModifiers(); };
        } else {
            QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&Editor(), Qt::Key_Delete);
        }
        // The scroll bar is judged only once the text is really gone, since a long line left
        // behind would rightly keep it.
        ASSERT_TRUE(Editor().text().isEmpty());
        // (The bar follows at the next paint.)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !across->isVisible(); }, 2000));
    }

    // The open dialog's file types show their patterns once.
    dialogs.CancelFile();
    Action("FileOpenAction")->trigger();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    // The provider has recorded the request without showing a dialog, so the real dialog is built
    // from that request to read its file types.
    TEncodingFileDialog open(dialogs.FileDialogs().first(), form.get());
    EXPECT_EQ(open.nameFilters(),
              QStringList({"SQL Files (*.sql)", "Text Files (*.txt)", "All Files (*)"}));
    const auto *types = open.findChild<QComboBox *>("fileTypeCombo");
    ASSERT_TRUE(types);
    // One opening bracket per item means one pattern: "SQL Files (*.sql)" passes, and the same
    // text with the pattern repeated would not.
    for (int i = 0; i < types->count(); ++i)
        EXPECT_EQ(types->itemText(i).count('('), 1) << types->itemText(i).toStdString();
}

TEST_F(FirstImpressionTest, EachThemeLooksAsItsName)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(NewTab());
    // Style and palette are noted before any theme is chosen, as the state that the last choice
    // has to bring back.
    const QString platformStyle = QApplication::style()->name();
    const QPalette platform = QApplication::palette();
    // Returns the palette in force after the choice. A missing menu item is reported and leaves
    // the palette as it was.
    const auto choose = [&](const char *item) {
        QAction *a = MenuItem(item);
        EXPECT_TRUE(a) << item;
        if (a)
            a->trigger();
        QApplication::processEvents();
        SaveWindowShot(*form, (QByteArray("theme-") + item + ".png").constData());
        return QApplication::palette();
    };
    const QPalette light = choose("StyleLightThemeItem");
    const QPalette dark = choose("StyleDarkThemeItem");
    // Chosen after the dark theme, so it has to undo a visible change to pass.
    const QPalette windows = choose("StyleWindowsDefaultItem");
    EXPECT_NE(light.color(QPalette::Window), platform.color(QPalette::Window));
    EXPECT_NE(light.color(QPalette::Button), platform.color(QPalette::Button));
    // Lightness runs from 0 to 255, so the two limits leave a wide gap between a dark window and a
    // light one.
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 100);
    EXPECT_GT(light.color(QPalette::Window).lightness(), 180);
    // "Windows Default" is the platform's own look again.
    EXPECT_EQ(windows, platform);
    EXPECT_EQ(QApplication::style()->name(), platformStyle);
}

TEST_F(FirstImpressionTest, OptionFoldersHaveAChooser)
{
    MakeForm();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("spool"));
    const QString chosen = dir.filePath("spool");
    // Both lists are filled inside nested dialogs, one entry per folder field, and compared as a
    // whole at the end.
    QStringList texts, started;
    dialogs.AnswerModal([&](QDialog &options) {
        SaveWindowShot(options, "options.png");
        for (const char *name : {"DefaultSpoolDir", "DefaultScriptDir", "FavoritesRoot"}) {
            auto *edit = options.findChild<TOptionFolderEdit *>(name);
            EXPECT_TRUE(edit) << name << " is no folder edit";
            if (!edit)
                continue;
            // Every field is first set to the same known folder, so the place where its chooser
            // starts shows whether the field's text was used.
            edit->setText(dir.path());
            edit->ChooseAction()->trigger();
            texts << edit->text();
        }
        return int(QDialog::Accepted);
    });
    // One answer for each of the three choosers, queued behind the answer for the options dialog
    // that opens them.
    for (int i = 0; i < 3; ++i)
        dialogs.AnswerModal([&](QDialog &d) {
            auto &folders = static_cast<QFileDialog &>(d);
            EXPECT_EQ(folders.fileMode(), QFileDialog::Directory);
            started << folders.directory().absolutePath();
            folders.setDirectory(chosen);
            return int(QDialog::Accepted);
        });
    Action("ToolsAppOptionsAction")->trigger();
    // The first start's login window may come first, depending on timing.
    QStringList shown = dialogs.ModalDialogs();
    shown.removeAll(QStringLiteral("RivazAForm"));
    EXPECT_EQ(shown, QStringList({"OptionsDlgEx", "FolderDialog", "FolderDialog", "FolderDialog"}));
    EXPECT_EQ(started, QStringList(3, dir.path()));
    // The field adds a slash to the chosen folder, and the option stored on accepting keeps it.
    EXPECT_EQ(texts, QStringList(3, chosen + "/"));
    EXPECT_EQ(GetOptionHandler()->GetOption("DefaultSpoolDir"), chosen + "/");
}

TEST_F(FirstImpressionTest, OptionsShowNoCaptionWithoutItsControl)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    QStringList orphans;
    int rows = 0;
    dialogs.AnswerModal([&](QDialog &options) {
        for (const QFormLayout *layout : options.findChildren<QFormLayout *>())
            for (int r = 0; r < layout->rowCount(); ++r) {
                const QLayoutItem *label = layout->itemAt(r, QFormLayout::LabelRole);
                const QLayoutItem *field = layout->itemAt(r, QFormLayout::FieldRole);
                // Rows without a widget on both sides, such as nested layouts or fields across the
                // full width, have no caption to compare.
                if (!label || !label->widget() || !field || !field->widget())
                    continue;
                ++rows;
                // The dialog is not shown here, so isHidden is used: it is true for widgets that
                // were hidden on purpose, while isVisible would be false for all of them.
                if (!label->widget()->isHidden() && field->widget()->isHidden())
                    orphans << label->widget()->property("text").toString();
            }
        return int(QDialog::Rejected);
    });
    Action("ToolsAppOptionsAction")->trigger();
    // Without any rows the list of orphans would be empty and the test would pass without having
    // looked at anything.
    EXPECT_GT(rows, 0);
    EXPECT_EQ(orphans.join(", ").toStdString(), "");
}

TEST_F(FirstImpressionTest, ShortcutEditorWorksFromTheKeyboard)
{
    MakeForm();
    bool editorOpened = false;
    // Neither Accepted nor Rejected has the value -1, so an editor that never ran cannot pass for
    // one that confirmed.
    int editorResult = -1;
    quint16 typed = 0;
    // The hook takes the place of the modal run of the list, and a second one inside it does the
    // same for the editor. The test can therefore send keys to both windows and return their
    // results itself.
    form->ExecShortcutList = [&](TShortcutListForm &list) {
        list.show();
        QApplication::processEvents();
        SaveWindowShot(list, "shortcut-list.png");
        list.ExecEditor = [&](TShortcutEditForm &editor) {
            editorOpened = true;
            editor.show();
            QApplication::processEvents();
            editor.CommandHotKey->setFocus();
            QTest::keyClick(editor.CommandHotKey, Qt::Key_F6, Qt::ControlModifier);
            // Read before Enter is pressed, as the check concerns the combination typed and not
            // the key that confirms it.
            typed = editor.CommandHotKey->ShortCut();
            SaveWindowShot(editor, "shortcut-editor.png");
            // Enter confirms the key, as the Save button would.
            QTest::keyClick(editor.CommandHotKey, Qt::Key_Return);
            editorResult = editor.result();
            return editorResult;
        };
        list.ShortcutListView->setFocus();
        QTreeWidgetItem *row = list.ShortcutListView->topLevelItem(0);
        // The row is made both current and selected, so that Enter has a row to act on whichever
        // of the two the list looks at.
        list.ShortcutListView->setCurrentItem(row);
        row->setSelected(true);
        QTest::keyClick(list.ShortcutListView, Qt::Key_Return);
        // A list that is still visible was not closed by Enter and has no result of its own, so it
        // is reported as rejected.
        const bool stillOpen = list.isVisible();
        list.hide();
        return stillOpen ? int(QDialog::Rejected) : list.result();
    };
    Action("ToolsEditShortcutsAction")->trigger();
    EXPECT_TRUE(editorOpened) << "Enter on the list did not open the editor";
    EXPECT_NE(typed, 0);
    EXPECT_EQ(editorResult, int(QDialog::Accepted)) << "Enter in the key box did not confirm";
}

TEST_F(FirstImpressionTest, HelpAndViewMenusHaveAccessKeys)
{
    MakeForm();
    // Every item of the two menus and their submenus has its own access key.
    for (const char *menuName : {"HelpMenu", "ViewMenu"}) {
        // The list works as a queue: submenus found on the way are added at the end, so nested
        // menus at any depth are checked too.
        QList<QMenu *> menus{form->menuBar()->findChild<QMenu *>(menuName)};
        ASSERT_TRUE(menus.first()) << menuName;
        while (!menus.isEmpty()) {
            QMenu *menu = menus.takeFirst();
            // Sent by hand because the menus are not opened here, and entries that are added or
            // updated on opening would otherwise be missed.
            emit menu->aboutToShow();
            // Letters need to be unique within one menu only, so every menu starts with an empty
            // set.
            QSet<QChar> keys;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                if (a->menu())
                    menus << a->menu();
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
                // The letter behind the first ampersand is put in lower case, so that "&Find" and
                // "&format" would count as a clash.
                const QChar letter = a->text().at(a->text().indexOf('&') + 1).toLower();
                EXPECT_FALSE(keys.contains(letter)) << a->text().toStdString();
                keys << letter;
            }
        }
    }

    // Alt+H, D reaches the diagnostics.
    const qsizetype shownBefore = dialogs.ModalDialogs().size();
    dialogs.AnswerModal([](QDialog &) { return int(QDialog::Accepted); });
    QTest::keyClick(form.get(), Qt::Key_H, Qt::AltModifier);
    QApplication::processEvents();
    // Keys for an open menu go to the popup and not to the main window, so the popup is looked up
    // first.
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup) << "Alt+H opened no menu";
    QTest::keyClick(popup, Qt::Key_D);
    QApplication::processEvents();
    // (Diagnostics asks for a login first when none is open.)
    EXPECT_TRUE(dialogs.ModalDialogs().mid(shownBefore).contains("ConnDiagnosticsForm"))
        << dialogs.ModalDialogs().join(", ").toStdString();
}

TEST_F(FirstImpressionTest, LoginWindowCentredWithTheOnlyLoginSelected)
{
    QTemporaryDir dir;
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin("only", "ODBC", "", QDir(dir.path()));
    {
        // The login is stored through a separate manager, in a block that ends before the main
        // window is made, so the window has to load it from the store.
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));
    }
    MakeForm();
    // Away from the usual place, so that a dialog centred on the screen does not seem centred on
    // the window by chance.
    form->move(230, 140);
    QApplication::processEvents();
    QStringList selected;
    QString user;
    QRect placed;
    dialogs.AnswerModal([&](QDialog &d) {
        // Taken before the dialog is shown, so the position must already be set by then.
        placed = d.geometry();
        d.show();
        QApplication::processEvents();
        SaveWindowShot(d, "login.png");
        auto &w = static_cast<TRivazAForm &>(d);
        for (QTreeWidgetItem *row : w.LoginListView->selectedItems())
            selected << row->text(0);
        user = w.UserName->text();
        d.hide();
        return int(QDialog::Rejected);
    });
    Action("FileLoginAction")->trigger();
    EXPECT_EQ(selected, QStringList({"only"}));
    EXPECT_EQ(user, "sqlite");
    const QPoint offset = placed.center() - form->geometry().center();
    // Halving odd and even sizes rounds differently, which can shift a centre by a pixel in each
    // direction, hence a limit of 2 for the sum of both.
    EXPECT_LE(offset.manhattanLength(), 2)
        << placed.x() << "," << placed.y() << " main " << form->x() << "," << form->y();
}

// The About box and the scratch window open centred on the main window, at the size they show.
TEST_F(FirstImpressionTest, AboutAndScratchOpenCentredOnTheWindow)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    ASSERT_NO_FATAL_FAILURE(NewTab());
    // Small enough that both windows fit on the screen when centred on it.
    form->resize(620, 470);
    form->move(90, 60);
    QApplication::processEvents();
    QRect about;
    dialogs.AnswerModal([&](QDialog &d) {
        d.show();
        QApplication::processEvents();
        about = d.frameGeometry();
        SaveWindowShot(d, "about.png");
        d.hide();
        return int(QDialog::Accepted);
    });
    Action("HelpAboutAction")->trigger();
    // Still null if the command opened no dialog, and the position checks would then judge an
    // empty rectangle.
    ASSERT_FALSE(about.isNull());
    // Centred before it is shown, so within the frame the window gets then.
    const int frame = 8;
    // The centre is worked out once and used for both windows, as the main window does not move in
    // between.
    const QPoint centre = form->frameGeometry().center();
    EXPECT_LE((about.center() - centre).manhattanLength(), frame)
        << "about at " << about.x() << "," << about.y() << " " << about.width() << "x"
        << about.height();

    Action("ViewScratchDataAction")->trigger();
    // The scratch window is not modal and stays open after the command, so it is checked directly
    // and needs no scripted answer.
    QWidget *scratch = form->ScratchForm();
    ASSERT_TRUE(scratch && scratch->isVisible());
    QApplication::processEvents();
    SaveWindowShot(*scratch, "scratch.png");
    EXPECT_LE((scratch->frameGeometry().center() - centre).manhattanLength(), frame)
        << "scratch at " << scratch->x() << "," << scratch->y() << " " << scratch->width() << "x"
        << scratch->height() << " main " << form->frameGeometry().x() << "," << form->frameGeometry().y()
        << " " << form->frameGeometry().width() << "x" << form->frameGeometry().height();
}

// A command's hint shows in the status line while its menu item is current; once there is
// no hint the line is blank, not the greeting of the start.
TEST_F(FirstImpressionTest, MenuHintsShowInTheStatusLineAndNoHintLeavesItBlank)
{
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    // value(0) gives null for an empty menu bar where at(0) would fail an assertion, and the check
    // below then reports it.
    QAction *fileMenu = form->menuBar()->actions().value(0);
    ASSERT_TRUE(fileMenu && fileMenu->menu());
    form->menuBar()->setActiveAction(fileMenu);
    QMenu *menu = fileMenu->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QTest::keyClick(menu, Qt::Key_Down);
    QAction *current = menu->activeAction();
    ASSERT_TRUE(current);
    // An item without a hint would make the comparison below meaningless.
    ASSERT_FALSE(current->statusTip().isEmpty());
    EXPECT_EQ(form->StatusText(), current->statusTip());
    // The first Escape closes the menu and the second takes the focus off the menu bar, so that no
    // item is current any more.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(form->menuBar(), Qt::Key_Escape);
    QApplication::processEvents();
    // The blank line is a single space and not an empty string.
    EXPECT_EQ(form->StatusText(), " ");
}

// Save As adds the extension of the chosen file type as the type shows it.
TEST_F(FirstImpressionTest, SaveAsAddsTheChosenTypesExtension)
{
    // The default extension as the options dialog stores it.
    GetOptionHandler()->SetOption(QStringLiteral("FilterFileExtension"), QStringLiteral("SQL"));
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    ASSERT_NO_FATAL_FAILURE(NewTab());
    // Cancelling ends the command without writing a file, but the request it made is recorded and
    // used for the dialogs below.
    dialogs.CancelFile();
    Action("FileSaveAsAction")->trigger();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    QTemporaryDir dir;
    // Every call builds a new dialog, so the type picked in one does not carry over. The number of
    // Down keys chooses the type: 0 keeps the SQL files and 1 moves on to the text files.
    const auto saveAs = [&](int typeDowns) {
        TEncodingFileDialog save(dialogs.FileDialogs().first(), form.get());
        save.setDirectory(dir.path());
        auto *types = save.findChild<QComboBox *>("fileTypeCombo");
        EXPECT_TRUE(types);
        if (!types)
            return QString();
        for (int i = 0; i < typeDowns; ++i)
            QTest::keyClick(types, Qt::Key_Down); // as the user picks another type
        save.selectFile(QStringLiteral("report"));
        // accept is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class.
        static_cast<QDialog &>(save).accept();
        return QFileInfo(save.selectedFiles().value(0)).fileName();
    };
    // The option holds "SQL" in capitals, yet the name gets the small letters of the pattern.
    EXPECT_EQ(saveAs(0), "report.sql");
    EXPECT_EQ(saveAs(1), "report.txt");
}

// The options' samples show one fixed moment: 15 March 1967, 14:11:59.123.
TEST_F(FirstImpressionTest, DateAndTimeSamplesShowTheFixedMoment)
{
    GetOptionHandler()->SetOption(QStringLiteral("DefaultDataDateFormat"),
                                  QStringLiteral("dd/mm/yyyy"));
    GetOptionHandler()->SetOption(QStringLiteral("DefaultDataTimeFormat"),
                                  QStringLiteral("hh:nn:ss.zzz"));
    MakeForm();
    ASSERT_NO_FATAL_FAILURE(SettleFirstLogin());
    QString date, time;
    // The samples are read while the dialog exists, and rejecting it leaves the options as they
    // were set above.
    dialogs.AnswerModal([&](QDialog &d) {
        auto &options = static_cast<TOptionsDlgEx &>(d);
        date = options.DateSample();
        time = options.TimeSample();
        return int(QDialog::Rejected);
    });
    Action("ToolsAppOptionsAction")->trigger();
    // In these formats mm is the month and nn the minutes, so 03 and 11 show that the two are not
    // mixed up.
    EXPECT_EQ(date, "15/03/1967");
    EXPECT_EQ(time, "14:11:59.123");
}

} // namespace
