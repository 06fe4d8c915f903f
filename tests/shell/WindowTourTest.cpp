// A tour of every window of the program, offscreen, with realistic content: the main window in
// each of its states, every window its commands open (modal ones through the dialog provider),
// the windows those open in turn, and the prompts a script run asks. Each window must show with
// a caption, at least the size its controls need and no control outside it. With
// TAVRIMOOR_SHOTS_DIR set, every window is saved there as a picture for a look by eye.
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "../support/WaitForEvents.h"
#include "connections/aliases/AliasListForm.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/DBClientForm.h"
#include "connections/loginwindow/LoginWindow.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/schemabrowser/SQLBuilder.h"
#include "foundation/dialogs/EncodingFileDialog.h"
#include "foundation/dialogs/InputForm.h"
#include "foundation/dialogs/MessageForm.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "output/export/ExportOptionsForm.h"
#include "querytab/rundialogs/DateFormatForm.h"
#include "querytab/rundialogs/HelpPopupForm.h"
#include "querytab/rundialogs/RunDialogs.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/PicViewForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/look/StyleMenu.h"
#include "shell/shortcuts/ShortcutEditForm.h"
#include "shell/shortcuts/ShortcutListForm.h"
#include "support/MainWindowTestSetup.h"
#include "support/WindowInspector.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using TestSupport::TWindowInspector;
using TestSupport::WaitForEvents;

// An upper limit of two minutes for waits on script runs and on the schema browser. Reaching it
// fails the waits that are asserted.
constexpr int kRunBoundMs = 120000;

// Looks at every window the program asks through the provider, lets a window's explorer open
// the windows it leads to, and answers as a user pressing Escape would.
class TTourDialogs : public IDialogProvider
{
public:
    // Keeps only a reference, so the inspector must outlive this object; WindowTour declares eye
    // before dialogs for that reason.
    explicit TTourDialogs(TWindowInspector &Eye) : FEye(Eye) {}

    // Builds the real message box just to inspect it, then takes the result from the scripted
    // provider, so nobody has to press a button. InputQuery and FileDialog work the same way.
    int MessageDialog(const TMessageDialogRequest &request) override
    {
        TMessageForm box(request, request.parent);
        FEye.Look(box, QStringLiteral("message"));
        Opened << QStringLiteral("message");
        // Error boxes are gathered apart from other messages so that a test can demand that none
        // appeared, whatever else was asked.
        if (request.type == mtError)
            Errors << request.text;
        return FAnswers.MessageDialog(request);
    }
    bool InputQuery(const TInputQueryRequest &request, QString &value) override
    {
        TInputForm form(request.formToCenterOn);
        form.Setup(request.caption, request.prompt, request.value);
        // The form takes its final size from the prompt text, so this must come before the
        // inspector measures it.
        form.FitToPrompt();
        FEye.Look(form, QStringLiteral("input"));
        Opened << QStringLiteral("input");
        return FAnswers.InputQuery(request, value);
    }
    TFileDialogResult FileDialog(const TFileDialogRequest &request) override
    {
        TEncodingFileDialog dialog(request, request.parent ? request.parent->window() : nullptr);
        FEye.Look(dialog, QStringLiteral("file"));
        Opened << QStringLiteral("file");
        return FAnswers.FileDialog(request);
    }
    // Every dialog run through the provider passes here in a fixed order: it is recorded,
    // inspected in its first state, handed to its explorer and finally answered. An explorer may
    // open further dialogs, which re-enter this method, so an outer window is recorded before the
    // inner ones.
    int ExecModal(QDialog &dialog) override
    {
        const QString name = QString::fromLatin1(dialog.metaObject()->className());
        Opened << name;
        // Both names are recorded because tests may look a window up by either its class or its
        // object name.
        if (!dialog.objectName().isEmpty())
            Opened << dialog.objectName();
        FEye.LookAtPages(dialog, dialog.objectName().isEmpty() ? name : dialog.objectName());
        // The class name is tried first, then the object name; with neither registered the
        // function is empty and is skipped. It is a copy, so changes to the table during the call
        // don't touch the running one.
        if (const auto explore = Explorers.value(name, Explorers.value(dialog.objectName())))
            explore(dialog);
        return FAnswers.ExecModal(dialog);
    }

    TScriptedDialogProvider &Answers() { return FAnswers; }
    // What a window leads to, by class or object name: it opens those windows while the tour
    // looks.
    QHash<QString, std::function<void(QDialog &)>> Explorers;
    // Names in the order of opening, with repeats. Open() compares its length before and after a
    // command, and ScriptPromptsShow clears it between scripts.
    QStringList Opened;
    QStringList Errors; // texts of error boxes

private:
    TWindowInspector &FEye;
    TScriptedDialogProvider FAnswers;
};

// A small picture as PNG bytes written as an SQL hex literal.
QString PictureLiteral()
{
    QImage picture(120, 80, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background is filled before drawing.
    picture.fill(QColor(70, 130, 180));
    QPainter painter(&picture);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QRect(30, 10, 60, 60));
    // Painting must be finished before the image is saved below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Gives text of the form X'8950...'. The tour puts it into an INSERT and also cuts the hex
    // digits out again for the picture viewer.
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

// Brings up the real main window with two stored logins and sends its dialogs to TTourDialogs.
// Helpers assert inside themselves, and a fatal failure there leaves only the helper, so callers
// wrap them in ASSERT_NO_FATAL_FAILURE where going on would make no sense.
class WindowTour : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        // Two logins over the same folder, one writable and one read-only, told apart by
        // background colour. MainWindowInEachState fills the table through the first and queries
        // it through the second.
        for (const bool readOnly : {false, true}) {
            TestSupport::TTestLogin login = TestSupport::MakeTestLogin(
                readOnly ? "tour_readonly" : "tour", "ODBC", "", QDir(dir.path()));
            login.Item->ReadOnly = readOnly;
            login.Item->SetBGColor(readOnly ? QStringLiteral("Light Red")
                                            : QStringLiteral("Light Blue"));
            TLoginListManager store;
            store.Load();
            // The store takes the raw pointer from release(), so login.Item is empty afterwards;
            // the read-only flag and the colour have to be set before this.
            ASSERT_TRUE(store.Add(login.Item.release()));
        }
        cm.LogoutDelayMs = 0;
        form = std::make_unique<TMainForm>(cm);
        // This and the next hooks keep the tour inside the test process: it isn't ended, and
        // neither a file manager nor a browser starts. KeyState reports no modifier keys, so a key
        // held on the keyboard can't change what a command does.
        form->TerminateApplication = [] {};
        form->KeyState = [] { return Qt::KeyboardModifiers(); };
        form->ExploreFolder = [this](const QString &folder) { explored << folder; };
        form->OpenWebAddress = [](const QUrl &) { return true; };
        // Sends the shortcut list through ExecDialog, and so to the provider, where it is
        // inspected and explored like the other modal windows.
        form->ExecShortcutList = [](TShortcutListForm &list) { return ExecDialog(list); };
        form->resize(1100, 720);
        form->show();
        // Called directly after show(), so the start-up work is done before a test body begins.
        form->WMPostStartup();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form is missing if SetUp stopped early. Otherwise the editors are marked unmodified,
        // so no unsaved text is left when the window goes.
        if (form) {
            for (int i = 0; i < form->TabCount(); ++i)
                form->TabAt(i)->Editor().SetModified(false);
            if (form->TabCount() && form->TabAt(0)->isBusy())
                form->ScriptStopClick();
            // A script still running uses its tab, so the window may go only after the tabs have
            // come to rest.
            WaitForEvents([&] { return !form->IsAnyTabBusy(); }, kRunBoundMs);
        }
        // Destroyed here by hand, before EndMainWindowTest and before the connection manager it
        // refers to.
        form.reset();
        EndMainWindowTest();
    }

    QAction *Action(const char *name) const
    {
        QAction *action = form->ActionList->Action(QLatin1String(name));
        EXPECT_TRUE(action) << name;
        return action;
    }
    // Returns the current tab and makes one if none is open, so tests can call it right after
    // closing all tabs.
    TTabForm &Tab()
    {
        if (form->TabCount() == 0)
            form->CreateTab(QString());
        return *form->GetCurrentTabForm(false);
    }
    void Login(const char *key)
    {
        form->DoLogin(QLatin1String(key), QString());
        // On failure the message texts shown so far are printed, which is where the reason for a
        // refused login would stand.
        ASSERT_TRUE(cm.Connected()) << dialogs.Answers().MessageTexts().join("\n").toStdString();
    }
    // Replaces the whole text of the current tab, runs it and returns once the tab is idle. Edit
    // chooses the run that puts the result grid into edit mode. Prompts raised meanwhile are
    // answered by the provider, so the wait isn't held up by them.
    void Run(const QString &text, bool Edit = false)
    {
        // The tab is fixed before the run starts, so the wait below watches this one even if
        // another becomes current.
        TTabForm &tab = Tab();
        tab.Editor().SetText(text);
        if (Edit)
            form->ScriptRunEditClick();
        else
            form->ScriptRunClick();
        QApplication::processEvents();
        ASSERT_TRUE(WaitForEvents([&] { return !tab.isBusy(); }, kRunBoundMs));
    }
    // A table with numbers, dates, text and a picture, selected into the current tab.
    void LoginWithResults()
    {
        Login("tour");
        // The values are picked for variety: a note with a line break inside, an ampersand in a
        // name, NULLs, and a real picture in row 1 only. Tests address the columns by number from
        // 1: 3 is amount, 4 ordered, 5 note and 6 picture.
        Run(QStringLiteral(
                "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40), amount "
                "NUMERIC(10,2), ordered DATE, note VARCHAR(400), picture BLOB);\r\n"
                "INSERT INTO orders VALUES (1, 'Harbour Supplies', 1520.75, '2026-03-14', "
                "'Deliver to the north gate.\r\nCall before noon.', %1);\r\n"
                "INSERT INTO orders VALUES (2, 'Moorland Bakery', 86.20, '2026-04-02', "
                "'Weekly order', NULL);\r\n"
                "INSERT INTO orders VALUES (3, 'Tide & Co.', 12999.00, '2026-05-30', NULL, "
                "NULL);\r\n")
                .arg(PictureLiteral()));
        // Run as a second script so that the grid holds just this result, whose three rows are
        // checked next.
        Run(QStringLiteral("SELECT * FROM orders ORDER BY id;"));
        ASSERT_EQ(Tab().ResultsGrid().DataRowCount(), 3);
    }
    // New visible windows since Before, looked at and closed.
    void LookAtNewWindows(const QSet<QWidget *> &Before, const QString &Name)
    {
        // Lets windows that a command has only scheduled come up before they are looked for.
        QApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Passes over windows that were there before, hidden ones, the main window and menus,
            // since none of these is what the command opened.
            if (Before.contains(w) || !w->isVisible() || w == form.get() ||
                qobject_cast<QMenu *>(w))
                continue;
            opened << Name;
            eye.LookAtPages(*w, Name + "-" + QString::fromLatin1(w->metaObject()->className()));
            // Closed at once, so that it neither covers the next command's window nor counts as
            // one.
            w->close();
        }
    }
    static QSet<QWidget *> VisibleWindows()
    {
        QSet<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w;
        return shown;
    }
    // Triggers the command and expects it to open at least one window.
    void Open(const char *action)
    {
        SCOPED_TRACE(action);
        // Both kinds of window are noted before the command. A modal one has come and gone through
        // the provider by the time trigger() returns and shows as a longer dialogs.Opened; a
        // modeless one is still on screen and is found by comparing with this set.
        const QSet<QWidget *> before = VisibleWindows();
        const qsizetype asked = dialogs.Opened.size();
        opened.clear();
        QApplication::processEvents();
        // Brings the enabled states up to date with the current tab and cell. QAction ignores
        // trigger() while disabled, so a stale state would look like a command that opens nothing.
        form->UpdateMainActions();
        EXPECT_TRUE(Action(action)->isEnabled()) << Action(action)->toolTip().toStdString();
        Action(action)->trigger();
        LookAtNewWindows(before, QLatin1String(action));
        EXPECT_TRUE(dialogs.Opened.size() > asked || !opened.isEmpty()) << "no window opened";
    }

    QTemporaryDir dir;
    // The order of these members matters, since they are destroyed from the last to the first: the
    // form goes before the connection manager, the scope before dialogs, and dialogs before the
    // eye it refers to.
    TWindowInspector eye;
    TTourDialogs dialogs{eye};
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    // Folders passed to the ExploreFolder hook.
    QStringList explored;
    // Names of commands whose modeless windows were found; Open() empties it before each command.
    QStringList opened;
};

TEST_F(WindowTour, MainWindowInEachState)
{
    eye.Look(*form, QStringLiteral("main-no-login"));

    ASSERT_NO_FATAL_FAILURE(LoginWithResults());
    eye.Look(*form, QStringLiteral("main-results"));
    // Medium comes last, so the pictures that follow are taken with medium icons.
    for (const char *size :
         {"ViewSmallIconsAction", "ViewLargeIconsAction", "ViewMediumIconsAction"}) {
        Action(size)->trigger();
        eye.Look(*form, QString::fromLatin1(size));
    }
    // Under each theme the open tab's editor and grid captions take the theme's colours.
    for (const QString &style : TKVStyleSimpleMenu::StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        bool changed = false;
        form->StyleClicked(style, changed);
        // Read only after the style has been applied, because the application palette changes with
        // it.
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(Tab().Editor().EditorColor(), palette.color(QPalette::Base));
        EXPECT_EQ(Tab().Editor().FontColor(), palette.color(QPalette::Text));
        EXPECT_EQ(Tab().ResultsGrid().FixedColor(), palette.color(QPalette::Button));
        eye.Look(*form, "main-style-" + style);
    }
    // Back to the first style, so that the remaining states are pictured under one and the same
    // look.
    bool changed = false;
    form->StyleClicked(TKVStyleSimpleMenu::StyleNames().first(), changed);

    // The schema browser with the table chosen and its columns listed.
    form->SQLBuilderButtonClick();
    TSQLBuilder *browser = form->SchemaBrowser();
    ASSERT_TRUE(browser);
    // The object list fills while events are processed and may have no model at first, so both the
    // model and its rows are waited for before one is chosen.
    ASSERT_TRUE(WaitForEvents(
        [&] {
            return browser->ObjectList()->model() && browser->ObjectList()->model()->rowCount() > 0;
        },
        kRunBoundMs));
    browser->SelectObject(0);
    // Only an expectation, so the picture is still taken and can show what was missing.
    EXPECT_TRUE(
        WaitForEvents([&] { return browser->DetailList()->topLevelItemCount() > 0; }, kRunBoundMs))
        << "the chosen table's columns are not listed";
    eye.Look(*form, QStringLiteral("main-schema-browser"));
    form->SQLBuilderButtonClick();

    Action("GridTransposeAction")->trigger();
    eye.Look(*form, QStringLiteral("main-transposed"));
    // Transposing twice restores the normal layout before the edit run.
    Action("GridTransposeAction")->trigger();

    ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral("SELECT * FROM orders ORDER BY id;"), true));
    ASSERT_TRUE(Tab().isGridInEditMode());
    eye.Look(*form, QStringLiteral("main-edit-mode"));
    // Edit mode is left here so that the next script starts from a plain result.
    Tab().DoneEditingSpTBXItem->trigger();
    QApplication::processEvents();

    Tab().Editor().SetText(DbTest::LongStatement(DbTest::Kind::OdbcSqlite) + ";");
    // Started directly instead of through Run(), which would wait for the end, while the picture
    // is wanted in mid-run. The statement must last long enough for the busy state to be seen.
    form->ScriptRunClick();
    ASSERT_TRUE(WaitForEvents([&] { return Tab().isBusy(); }, kRunBoundMs));
    eye.Look(*form, QStringLiteral("main-running"));
    form->ScriptStopClick();
    // The stop takes effect only as events are processed, and the tab may be closed only when it
    // is idle.
    ASSERT_TRUE(WaitForEvents([&] { return !Tab().isBusy(); }, kRunBoundMs));

    // With the text marked as saved, the tab has nothing left to keep and TabCount can reach 0.
    Tab().Editor().SetModified(false);
    form->CloseAllTabs();
    ASSERT_EQ(form->TabCount(), 0);
    eye.Look(*form, QStringLiteral("main-no-tab"));

    // The first login is given up before the second is made. No tab is open now, so the Run below
    // creates one through Tab().
    form->Disconnect1Click();
    ASSERT_NO_FATAL_FAILURE(Login("tour_readonly"));
    Run(QStringLiteral("SELECT * FROM orders ORDER BY id;"));
    eye.Look(*form, QStringLiteral("main-read-only"));
}

TEST_F(WindowTour, EveryCommandOpensItsWindows)
{
    ASSERT_NO_FATAL_FAILURE(LoginWithResults());
    // The windows other windows lead to.
    dialogs.Explorers.insert(QStringLiteral("TRivazAForm"), [](QDialog &d) {
        // The cast relies on the key this explorer was stored under, the dialog's class. Clicking
        // New, Edit and Options here opens nested dialogs that come back through ExecModal and are
        // answered there.
        auto &login = static_cast<TRivazAForm &>(d);
        EXPECT_GT(login.ProtocolComboBox->count(), 0) << "no protocols to choose from";
        login.NewButtonClick();
        // Edit works on the selected login, so a row is chosen first.
        login.SelectRow(0);
        login.EditButtonClick();
        login.OptionsButtonClick();
        login.ShowFindPanel();
        // These explorers capture nothing, so each uses an inspector of its own for states that
        // ExecModal hasn't seen.
        TestSupport::TWindowInspector().Look(login, QStringLiteral("login-find"));
    });
    dialogs.Explorers.insert(QStringLiteral("ShortcutListForm"), [](QDialog &d) {
        auto &list = static_cast<TShortcutListForm &>(d);
        // Must be set before the click below, so that the shortcut editor also goes to the
        // provider and gets recorded.
        list.ExecEditor = [](TShortcutEditForm &editor) { return ExecDialog(editor); };
        auto *commands = list.findChild<QTreeWidget *>();
        ASSERT_TRUE(commands && commands->topLevelItemCount() > 0);
        commands->setCurrentItem(commands->topLevelItem(0));
        list.EditShortcutButtonClick();
    });
    dialogs.Explorers.insert(QStringLiteral("TExportOptionsForm"), [](QDialog &d) {
        auto &options = static_cast<TExportOptionsForm &>(d);
        // ExecModal has already looked at the form as it opened; the second look is for the state
        // after this choice.
        options.SpecificRangeRadioButton->click();
        TestSupport::TWindowInspector().Look(options, QStringLiteral("export-specific-range"));
    });
    dialogs.Explorers.insert(QStringLiteral("DateFormatForm"), [](QDialog &d) {
        auto &format = static_cast<TDateFormatForm &>(d);
        // The help popup doesn't come through the provider, so it is fetched and inspected by
        // hand.
        format.HelpButtonClick(true);
        ASSERT_TRUE(format.HelpPopup());
        TestSupport::TWindowInspector().Look(*format.HelpPopup(), QStringLiteral("date-help"));
    });
    dialogs.Explorers.insert(QStringLiteral("TAliasListForm"),
                             [](QDialog &d) { static_cast<TAliasListForm &>(d).AddButtonClick(); });

    // Each entry must be enabled and open at least one window with the results tab current; Open()
    // fails the test otherwise. Those that act on results or on a cell depend on the grid filled
    // by LoginWithResults.
    const char *commands[] = {"FileLoginAction",
                              "ToolsAppOptionsAction",
                              "EditSQLFormatOptionsAction",
                              "ToolsEditShortcutsAction",
                              "HelpAboutAction",
                              "HelpDiagnosticsAction",
                              "ViewTabNamesAction",
                              "ViewRenameTabAction",
                              "ScriptAliasListAction",
                              "EditLangAction",
                              "EditFindAction",
                              "EditReplaceAction",
                              "EditMultilineReplaceAction",
                              "ResultsFindAction",
                              "ResultsGotoRecordAction",
                              "GridShowCellDetailsAction",
                              "ResultsAdvancedExportAction",
                              "FilePageSettingsAction",
                              "FilePrintPreviewAction",
                              "PrintPreviewResultsAction",
                              "ViewScratchDataAction",
                              "HelpResetToolbarsAction"};
    // Several tabs, so that the tab order window has something to order.
    for (const char *name : {"customers.sql", "monthly report.sql"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SELECT * FROM orders;\r\n");
        // Closing writes the text out to disk before the new tab reads the file.
        file.close();
        form->CreateTab(file.fileName());
    }
    // Back to the tab that holds the results, because the file tabs have none.
    form->SetCurrentTabIndex(0);
    for (const char *command : commands)
        Open(command);

    // Column formats: a number, then a date.
    TDataGrid &grid = Tab().ResultsGrid();
    for (const int column : {3, 4}) {
        // The grid gets the focus and a current cell first, since the windows of the command
        // before may have taken the focus and the command works on the current column.
        grid.setFocus();
        grid.MoveCurrentCell(column, 1, true, true);
        Open("GridFormatColumnAction");
    }
    // Cell detail of a picture and of a long text.
    for (const int column : {6, 5}) {
        // The picture is only in row 1, which is why that row is used; column 5 there holds the
        // note with two lines.
        grid.setFocus();
        grid.MoveCurrentCell(column, 1, true, true);
        Open("GridShowCellDetailsAction");
    }
    // The picture viewer with a picture from the table.
    {
        QWidget *viewer = TCellViewerWindows::PicViewer(form.get(), true);
        ASSERT_TRUE(viewer);
        // Cuts the literal back to bare digits: mid(2) drops X and the opening quote, chopped(1)
        // the closing one.
        const QString hex = PictureLiteral().mid(2).chopped(1);
        static_cast<TPicViewForm *>(viewer)->Setup(QByteArray::fromHex(hex.toLatin1()));
        viewer->show();
        eye.Look(*viewer, QStringLiteral("picture-viewer"));
        viewer->close();
    }
    // The text editor of a field of a record in edit.
    ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral("SELECT * FROM orders ORDER BY id;"), true));
    ASSERT_TRUE(Tab().isGridInEditMode());
    // The note of the first record, a text field, in the grid that is now editable.
    Tab().ResultsGrid().MoveCurrentCell(5, 1, true, true);
    Open("FocusEditorAction");
    Tab().DoneEditingSpTBXItem->trigger();
    QApplication::processEvents();

    // Placed after all the commands above, so one error box from any of them fails the test with
    // its text.
    EXPECT_EQ(dialogs.Errors, QStringList());
    // The favourites are organised in the desktop's file manager, not in a window of ours.
    GetOptionHandler()->SetOption(QStringLiteral("FavoritesRoot"), dir.path());
    // Doesn't go through Open(), since no window is expected; the hook must have received exactly
    // one folder.
    Action("FavOrganizeAction")->trigger();
    EXPECT_EQ(explored.size(), 1);
    form->CustomizeTbxItemClick();
    EXPECT_TRUE(dialogs.Opened.contains(QStringLiteral("TToolbarCustomizer")));
    // These open only from inside other dialogs, so finding them proves that the explorers above
    // ran and reached them.
    for (const char *window :
         {"TRivazAEditForm", "TRivazAOptionsForm", "ShortcutEditForm", "TAliasEditorForm"})
        EXPECT_TRUE(dialogs.Opened.contains(QLatin1String(window))) << window;
}

// A few windows under the dark theme, whose colours they must take as well.
TEST_F(WindowTour, WindowsUnderTheDarkTheme)
{
    ASSERT_NO_FATAL_FAILURE(LoginWithResults());
    bool changed = false;
    form->StyleClicked(QStringLiteral("Charcoal Dark Slate"), changed);
    // If the style were unknown or already in use, the pictures below would prove nothing about
    // the dark theme.
    ASSERT_TRUE(changed);
    TDataGrid &grid = Tab().ResultsGrid();
    grid.setFocus();
    // Puts the current cell on the note before the cell detail command runs.
    grid.MoveCurrentCell(5, 1, true, true);
    for (const char *command :
         {"ToolsAppOptionsAction", "GridShowCellDetailsAction", "ViewScratchDataAction",
          "EditFindAction", "ResultsGotoRecordAction"})
        Open(command);
    // The text editor of a field of a record in edit.
    ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral("SELECT * FROM orders ORDER BY id;"), true));
    ASSERT_TRUE(Tab().isGridInEditMode());
    Tab().ResultsGrid().MoveCurrentCell(5, 1, true, true);
    Open("FocusEditorAction");
    Tab().DoneEditingSpTBXItem->trigger();
    QApplication::processEvents();
    // The style belongs to the whole application, not to this window, so it is set back for tests
    // that run later in the same process.
    form->StyleClicked(TKVStyleSimpleMenu::StyleNames().first(), changed);
}

// Windows that other windows, the connection manager or script commands open.
TEST_F(WindowTour, WindowsBehindOtherWindows)
{
    ASSERT_NO_FATAL_FAILURE(LoginWithResults());
    dialogs.Explorers.insert(QStringLiteral("TRivazAForm"), [](QDialog &d) {
        auto &login = static_cast<TRivazAForm &>(d);
        login.SelectRow(0); // the ODBC login: the data source chooser
        login.DatabaseButtonClick();
        // The protocol decides which window the database button opens, so the same click is made
        // once for ODBC and once for PostgreSQL.
        login.ProtocolComboBox->setCurrentText(QStringLiteral("PostgreSQL"));
        login.Database->setText(QStringLiteral("//db.example:5432/shop"));
        login.DatabaseButtonClick(); // host, port and database
    });
    dialogs.Explorers.insert(QStringLiteral("TOptionsDlgEx"), [](QDialog &d) {
        // The button is found by its caption at any depth of the dialog. If the caption changes,
        // nothing is clicked and the check for TWordListEditorForm below fails.
        for (QPushButton *button : d.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Edit Keywords"))
                button->click();
    });
    // Triggered without Open(), because here the inner windows count, and they are checked by name
    // at the end.
    Action("FileLoginAction")->trigger();
    Action("ToolsAppOptionsAction")->trigger();

    QString library;
    // Called directly, so the prompt shows whether or not an Oracle client is installed on the
    // machine.
    PromptClientLibrary(form.get(),
                        QStringLiteral("The client library for Oracle could not be loaded."),
                        QStringLiteral("Oracle"), QStringLiteral("libclntsh.so"), library);

    // Defines two variables first, so that the editor opened next has rows to show.
    Run(QStringLiteral("DEFINE region = 'North';\r\nDEFINE quarter = 'Q3';"));
    ShowDefineEditor(Tab().VarManager, form.get());

    for (const char *window : {"TOdbcConnectDialog", "TRivazADBEditForm", "TWordListEditorForm",
                               "TRivazADBClientForm", "TVarListForm"})
        EXPECT_TRUE(dialogs.Opened.contains(QLatin1String(window)))
            << window << " not in " << dialogs.Opened.join(", ").toStdString();
}

TEST_F(WindowTour, ScriptPromptsShow)
{
    ASSERT_NO_FATAL_FAILURE(LoginWithResults());
    // Pairs a script with the name that its prompt leaves in dialogs.Opened: "input" is what
    // InputQuery records, the others are class or object names recorded by ExecModal. The hidden
    // ACCEPT therefore takes a different path from the plain one.
    struct Prompt
    {
        const char *script;
        const char *window;
    };
    const Prompt prompts[] = {
        {"ACCEPT customer PROMPT 'Customer number: ';", "input"},
        {"ACCEPT secret PROMPT 'Password for the archive: ' HIDE;", "PasswordInputQuery"},
        {"SELECT * FROM orders WHERE customer = '&customer_name';", "TVarListForm"},
        {"SELECT * FROM orders WHERE id = :order_id;", "TBindEditorExForm"},
        {"SELECT * FROM orders WHERE customer = :customer AND ordered > :since;",
         "TBindEditorExForm"},
        {"SELECT * FROM no_such_table;\r\nSELECT 1;", "TSQLErrorDlg"},
    };
    // The action is a toggle, so it is triggered only when off; triggering it blindly could switch
    // the bind prompts off.
    if (!Action("ScriptBindPromptingToggleAction")->isChecked())
        Action("ScriptBindPromptingToggleAction")->trigger();
    for (const Prompt &p : prompts) {
        SCOPED_TRACE(p.script);
        // Two scripts in a row expect TBindEditorExForm, so without this the first one's window
        // would satisfy the second.
        dialogs.Opened.clear();
        Run(QString::fromLatin1(p.script));
        // Only the presence of the window is checked; a script may raise other dialogs as well,
        // and these are listed when the check fails.
        EXPECT_TRUE(dialogs.Opened.contains(QLatin1String(p.window)))
            << dialogs.Opened.join(", ").toStdString();
    }
}

} // namespace
