/*
 * Drives a query tab hosted in a test window through its methods, its hooks and synthetic key
 * presses, and checks what a user would see: pane captions, log lines, icons, saved bytes, editor
 * text and painted pixels. The fixture replaces the run hook with a recorder, so a run key leaves
 * an entry instead of executing SQL. Dialog answers are queued before the call that asks for them,
 * and option changes go through a keeper that puts them back after the test. Much of the display
 * follows on a later turn of the event loop, so many tests process events before they look at a
 * widget.
 */
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"
#include "../support/WindowShot.h"
#include "querytab/tabform/ElidedLabel.h"

#include "../support/FullDisk.h"
#include "../support/KeptByteBoundaries.h"
#include "../support/ServerClient.h"
#include "support/FakeTabInfo.h"
#include "support/HostedTab.h"
#include "support/SavedOptions.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/formatter/KSQLFormatter.h"
#include "editoraids/formatter/SQLFormatterOptionHand.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "foundation/strings/Ticks.h"
#include "platform/Exception.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>

namespace {

// One request to run, as the tab passed it to its hook; tests compare the type and the options
// separately.
struct RunCall
{
    TScriptRunType type;
    TScriptOptions options;
};

// The inherited members are the tab, its host window, the fake tab information and the scripted
// dialogs. This class adds the record of runs and the changed options, so a test starts with an
// empty record.
class TabFormTest : public THostedTabTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the lines below already use the tab.
        HostTab();
        // The hook writes into this fixture, so the tab must not call it after the fixture is
        // gone.
        tab->OnRunQuery = [this](TScriptRunType type, TScriptOptions options) {
            runs.push_back({type, options});
        };
        tab->TabInitialize();
    }
    void TearDown() override
    {
        // The base is torn down while the test's option values still hold; they are put back only
        // afterwards.
        THostedTabTest::TearDown();
        savedOptions.Restore();
    }
    // Tests change options through here rather than on the option handler, because the handler is
    // shared and a value left behind would reach the next test.
    void SetOption(const QString &name, const QString &value) { savedOptions.Set(name, value); }
    // Gives the caption as it was set, even where the pane shows it cut short: the long-message
    // test reads the whole text here while the pane is elided.
    QString Pane(QWidget *pane) const { return TTabStatusBar::PaneCaption(pane); }
    QString Message() const { return Pane(tab->StatusBar->ScriptMessagePanel); }
    QStringList Log() const { return tab->LogLines().Lines(); }

    std::vector<RunCall> runs;
    // Must outlive the base's teardown, since it is restored as the last step of TearDown.
    TSavedOptions savedOptions;
};

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// with non-empty content still fail for a missing file; where absence itself matters, a test asks
// QFile::exists.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(TabFormTest, LogPageKeepsLimitPlusOneLines)
{
    for (int i = 0; i < 1005; ++i)
        tab->AddLogLine(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(Log().size(), 1001);
    EXPECT_EQ(Log().first(), "line 4");
    EXPECT_EQ(Log().last(), "line 1004");
    // The page shows exactly what the log keeps, from the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->LogMemo->document()->blockCount(), 1001);
    EXPECT_EQ(tab->LogMemo->document()->firstBlock().text(), "line 4");
    EXPECT_EQ(tab->LogMemo->document()->lastBlock().text(), "line 1004");
    // Clearing and adding happen within one turn of the event loop, so the page has to end with
    // the new line alone and none of the old ones.
    tab->ClearLog();
    tab->AddLogLine("again");
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->LogMemo->toPlainText(), "again");
    // A page that already shows lines loses its oldest ones as new ones come.
    for (int i = 0; i < 1001; ++i)
        tab->AddLogLine(QStringLiteral("more %1").arg(i));
    // "again" and the 1001 new lines make 1002, so "again" is dropped and "more 0" is first.
    // Showing them now fills the page to its limit, and the next line has to push "more 0" out of
    // text already displayed.
    QCoreApplication::processEvents();
    tab->AddLogLine("last");
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->LogMemo->document()->blockCount(), 1001);
    EXPECT_EQ(tab->LogMemo->document()->firstBlock().text(), "more 1");
    EXPECT_EQ(tab->LogMemo->document()->lastBlock().text(), "last");
}

TEST_F(TabFormTest, MessagePaneAndGridStatusMessages)
{
    // The second argument sends the message to the log as well as to the pane.
    tab->SetStatusBarMessageText("Ran 1 of 2.", true);
    EXPECT_EQ(Message(), "Ran 1 of 2.");
    // While this flag is set, the pane's text gets a suffix; the flag is read at the time of the
    // message, so the earlier one had none.
    tab->State.ScriptIgnoreErrorsTempFlag = true;
    tab->SetStatusBarMessageText("Ran 2 of 2.", true);
    EXPECT_EQ(Message(), "Ran 2 of 2. Ignoring Errors.");
    // The log gets the text without the suffix.
    EXPECT_EQ(Log(), QStringList({"Ran 1 of 2.", "Ran 2 of 2."}));
    // Cleared so that the messages below are compared without the suffix.
    tab->State.ScriptIgnoreErrorsTempFlag = false;

    // The grid manager's messages: an edit-mode message is shown without its prefix (the
    // blank stays) and kept out of the log; others are shown and logged.
    ASSERT_TRUE(tab->GridManager.OnStatusMessage);
    tab->GridManager.OnStatusMessage(&tab->GridManager, "EditMode: Record updated.");
    EXPECT_EQ(Message(), " Record updated.");
    EXPECT_EQ(Log().size(), 2);
    tab->GridManager.OnStatusMessage(&tab->GridManager, "Sorted on 2 columns.");
    EXPECT_EQ(Message(), "Sorted on 2 columns.");
    EXPECT_EQ(Log().last(), "Sorted on 2 columns.");
    // The grid's own messages reach the tab through the grid manager.
    ASSERT_TRUE(tab->ResultsGrid().OnStatusMessage);
    tab->ResultsGrid().OnStatusMessage(&tab->ResultsGrid(), "EditMode: Row inserted.");
    EXPECT_EQ(Message(), " Row inserted.");
}

TEST_F(TabFormTest, AffectedAndTimePanes)
{
    QLabel *affected = tab->StatusBar->ScriptRecordsAffectedPanel;
    // The second argument marks the count as limited, which turns the text red.
    tab->SetStatusbarAffectedText("500 rows (limited)", true);
    EXPECT_EQ(affected->text(), "500 rows (limited)");
    EXPECT_EQ(affected->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The pane is made as wide as its text plus 15 pixels, so the width has to be set again
    // whenever the text changes.
    EXPECT_EQ(affected->width(), affected->fontMetrics().horizontalAdvance(affected->text()) + 15);
    tab->SetStatusbarAffectedText("3 rows", false);
    // The red must not stick: a later count that is not limited takes the normal colour again.
    EXPECT_NE(affected->palette().color(QPalette::WindowText), QColor(Qt::red));

    // The leading blanks belong to the caption and are kept; the second argument becomes the
    // tooltip.
    tab->SetStatusbarTimeText("  0.25 s", "Statement time");
    EXPECT_EQ(Pane(tab->StatusBar->ScriptTimePanel), "  0.25 s");
    EXPECT_EQ(tab->StatusBar->ScriptTimePanel->toolTip(), "Statement time");
}

TEST_F(TabFormTest, CaretAndScriptStatusPanes)
{
    tab->ScriptText->SetText("select 1\r\nfrom dual");
    // Coordinates are column first, then line, while the pane prints the line first: {3, 2} shows
    // as "2 : 3".
    tab->ScriptText->SetCaretXY({3, 2});
    tab->UpdateCaretPosPanel();
    EXPECT_EQ(Pane(tab->StatusBar->CaretPosPanel), "2 : 3");
    EXPECT_EQ(tab->StatusBar->CaretPosPanel->toolTip(), "Line: 2, Col: 3");
    // The arguments are the caret, then the start and the end of the selection. Columns 1 to 7
    // enclose six characters, which appear as the third number of the pane.
    tab->ScriptText->SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    tab->UpdateCaretPosPanel();
    EXPECT_EQ(Pane(tab->StatusBar->CaretPosPanel), "1 : 7 : 6");
    EXPECT_EQ(tab->StatusBar->CaretPosPanel->toolTip(), "Line: 1, Col: 7 Selected Length: 6");

    // This text has LF breaks, unlike the one above, and the tooltip names the break it finds.
    tab->ScriptText->LoadText("select 1\nfrom dual\n");
    tab->FileInfo.Encoding = TEncoding::Unicode();
    tab->FileInfo.IsReadonly = true;
    tab->UpdateScriptStatusPanel();
    EXPECT_EQ(Pane(tab->StatusBar->ScriptStatusPanel), "UTF-16LE ReadOnly");
    EXPECT_EQ(tab->StatusBar->ScriptStatusPanel->toolTip(), "UTF-16LE \r\nLF ");
    EXPECT_GE(tab->StatusBar->ScriptStatusPanel->width(), 50);
    // The file is still marked read-only here, so this shows that "Modified" takes the place of
    // "ReadOnly" in the caption.
    tab->ScriptText->SetModified(true);
    tab->UpdateScriptStatusPanel();
    EXPECT_EQ(Pane(tab->StatusBar->ScriptStatusPanel), "UTF-16LE Modified");
}

TEST_F(TabFormTest, RunningTimePane)
{
    QToolButton *running = tab->StatusBar->RunningStatus;
    EXPECT_TRUE(running->isHidden());
    tab->UpdateTimer(); // hidden: nothing changes
    EXPECT_EQ(running->text(), "00:00:00");
    tab->ShowRunningStatus(true);
    // 3,725,000 ms are 3725 seconds: 3600 for one hour, 120 for two minutes and 5 left over, hence
    // "01:02:05". The few milliseconds until the update do not change the seconds.
    tab->State.ScriptStartTickCount = GetTickCount() - 3'725'000u;
    tab->UpdateTimer();
    EXPECT_EQ(running->text(), "01:02:05");
    EXPECT_EQ(running->toolTip(), "Hours : Minutes : Seconds");
    tab->ShowRunningStatus(false);
    EXPECT_TRUE(running->isHidden());
    // A click cancels nothing; it only points the user to the Stop button in a dialog.
    tab->RunningStatusClick();
    EXPECT_EQ(
        dialogs.MessageTexts(),
        QStringList("Please click the Stop button on the toolbar to cancel a running query."));
}

TEST_F(TabFormTest, TabIconsFollowStateAndTheme)
{
    tab->UpdateTabIcon();
    // An empty, unmodified tab has no image, which is index -1.
    EXPECT_EQ(info.tabImage, -1);
    tab->ScriptText->SetText("select 1");
    // UpdateTabIcon is not called here. The edit itself has to bring the new image by the end of
    // this turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(info.tabImage, 2); // the modified state changed: the icon followed
    EXPECT_GT(info.editorModifiedNotes, 0);
    // The text is still modified, so image 8 shows that the busy state goes before the modified
    // one; the theme kind then chooses between 8 and 9.
    tab->State.BusyFlag = true;
    tab->UpdateTabIcon();
    EXPECT_EQ(info.tabImage, 8);
    info.themeKind = 2;
    tab->UpdateTabIcon();
    EXPECT_EQ(info.tabImage, 9);
    tab->State.BusyFlag = false;
    // Read-only also goes before modified, with image 5 for theme kind 2 and 4 for kind 1.
    tab->ScriptText->SetReadOnly(true);
    tab->UpdateTabIcon();
    EXPECT_EQ(info.tabImage, 5);
    info.themeKind = 1;
    tab->UpdateTabIcon();
    EXPECT_EQ(info.tabImage, 4);
    // With the option off, the state no longer matters. The index function itself gives -1, not
    // just the code that sets the image.
    SetOption("ShowTabIcons", "0");
    tab->UpdateTabIcon();
    EXPECT_EQ(info.tabImage, -1);
    EXPECT_EQ(tab->TabImageIndex(), -1);

    // A tab outside a tab sheet has no image to set.
    FakeTabInfo loose;
    TTabForm alone(loose);
    alone.UpdateTabIcon();
    EXPECT_EQ(loose.tabImageCalls, 0);
    EXPECT_EQ(alone.GetTabCaption(), "");
    EXPECT_EQ(tab->GetTabCaption(), "Query1");
}

TEST_F(TabFormTest, RunKeysReachRunQueryWithoutLineBreaks)
{
    SqlEditor *e = tab->ScriptText;
    e->SetText("select 1;\r\nselect 2;");
    e->SetCaretXY({4, 1});
    // Taken before any key press, so that the comparison near the end shows that none of the run
    // keys changed the text.
    const QString text = e->Text();

    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].type, rtSingleStatement);
    EXPECT_EQ(runs[0].options, TScriptOptions());

    // Adding Shift runs the same single statement; the difference is the option that leaves the
    // caret where it is.
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].type, rtSingleStatement);
    EXPECT_EQ(runs[1].options, TScriptOptions(soNoCaretMove));

    // Shift+Enter runs the script only when the hotkey is not disabled (the default is).
    SetOption("DisableShiftEnterHotkey", "1");
    QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(runs.size(), 2u);
    SetOption("DisableShiftEnterHotkey", "0");
    // The keypad's Enter is a different Qt key from Return and carries the keypad modifier, so the
    // handler has to accept both forms.
    QTest::keyClick(e, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].type, rtScript);

    // A busy tab starts nothing and still takes no line break.
    tab->State.BusyFlag = true;
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(runs.size(), 3u);
    tab->State.BusyFlag = false;
    // Covers the presses above together, including Shift+Enter while its hotkey was disabled: that
    // press neither ran the script nor broke the line.
    EXPECT_EQ(e->Text(), text);

    // Plain Enter still breaks the line.
    QTest::keyClick(e, Qt::Key_Return);
    // Two lines become three, so the earlier presses left the text alone because they were
    // handled, not because the editor takes no Enter.
    EXPECT_EQ(e->LineCount(), 3);
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(TabFormTest, CtrlMinusCommentsAndUncommentsLines)
{
    SqlEditor *e = tab->ScriptText;
    e->SetText("select 1\r\nfrom dual");
    e->SetCaretAndSelection({3, 2}, {1, 1}, {3, 2});
    QTest::keyClick(e, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), "--select 1\r\n--from dual");
    // With Shift held, many keyboard layouts report the minus key as an underscore, so
    // uncommenting has to listen for that key.
    QTest::keyClick(e, Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e->Text(), "select 1\r\nfrom dual");
    EXPECT_TRUE(runs.empty());
}

TEST_F(TabFormTest, PopupKeysGoToTheHooks)
{
    QStringList asked;
    // Replaces the popup's start with a recorder. An entry reads kind, trigger and timing, so
    // "TYPING|.|delay" is a popup asked for by a typed period.
    tab->StartPopupThread = [&asked](const QString &kind, const QString &trigger, bool delayed) {
        asked << kind + "|" + trigger + "|" + (delayed ? "delay" : "now");
    };
    SqlEditor *e = tab->ScriptText;
    QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    // Both shortcuts are consumed: neither leaves a blank in the text.
    EXPECT_EQ(e->Text(), "");
    SetOption("UseTypingPopup", "1");
    e->SetText("select t");
    // "select t" has eight characters, so column 9 is just behind it, where the period would be
    // typed.
    e->SetCaretXY({9, 1});
    QTest::keyClick(e, Qt::Key_Period, Qt::NoModifier, '.');
    // Now the caret stands inside an open string literal, where a period must not ask for a popup.
    e->SetText("select '");
    e->SetCaretXY({9, 1});
    QTest::keyClick(e, Qt::Key_Period, Qt::NoModifier, '.');
    // Four key presses give three entries; the missing one is the period in the literal.
    EXPECT_EQ(asked, QStringList({"TYPING||now", "ARG||now", "TYPING|.|delay"}));
}

TEST_F(TabFormTest, ResultsPagesAndToggle)
{
    EXPECT_EQ(tab->ActiveResultsPage(), "ShowPage");
    // The toggle goes round in a fixed order: grid, text, log and back to the grid.
    tab->ToggleBottomPaneView();
    EXPECT_EQ(tab->ActiveResultsPage(), "TextPage");
    tab->ToggleBottomPaneView();
    EXPECT_EQ(tab->ActiveResultsPage(), "LogPage");
    // A run that chose the grid leaves a user who reads the log there.
    tab->ShowResultsPage("ShowPage", false);
    // With false as the second argument the call is a suggestion, and the log page does not give
    // way to it.
    EXPECT_EQ(tab->ActiveResultsPage(), "LogPage");
    tab->ToggleBottomPaneView();
    EXPECT_EQ(tab->ActiveResultsPage(), "ShowPage");

    tab->StatusBar->ShowTextViewMenuItem->trigger();
    EXPECT_EQ(tab->ActiveResultsPage(), "TextPage");
    // While the box is checked, a suggested change to the grid also leaves the text page in place;
    // once it is unchecked, the same call moves to the grid.
    tab->SpoolToTextViewCheckBox->setChecked(true);
    tab->ShowResultsPage("ShowPage", false);
    EXPECT_EQ(tab->ActiveResultsPage(), "TextPage");
    tab->SpoolToTextViewCheckBox->setChecked(false);
    tab->ShowResultsPage("ShowPage", false);
    EXPECT_EQ(tab->ActiveResultsPage(), "ShowPage");
    tab->StatusBar->ShowLogViewMenuItem->trigger();
    EXPECT_EQ(tab->ActiveResultsPage(), "LogPage");
    tab->StatusBar->ShowDataGridMenuItem->trigger();
    EXPECT_EQ(tab->ActiveResultsPage(), "ShowPage");
    // An unknown page name changes nothing, even when the change is forced.
    tab->ShowResultsPage("NoSuchPage", true);
    EXPECT_EQ(tab->ActiveResultsPage(), "ShowPage");

    EXPECT_EQ(tab->SpoolToTextViewCheckBox->text(), "Spool data to text view");
    EXPECT_EQ(tab->SpoolToTextViewCheckBox->toolTip(),
              "When checked query data will spool to the text window as if it were a spool "
              "file.");
}

TEST_F(TabFormTest, CheckIsReadOnlyByOption)
{
    // One row sets the editor's and the file's read-only state and the option, then states what
    // the check returns, how it leaves the editor and how many messages it shows.
    struct Case
    {
        bool editorRO, fileRO;
        const char *option;
        // Kept as two values because they can differ: for option "9" the check reports read-only
        // but leaves the editor writable.
        bool result, editorROAfter;
        // Option "2" is the one that warns: it shows one message and the editor stays writable.
        // Option "1" locks the editor silently, and "0" ignores the file's mark.
        int messages;
    } cases[] = {
        {true, false, "0", true, true, 0},   {false, false, "1", false, false, 0},
        {false, true, "0", false, false, 0}, {false, true, "1", true, true, 0},
        {false, true, "2", false, false, 1}, {false, true, "9", true, false, 0},
    };
    for (const Case &c : cases) {
        // A new provider for each case, so that the message count starts at zero instead of adding
        // up over the table.
        TScriptedDialogProvider local;
        TDialogProviderScope localScope(local);
        SetOption("ReadOnlyFileHandling", c.option);
        // Both states are set for each case, because the check may itself have locked the editor
        // in the case before.
        tab->ScriptText->SetReadOnly(c.editorRO);
        tab->FileInfo.IsReadonly = c.fileRO;
        EXPECT_EQ(tab->CheckIsReadOnly(), c.result) << c.option << c.editorRO << c.fileRO;
        EXPECT_EQ(tab->ScriptText->ReadOnly(), c.editorROAfter) << c.option;
        EXPECT_EQ(local.Messages().size(), c.messages) << c.option;
        if (c.messages)
            EXPECT_EQ(local.Messages().at(0).text,
                      "This file is marked as read-only.  You will not be able to save it to "
                      "the same filename.");
    }
}

TEST_F(TabFormTest, FirstChangeOfAReadOnlyFile)
{
    SqlEditor *e = tab->ScriptText;
    tab->FileInfo.IsReadonly = true;
    SetOption("ReadOnlyFileHandling", "2");
    // Loading gives an unmodified text, so the first key typed is the change from unmodified to
    // modified that triggers the check.
    e->LoadText("select 1");
    QTest::keyClick(e, Qt::Key_X, Qt::NoModifier, 'x');
    QTest::keyClick(e, Qt::Key_Y, Qt::NoModifier, 'y');
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Messages().size(), 1); // at the first change only

    SetOption("ReadOnlyFileHandling", "1");
    // Loading again makes the text unmodified once more; without that, the next key would not
    // count as a first change.
    e->LoadText("select 1");
    QTest::keyClick(e, Qt::Key_X, Qt::NoModifier, 'x');
    QCoreApplication::processEvents();
    EXPECT_TRUE(e->ReadOnly());
    // Index 4 is the read-only image, so the lock also reached the tab's icon without a direct
    // call.
    EXPECT_EQ(info.tabImage, 4);
}

TEST_F(TabFormTest, SaveFileKeepsTheFilesEncodingAndLineBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.sql");
    tab->FileInfo.Filename = path;
    tab->FileInfo.Encoding = TEncoding::ANSI();
    tab->ScriptText->LoadText("select 'café'\nfrom dual");
    tab->ScriptText->SetModified(true);
    // The result 1 means saved; 2, in the tests below, means that the user cancelled.
    ASSERT_EQ(tab->SaveFile(), 1);
    // The accented letter is one byte in the ANSI encoding and the break stays a bare LF. Nothing
    // is asked, because every character fits.
    EXPECT_EQ(ReadAll(path), QByteArray("select 'caf\xE9'\nfrom dual"));
    EXPECT_FALSE(tab->ScriptText->Modified());
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    tab->FileInfo.Encoding = TEncoding::Unicode();
    // Saved although the text is no longer modified: SaveFile does not skip the writing when only
    // the encoding has changed.
    ASSERT_EQ(tab->SaveFile(), 1);
    const QByteArray utf16 = ReadAll(path);
    ASSERT_GE(utf16.size(), 4);
    // The UTF-16LE mark, then "s" as its low and high byte. The length is given because the
    // literal contains a zero byte.
    EXPECT_EQ(utf16.left(4), QByteArray("\xFF\xFEs\0", 4));

    // No encoding yet: UTF-8 with its mark.
    tab->FileInfo.Encoding = TEncoding();
    ASSERT_EQ(tab->SaveFile(), 1);
    EXPECT_TRUE(ReadAll(path).startsWith("\xEF\xBB\xBFselect"));
    // The encoding used is written back to the file information, so the next save does not have to
    // choose again.
    EXPECT_EQ(tab->FileInfo.Encoding, TEncoding::UTF8());
}

// A file of UTF-8 text with a stray byte and mixed line breaks, opened, edited and saved, keeps
// every byte the user did not change: the stray bytes and each line's own break.
TEST_F(TabFormTest, SaveFileKeepsStrayBytesAndEachLinesBreak)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.sql");
    // Holds a valid two-byte character, the stray bytes FF, E9 and 80, LF and CR LF breaks, a lone
    // CR and U+2028 inside a literal. The string is split before "c" because a hex escape would
    // otherwise take that letter as another digit.
    const QByteArray bytes = "select 'caf\xC3\xA9 \xFF\xE9'\n"
                             "from t -- \x80\r\n"
                             "where v = 'a  \rb\xE2\x80\xA8" "c'\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TEncoding used;
    tab->ScriptText->LoadText(LoadScriptText(path, used));
    // The stray bytes do not make the loader fall back to another encoding; the file still counts
    // as UTF-8 without a mark.
    EXPECT_EQ(used, TEncoding::UTF8WithoutBOM());
    tab->FileInfo.Filename = path;
    tab->FileInfo.Encoding = used;
    // Typed at the end of the text: Enter types the file's main line break (its first).
    const int last = tab->ScriptText->LineCount();
    // The text ends in a break, so its last line is empty and column 1 there is the end of the
    // text.
    tab->ScriptText->SetCaretXY({1, last});
    QTest::keyClick(tab->ScriptText, Qt::Key_X, Qt::NoModifier, 'x');
    QTest::keyClick(tab->ScriptText, Qt::Key_Return);
    ASSERT_EQ(tab->SaveFile(), 1);
    // Enter adds LF, the break of the first line, although the second line ends in CR LF.
    // Comparing hex text makes a failure show the exact byte.
    EXPECT_EQ(ReadAll(path).toHex(' ').toStdString(), (bytes + "x\n").toHex(' ').toStdString());
}

TEST_F(TabFormTest, SaveFileAsksBeforeLosingCharacters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.sql");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known old content, so that the cancelled save can be seen to leave the file alone.
    old.write("select 1");
    old.close();
    tab->FileInfo.Filename = path;
    tab->FileInfo.Encoding = TEncoding::ANSI();
    tab->ScriptText->LoadText(QStringLiteral("select 'łódź' from dual"));
    tab->ScriptText->SetModified(true);

    // Cancel: nothing written, still modified.
    dialogs.AnswerMessage(mrCancel);
    // The cancel answer gives 2, and the file is not opened for writing before the question is
    // settled.
    EXPECT_EQ(tab->SaveFile(), 2);
    EXPECT_EQ(ReadAll(path), "select 1");
    EXPECT_TRUE(tab->ScriptText->Modified());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("UTF-8"));
    EXPECT_EQ(dialogs.Messages().at(0).captions.value(0), "Save as UTF-8");

    // UTF-8 offered and taken: the text comes back whole.
    dialogs.AnswerMessage(mrYes);
    EXPECT_EQ(tab->SaveFile(), 1);
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)), QStringLiteral("select 'łódź' from dual"));
    // Taking the offer also changes the tab's encoding, so later saves use UTF-8 without asking
    // again.
    EXPECT_EQ(tab->FileInfo.Encoding, TEncoding::UTF8WithoutBOM());
    EXPECT_FALSE(tab->ScriptText->Modified());

    // Keeping ANSI is the user's explicit choice.
    tab->FileInfo.Encoding = TEncoding::ANSI();
    dialogs.AnswerMessage(mrNo);
    EXPECT_EQ(tab->SaveFile(), 1);
    // Only the characters ANSI lacks become "?"; the accented "o" survives as F3. The literal is
    // split because "d" would be read as part of the hex escape.
    EXPECT_EQ(ReadAll(path), "select '?\xF3"
                             "d?' from dual");
}

TEST_F(TabFormTest, SaveFileAsOffersUtf8ForWideText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.sql");
    // The tab has no file name yet, so SaveFile goes through the file dialog.
    tab->ScriptText->SetText(QStringLiteral("select '日本' from dual"));
    dialogs.AnswerFile(path); // the encoding the dialog preselected
    ASSERT_EQ(tab->SaveFile(), 1);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    const TFileDialogRequest &request = dialogs.FileDialogs().at(0);
    // The text cannot be held in ANSI, so the dialog has to open with UTF-8 already selected.
    EXPECT_EQ(request.encodings.value(request.encodingIndex), "UTF-8");
    EXPECT_EQ(request.defaultExtension, "sql");
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)), QStringLiteral("select '日本' from dual"));
    EXPECT_EQ(tab->FileInfo.Filename, path);
    EXPECT_EQ(info.recentFiles, QStringList(path));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // ANSI chosen in the dialog for such a text asks as Save does; Cancel keeps the old file.
    const QString other = dir.filePath("other.sql");
    dialogs.AnswerFile(other, 0); // "ANSI"
    dialogs.AnswerMessage(mrCancel);
    tab->ScriptText->SetModified(true);
    // A cancelled Save As must leave the tab bound to its former file. Name and encoding may
    // therefore change only once the new file is going to be written.
    EXPECT_EQ(tab->SaveFileAs(), 2);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(tab->FileInfo.Filename, path);
    EXPECT_EQ(tab->FileInfo.Encoding, TEncoding::UTF8WithoutBOM());
}

// Save As UTF-16 writes every character, past U+FFFF too, as its two units; only a real
// stray byte, which UTF-16 cannot hold, is asked about (and saved as UTF-8 when the user says
// so).
TEST_F(TabFormTest, SaveFileAsUtf16WritesEveryCharacter)
{
    QTemporaryDir dir;
    int n = 0;
    // The texts come from a shared list of boundary cases; those with KeptByte set hold a stray
    // byte instead of an ordinary character.
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        SCOPED_TRACE(b.Name);
        const QString path = dir.filePath(QStringLiteral("u%1.sql").arg(++n));
        const QString text = QStringLiteral("select 'a") + b.Text + QStringLiteral("b'");
        tab->ScriptText->SetText(text);
        // Without a file name, SaveFile asks for one on each turn and so uses the answer queued
        // below.
        tab->FileInfo.Clear();
        // The provider's messages add up over the loop, so a case is judged by the difference.
        const qsizetype asked = dialogs.Messages().size();
        dialogs.AnswerFile(path, 3); // "UTF-16LE"
        if (b.KeptByte)
            dialogs.AnswerMessage(mrYes); // "Save as UTF-8"
        ASSERT_EQ(tab->SaveFile(), 1);
        EXPECT_EQ(dialogs.Messages().size() - asked, b.KeptByte ? 1 : 0);
        // For a stray byte the expected file is the text with that one byte back and no mark.
        // Otherwise it is the mark and then Qt's own UTF-16 encoding; the encoder writes no mark
        // by default, so it is put in front by hand.
        const QByteArray want =
            b.KeptByte ? QByteArray("select 'a") + '\xFF' + "b'"
                       : QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE)(text);
        EXPECT_EQ(ReadAll(path).toHex(' ').toStdString(), want.toHex(' ').toStdString());
    }
}

TEST_F(TabFormTest, SaveFileFailureRaisesAndKeepsTheEdit)
{
    // The folder does not exist, so the file cannot be created whatever the text is.
    tab->FileInfo.Filename = "/nonexistent-folder-of-tabform/x.sql";
    tab->FileInfo.Encoding = TEncoding::UTF8WithoutBOM();
    tab->ScriptText->SetText("select 1");
    // A failed write is reported by an exception, not by a result such as the 2 of a cancelled
    // save; the edit stays marked as modified.
    EXPECT_THROW(tab->SaveFile(), Exception);
    EXPECT_TRUE(tab->ScriptText->Modified());
}

TEST_F(TabFormTest, SaveOnAFullDiskKeepsTheOldFileAndTheEditAndSaysWhy)
{
    TFullDisk disk;
    // Where the small disk cannot be mounted the test is skipped with the reason, so it neither
    // fails nor seems to have passed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const QString path = disk.FilePath("full.sql");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("select 'old'");
    }
    // The old file has to be complete and closed before the remaining space is used up.
    ASSERT_TRUE(disk.Fill());
    tab->FileInfo.Filename = path;
    tab->FileInfo.Encoding = TEncoding::UTF8WithoutBOM();
    tab->ScriptText->SetText("select 'new'");
    tab->ScriptText->SetModified(true);
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too: the user
    // has to learn the cause.
    try {
        tab->SaveFile();
        ADD_FAILURE() << "the save reported success";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("No space left on device")) << e.Message().toStdString();
    }
    // The old content is still whole, so the save must not empty the file before the new content
    // has been stored.
    EXPECT_EQ(ReadAll(path), "select 'old'");
    EXPECT_TRUE(tab->ScriptText->Modified());
}

TEST_F(TabFormTest, ReformatAllStatementsLastFirst)
{
    // A second handler on the same key as the tab's, so the expected text is made with the
    // settings the tab uses.
    SQLFormatterOptionHand::TOptionHandler options(GetOptionHandler()->RegKey());
    options.SetupOptions();
    ASSERT_TRUE(options.GetBooleanOption("SQLFormatterEmptyLineBetweenStatements"));
    TKSQLFormatter f;
    options.ApplyTo(f, *GetOptionHandler(), QString());
    const QStringList statements = {"select a, b from t where x = 1 and y = 2",
                                    "update t set a = 1, b = 2 where c = 3", "select c from u"};
    QStringList formatted;
    for (const QString &s : statements) {
        QString out;
        ASSERT_TRUE(f.FormatSQLStatement(s, out));
        ASSERT_TRUE(f.ValidateFormatting(s, out));
        // Guards the test: if the formatter changed nothing, the comparisons below would hold
        // without any reformatting.
        ASSERT_NE(out, s);
        // The editor gets no blank at a line's end.
        formatted << out.replace(QRegularExpression(QStringLiteral(" +\r\n")), "\r\n");
    }
    SqlEditor *e = tab->ScriptText;
    e->SetText(statements.join(";\r\n") + ";");
    tab->ReformatSQL();
    // The blank lines between statements come from the option checked above; the joined input had
    // a single break after each semicolon.
    EXPECT_EQ(e->Text(),
              formatted[0] + ";\r\n\r\n" + formatted[1] + ";\r\n\r\n" + formatted[2] + ";");
    EXPECT_EQ(Message(), "SQL has been formatted, use Undo (once for each statement) to go back "
                         "to old version if needed.");
    EXPECT_TRUE(Log().isEmpty());
    // The whole Reformat is one step to undo; a second one adds no further empty lines.
    const QString once = e->Text();
    e->Undo();
    EXPECT_EQ(e->Text(), statements.join(";\r\n") + ";");
    // Redo brings the formatted text back, so the second Reformat starts from text already laid
    // out and has to leave it as it is.
    e->Redo();
    tab->ReformatSQL();
    EXPECT_EQ(e->Text(), once);

    // Without the empty line.
    options.SetOption("SQLFormatterEmptyLineBetweenStatements", "0");
    // The tab does not see this local handler's values; the option counts for it once it is
    // stored.
    options.SaveToRegistry(false);
    e->SetText(statements.join(";\r\n") + ";");
    tab->ReformatSQL();
    // Put back by hand and before the check, because this option was not changed through the
    // fixture's SetOption.
    options.SetOption("SQLFormatterEmptyLineBetweenStatements", "1");
    options.SaveToRegistry(false);
    EXPECT_EQ(e->Text(), formatted.join(";\r\n") + ";");
}

// Reformat in a file of LF lines: the new lines of the layout end in LF as the file's others
// do (they were once CR LF), a literal keeps its own CR LF and lone CR, and Undo gives the text
// back byte for byte.
TEST_F(TabFormTest, ReformatKeepsALiteralsOwnLineBreaks)
{
    SqlEditor *e = tab->ScriptText;
    const QString text =
        "-- LF\nselect a, b from t where x = 'p\r\nq' and y = 'r\rs';\nselect 1;\n";
    e->LoadText(text);
    tab->ReformatSQL();
    // Stops the test if nothing was laid out, since the literals would then be unchanged for a
    // trivial reason.
    ASSERT_NE(e->Text(), text);
    EXPECT_TRUE(e->Text().contains("'p\r\nq'"));
    EXPECT_TRUE(e->Text().contains("'r\rs'"));
    EXPECT_TRUE(e->Text().endsWith("select 1;\n"));
    // The literal that may hold CR LF is cut out of a copy; any CR LF still found must have come
    // from the layout.
    EXPECT_FALSE(QString(e->Text()).remove("'p\r\nq'").contains(QStringLiteral("\r\n")))
        << e->Text().toStdString();
    // Goes back as far as possible instead of counting steps, which relies on LoadText leaving
    // nothing to undo before it.
    while (e->CanUndo())
        e->Undo();
    EXPECT_EQ(e->Text(), text);
}

// Reformat leaves no blank at the end of a line: beside a comment, before the empty line it
// puts between statements (a comment before a statement on its line keeps its place before it,
// the empty line going above both), or where a statement was indented.
TEST_F(TabFormTest, ReformatLeavesNoBlankAtALinesEnd)
{
    const struct
    {
        const char *script;
        const char *after; // when the whole result is of interest
    } cases[] = {
        {"select a, b from t;\n\n/* c */ select c, d from u;\n",
         "select\n  a, b\nfrom t;\n\n/* c */ select\n  c, d\nfrom u;\n"},
        {"select a, b from t; select c, d from u;\n", nullptr},
        {"select a, b from t;\n   select c, d from u;\n", nullptr},
        {"select a, b from t; /* c */\nselect c, d from u;\n", nullptr},
        {"/* c */\nselect a, b from t;\n", nullptr},
        {"select a, /* c */\n b from t where x = 1 /* d */\n and y = 2;\n", nullptr},
        {"update t /* c */ set a = 1 where b = 2;\n", nullptr},
    };
    SqlEditor *e = tab->ScriptText;
    for (const auto &c : cases) {
        e->LoadText(QString::fromUtf8(c.script));
        tab->ReformatSQL();
        // Rows without an expected result are checked only for blanks at line ends, so they do not
        // depend on the exact layout.
        if (c.after)
            EXPECT_EQ(e->Text(), QString::fromUtf8(c.after));
        for (const QString &line : e->Text().split(u'\n'))
            EXPECT_FALSE(line.endsWith(u' ')) << c.script << "\n" << e->Text().toStdString();
    }
}

// A long line scrolled to its end and reformatted into short lines: the editor scrolls back
// to the left, where the new lines are, and the caret is in view.
// The formatter's message is longer than a small window's message pane: the bar keeps its one
// line's height (the editor and grid keep theirs), the pane ends the text in an ellipsis and
// its tooltip shows the whole message.
TEST_F(TabFormTest, ALongMessageKeepsTheStatusBarOneLineHigh)
{
    host.resize(640, 440);
    // The window has to be shown, because the heights and the elision are results of a real
    // layout.
    host.show();
    tab->SetStatusBarMessageText(QStringLiteral("Ready."), false);
    QApplication::processEvents();
    // The height with a short message is the measure for both later checks, so no pixel count
    // depends on the font.
    const int barHeight = tab->StatusBar->height();
    tab->ScriptText->SetText(QStringLiteral("select a, b from t where x = 1;\r\nselect c from u;"));
    tab->ReformatSQL();
    QApplication::processEvents();
    auto *pane = dynamic_cast<TElidedLabel *>(tab->StatusBar->ScriptMessagePanel);
    ASSERT_TRUE(pane);
    const QString message = QStringLiteral("SQL has been formatted, use Undo (once for each "
                                           "statement) to go back to old version if needed.");
    ASSERT_EQ(Message(), message);
    EXPECT_EQ(tab->StatusBar->height(), barHeight);
    // If the pane were wide enough for the whole message, the height check would prove nothing;
    // the width is printed to explain a failure.
    ASSERT_TRUE(pane->Elided()) << "the pane is " << pane->width() << " wide";
    // Sent directly to the pane, this stands for a mouse resting on it, without the usual delay
    // before a tooltip.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane, &tip);
    EXPECT_EQ(QToolTip::text(), message);
    SaveWindowShot(host, "formatter-message.png");

    // A narrow pane (the schema browser beside the tab) and a short message: still one line.
    host.resize(330, 440);
    tab->SetStatusBarMessageText(QStringLiteral("Running statement 1 of 1."), false);
    QApplication::processEvents();
    EXPECT_EQ(tab->StatusBar->height(), barHeight);
    SaveWindowShot(host, "narrow-status.png");
}

TEST_F(TabFormTest, ReformatScrollsBackToTheShortLines)
{
    host.show();
    // Scroll positions depend on the real size of the viewport, so the test waits until the window
    // is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    SqlEditor *e = tab->ScriptText;
    QStringList columns;
    for (int i = 1; i <= 40; ++i)
        columns << QStringLiteral("column_%1").arg(i);
    // Reformat handles a selection and a whole script differently, and both ways have to scroll
    // back.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "whole script");
        const QString line = "select " + columns.join(", ") + " from t where x = 1";
        e->SetText(line + ";");
        // Columns count from 1, so the line's length plus one is the place behind its last
        // character and before the semicolon.
        const TBufferCoord end{int(line.size()) + 1, 1};
        if (selected)
            e->SetCaretAndSelection(end, {1, 1}, end);
        else
            e->SetCaretAndSelection(end, end, end);
        e->EnsureCursorPosVisible();
        QApplication::processEvents();
        // The view really has to be scrolled to the right first, or the zero expected later would
        // already be there.
        ASSERT_GT(e->horizontalScrollBar()->value(), 0);
        tab->ReformatSQL();
        QApplication::processEvents();
        ASSERT_GT(e->LineCount(), 5);
        EXPECT_EQ(e->horizontalScrollBar()->value(), 0);
        const QPoint caret = e->RowColumnToPixels(e->CaretXY());
        EXPECT_TRUE(e->viewport()->rect().contains(caret)) << caret.x() << "," << caret.y();
    }
}

TEST_F(TabFormTest, ReformatSelection)
{
    SqlEditor *e = tab->ScriptText;
    const QString ddl = "create table t (a int, b int)";
    e->SetText(ddl + ";\r\nselect a, b from t where x = 1 and y = 2;");
    // The statement is 29 characters long, so column 30 ends the selection just before the
    // semicolon.
    e->SetCaretAndSelection({30, 1}, {1, 1}, {30, 1});
    ASSERT_EQ(e->SelText(), ddl);
    tab->ReformatSQL();
    // The formatter has no layout for this statement: the text stays, and neither a pane message
    // nor a dialog claims otherwise.
    EXPECT_EQ(e->Text(), ddl + ";\r\nselect a, b from t where x = 1 and y = 2;");
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // 40 characters are selected, again without the semicolon. The message for a selection lacks
    // the "once for each statement" of the whole-script one.
    e->SetCaretAndSelection({41, 2}, {1, 2}, {41, 2});
    ASSERT_EQ(e->SelText(), "select a, b from t where x = 1 and y = 2");
    tab->ReformatSQL();
    EXPECT_NE(e->LineText(2), "select a, b from t where x = 1 and y = 2;");
    EXPECT_EQ(Message(), "SQL has been formatted, use Undo to go back to old version if needed.");

    // A read-only tab refuses.
    const QString before = e->Text();
    e->SetReadOnly(true);
    // The refusal comes as a dialog, and the text is compared to show that nothing was changed
    // before the check.
    tab->ReformatSQL();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList("Tab is read-only and can't be reformatted."));
    EXPECT_EQ(e->Text(), before);
}

// A selection is laid out statement by statement as the runner reads it: the COPY data and
// its "\." line stay byte for byte, every break after ";" stays, no line ends in a blank.
// One Undo gives the text back, and a second Reformat gives what the first gave.
TEST_F(TabFormTest, ReformatOfASelectionKeepsCopyDataAndIsOneUndoStep)
{
    SqlEditor *e = tab->ScriptText;
    // The rows hold what a formatter would gladly tidy up: double and leading blanks, tabs, a null
    // mark and empty fields, closed by the end-of-data line.
    const QString data = "1\tone  two\t\\N\n2\tthree\t x\n3\t\t\n\\.\n";
    const QString text = "insert into t (a, b) values (1, 2);\ncopy t (a, b, c) from stdin;\n" +
                         data + "select a, b from t where a = '1' and b = '2';\n";
    e->LoadText(text);
    e->SelectAll();
    tab->ReformatSQL();
    const QString once = e->Text();
    EXPECT_NE(once, text);
    EXPECT_EQ(Message(), "SQL has been formatted, use Undo to go back to old version if needed.");
    EXPECT_TRUE(once.contains("from stdin;\n" + data)) << once.toStdString();
    // Insert, copy and select give one break each after their semicolons; a further one would mean
    // that a statement was split or an empty line added.
    EXPECT_EQ(once.count(";\n"), 3) << once.toStdString();
    EXPECT_FALSE(once.contains(" \n")) << once.toStdString();
    e->Undo();
    EXPECT_EQ(e->Text(), text);
    e->Redo();
    // Selects everything again, so that the second Reformat also takes the way for selections and
    // not the one for a whole script.
    e->SelectAll();
    tab->ReformatSQL();
    EXPECT_EQ(e->Text(), once);

    // psql reads the laid-out script: the insert's row and every row of the data arrive.
    const QString pg = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    // Without a configured server the test ends here as passed; the checks of the text above have
    // already run.
    if (pg.isEmpty())
        return;
    // The table is temporary, so the server keeps nothing. Replacing nulls by a word tells them
    // from empty strings: the insert's missing third value prints "null", while the last data row
    // prints two empty fields.
    const TestSupport::TClientOutput out =
        TestSupport::ClientRun(DbTest::Kind::Pg, pg,
                               "create temp table t (a text, b text, c text);\n" + once +
                                   "select a, b, coalesce(c, 'null') from t order by a, b;\n");
    ASSERT_TRUE(out.Ok) << out.Text.toStdString();
    // The select's one row, then every row with its blanks.
    EXPECT_EQ(out.Bytes.toHex().toStdString(),
              QByteArray("1|2\n1|2|null\n1|one  two|null\n2|three| x\n3||\n").toHex().toStdString())
        << out.Text.toStdString();
}

TEST_F(TabFormTest, EditorViewCommands)
{
    SqlEditor *e = tab->ScriptText;
    const bool numbers = e->LineNumbersVisible();
    tab->ToggleLinenumbers1Click();
    EXPECT_NE(e->LineNumbersVisible(), numbers);
    // The option is one bit of a set, so it is turned into a bool before and after the toggle for
    // the comparison.
    const bool special = e->Options() & eoShowSpecialChars;
    tab->ToggleViewWhitespace();
    EXPECT_NE(bool(e->Options() & eoShowSpecialChars), special);

    e->SetText("select (a + (b)) from t");
    // Column 8 holds the outer opening bracket. Its partner is at column 16; the one at 15 closes
    // the inner pair and has to be passed over.
    e->SetCaretXY({8, 1});
    tab->FindNextCharMatch();
    EXPECT_EQ(e->CaretXY(), TBufferCoord({16, 1}));
    e->SetCaretXY({8, 1});
    // From the same bracket the backward command reaches the same partner, so the direction does
    // not matter when the caret is on a bracket.
    tab->FindPrevCharMatch();
    EXPECT_EQ(e->CaretXY(), TBufferCoord({16, 1}));
    // Here the caret is between the brackets, not on one, and the command selects the enclosing
    // pair with its content.
    e->SetCaretXY({10, 1});
    tab->FindMatchingBracket();
    EXPECT_EQ(e->SelText(), "(a + (b))");

    e->SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    tab->ToggleSelectedCase();
    // Asks only that the case changed, because the case it goes to first is not the point here.
    EXPECT_NE(e->LineText(1).left(6), "select");
}

TEST_F(TabFormTest, OptionsReachEditorAndGrid)
{
    SetOption("TabSize", "4");
    SetOption("ShowLineNumbers", "1");
    SetOption("AllowCursorPastEOL", "0");
    SetOption("NullText", "<null>");
    SetOption("ShowSortButtons", "0");
    SetOption("FetchBlobs", "1");
    SetOption("AutoAlign", "0");
    SetOption("ScanForVarsDefault", "0");
    SetOption("PromptForBindVars", "1");
    SetOption("BraceHighlighting", "0");
    SetOption("ReadOnlyFileHandling", "1");
    tab->FileInfo.IsReadonly = true;
    // The new values reach the tab only with this call; until then the editor and the grid keep
    // what they had.
    tab->PullOptions(false);
    SqlEditor *e = tab->ScriptText;
    EXPECT_EQ(e->TabWidth(), 4);
    EXPECT_TRUE(e->LineNumbersVisible());
    EXPECT_FALSE(e->Options() & eoScrollPastEol);
    // Stopping the caret at the line's end must not also switch off this option, which is set
    // separately.
    EXPECT_TRUE(e->Options() & eoKeepCaretX);
    EXPECT_EQ(tab->ResultsGrid().NullText(), "<null>");
    EXPECT_FALSE(tab->ResultsGrid().ShowSortButtons);
    EXPECT_FALSE(tab->GridManager.ShowSortButtonsOption);
    EXPECT_TRUE(tab->GridManager.FetchBlobs);
    EXPECT_FALSE(tab->GridManager.AutoAlign);
    EXPECT_FALSE(tab->State.ScriptScanForVarsFlag);
    EXPECT_TRUE(tab->State.ScriptPromptForBindVars);
    EXPECT_FALSE(tab->LocalBraceHighlighting);
    // The file's mark and option "1" together lock the editor during the pull, and the icon
    // follows.
    EXPECT_TRUE(e->ReadOnly());
    EXPECT_EQ(info.tabImage, 4);
    // The file is still marked read-only, but with option "0" a further pull unlocks the editor
    // again.
    SetOption("ReadOnlyFileHandling", "0");
    tab->PullOptions(false);
    EXPECT_FALSE(e->ReadOnly());
    EXPECT_EQ(tab->LogMemo->font().family(), "Courier New");
}

TEST_F(TabFormTest, CommandLineColoursOnFirstSetUp)
{
    // Removes the global command line manager however the test ends. Declared first, it is
    // destroyed last, after the tabs created below.
    struct Restore
    {
        ~Restore() { SetCLManager(nullptr); }
    } restore;
    SetCLManager(std::make_unique<TKVCLManager>(QStringList{"-b:clYellow", "-f:no colour"}));
    FakeTabInfo other;
    // The fixture's tab has already been initialised, so the first set-up can be seen only on new
    // tabs.
    TTabForm fresh(other);
    // Read before the set-up, as the value that an unusable colour argument has to leave in place.
    const QColor font = fresh.ScriptText->FontColor();
    fresh.TabInitialize();
    EXPECT_EQ(fresh.ScriptText->EditorColor(), QColor(Qt::yellow));
    EXPECT_EQ(fresh.ScriptText->FontColor(), font); // not a colour: ignored

    // The number is in blue, green, red order, so FF in its lowest byte means red.
    SetCLManager(std::make_unique<TKVCLManager>(QStringList{"-f:$0000FF"}));
    TTabForm red(other);
    red.TabInitialize();
    EXPECT_EQ(red.ScriptText->FontColor(), QColor(Qt::red));
    // Only the first set-up reads the command line.
    red.ScriptText->SetFontColor(Qt::black);
    // The black set by hand survives this pull; reading the command line again would have made it
    // red.
    red.PullOptions(false);
    EXPECT_EQ(red.ScriptText->FontColor(), QColor(Qt::black));
}

TEST_F(TabFormTest, EditorContextMenu)
{
    QMenu menu;
    menu.addAction("Copy");
    // The option handler is shared and would otherwise keep a pointer to this test's local menu,
    // so the former one is put back at the end.
    QMenu *saved = GetOptionHandler()->EditorPopupMenu;
    GetOptionHandler()->EditorPopupMenu = &menu;
    host.show();
    bool handled = false;
    // From the keyboard: near the editor's top-left corner.
    tab->ScriptTextContextPopup(QPoint(-1, -1), handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(menu.isVisible());
    // The position (-1, -1) stands for the keyboard; the menu then opens 10 pixels inside the
    // editor's own corner.
    EXPECT_EQ(menu.pos(), tab->ScriptText->mapToGlobal(QPoint(10, 10)));
    menu.hide();
    // With the mouse: where it points.
    handled = false;
    tab->ScriptTextContextPopup(QPoint(40, 30), handled);
    EXPECT_TRUE(handled);
    // A mouse position counts from the viewport, not from the editor's frame, so it is mapped
    // through the viewport.
    EXPECT_EQ(menu.pos(), tab->ScriptText->viewport()->mapToGlobal(QPoint(40, 30)));
    menu.hide();
    GetOptionHandler()->EditorPopupMenu = saved;
}

TEST_F(TabFormTest, SyntaxHighlightingByThemeAndOption)
{
    const TOptionHandler &o = *GetOptionHandler();
    TSynKvSQLSyn *h = tab->ScriptText->Highlighter();
    ASSERT_NE(h, nullptr);
    tab->SetSyntaxHighlighting();
    EXPECT_EQ(h->KeyAttri()->Foreground(), o.GetColorOption("SHKeyWordColor"));
    EXPECT_EQ(h->CommentAttri()->Foreground(), o.GetColorOption("SHCommentColor"));
    EXPECT_EQ(h->KeyAttri()->Style(), THighlighterAttributes::fsBold);
    EXPECT_EQ(h->CommentAttri()->Style(), THighlighterAttributes::fsItalic);
    info.themeKind = 2;
    tab->SetSyntaxHighlighting();
    EXPECT_EQ(h->KeyAttri()->Foreground(), o.GetColorOption("DarkKeyWordsColor"));
    EXPECT_EQ(h->StringAttri()->Foreground(), o.GetColorOption("DarkStringsColor"));
    // Makes sure that the light and dark colours differ; if they were equal, the checks above
    // would pass without any switch of theme.
    EXPECT_NE(o.GetColorOption("DarkKeyWordsColor"), o.GetColorOption("SHKeyWordColor"));
    SetOption("BraceFGColor", "clRed");
    tab->SetSyntaxHighlighting();
    EXPECT_EQ(tab->BraceFGColor, QColor(Qt::red));

    SetOption("UseSyntaxHighlighting", "0");
    tab->SetSyntaxHighlighting();
    // With the option off the editor has no highlighter at all. The object itself lives on, as the
    // same pointer is back when the option returns.
    EXPECT_EQ(tab->ScriptText->Highlighter(), nullptr);
    SetOption("UseSyntaxHighlighting", "1");
    tab->SetSyntaxHighlighting();
    EXPECT_EQ(tab->ScriptText->Highlighter(), h);
    info.themeKind = 0;
    tab->SetSyntaxHighlighting(); // the shared highlighter back to the light colours
}

TEST_F(TabFormTest, ColumnSettingsComeFromTheVariableManager)
{
    // The two settings arrive separately but come back as one record for the column.
    tab->VarManager.AddColumnSetting("ENAME", csHeading, "Employee");
    tab->VarManager.AddColumnSetting("ENAME", csJustify, "R");
    tab->VarManager.AddColumnSetting("SAL", csFormat, "999.99");
    tab->VarManager.AddColumnSetting("SAL", csOnOff, "OFF");
    ASSERT_TRUE(tab->GridManager.ColumnSettings);
    // Added as "ENAME" and found as "ename": the lookup ignores case.
    const auto ename = tab->GridManager.ColumnSettings("ename");
    ASSERT_TRUE(ename.has_value());
    EXPECT_EQ(ename->Heading.value_or("-"), "Employee");
    EXPECT_EQ(ename->Justify, QChar('R'));
    // OFF hides a column's settings altogether, its format included, so the grid gets the same
    // answer as for a column without any.
    EXPECT_FALSE(tab->GridManager.ColumnSettings("SAL").has_value());
    EXPECT_FALSE(tab->GridManager.ColumnSettings("other").has_value());
}

TEST_F(TabFormTest, SpoolLinesReachTheLogAndTextPages)
{
    // The tab connects these itself when it is set up; the test only calls them.
    ASSERT_TRUE(tab->Spool.OnLogLine && tab->Spool.OnTextViewLine);
    tab->Spool.OnLogLine("spool failed");
    tab->Spool.OnTextViewLine("ENAME");
    tab->AddTextViewLine("-----");
    EXPECT_EQ(Log().last(), "spool failed");
    // Lines from the spool and lines added directly share one page, in the order of the calls and
    // without a break after the last.
    EXPECT_EQ(tab->TextPageMemo->toPlainText(), "ENAME\n-----");
    tab->SetSessionInfoText("Prompt text");
    EXPECT_FALSE(tab->SessionInfoPanel->isHidden());
    EXPECT_EQ(tab->SessionInfoPanel->text(), "Prompt text");
    // An empty text hides the panel instead of leaving an empty strip.
    tab->SetSessionInfoText("");
    EXPECT_TRUE(tab->SessionInfoPanel->isHidden());
}

TEST_F(TabFormTest, AutoSizedColumnsShowTheirWidestValueWhole)
{
    // The tab's grid font (10 points) gives glyph advances with fractions; the widest value
    // of a column must not lose its end to an ellipsis after auto-sizing.
    TDataGrid &g = tab->ResultsGrid();
    g.OnGetCellData = [](TDataGrid *, int c, int r, bool, TCellValue &v) {
        static const char *values[] = {"1000", "7844", "BLAKE", "SCOTT", "0.25", "ward"};
        // Six rows run through all six values in every column. The column only shifts the start:
        // column 1 begins at index 4 with "0.25", column 2 at index 1 with "7844".
        v = QString::fromLatin1(values[(c * 3 + r) % 6]);
    };
    g.SetupGrid(4, 6, gmBrowse, true, false);
    for (int c = 1; c <= 4; ++c)
        g.SetColCaption(c, citData, "C");
    // With one-letter captions and no sort buttons, the width has to come from the values and not
    // from the headings.
    g.ShowSortButtons = false;
    host.show();
    QCoreApplication::processEvents();
    tab->AutoSizeResultsGrid();
    QCoreApplication::processEvents();
    auto cells = [&g](int col) {
        QList<QImage> images;
        for (int r = 1; r <= 6; ++r) {
            const QRect rect = g.CellRect(col, r);
            // Converted to one pixel format, so that two images are equal exactly when their
            // pixels are.
            images << g.viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        }
        return images;
    };
    for (int col = 1; col <= 4; ++col) {
        const int width = g.ColWidths(col);
        const QList<QImage> sized = cells(col);
        // 40 more pixels leave room for the whole text, which gives a picture to compare with that
        // has no ellipsis. The width is put back afterwards.
        g.SetColWidths(col, width + 40);
        QCoreApplication::processEvents();
        const QList<QImage> wide = cells(col);
        g.SetColWidths(col, width);
        for (int r = 0; r < sized.size(); ++r) {
            // Left-aligned text: the narrow cell must look like the left part of the wide one.
            const QImage left = wide[r].copy(0, 0, sized[r].width(), sized[r].height());
            // The list counts rows from 0 and the grid from 1, hence the added one in the message.
            EXPECT_EQ(sized[r], left) << "column " << col << " row " << r + 1 << " text "
                                      << g.GetCellText(col, r + 1, false).toStdString();
        }
    }
}

TEST_F(TabFormTest, EditedLinesKeepTheEditorBackground)
{
    // The change tracker is off by default; its marks must not colour the edited lines.
    ASSERT_FALSE(GetOptionHandler()->GetBooleanOption("ShowChangeTracker"));
    host.show();
    SqlEditor *e = tab->ScriptText;
    e->SetText("select 1\r\nfrom dual");
    e->SetCaretXY({1, 2});
    QCoreApplication::processEvents();
    const QImage image = e->viewport()->grab().toImage();
    // The sample is taken 20 pixels from the right edge, at half the line's height, where the
    // short text leaves plain background.
    const QPoint lineOne = e->RowColumnToPixels({1, 1});
    const QColor behindText =
        image.pixelColor(image.width() - 20, lineOne.y() + e->LineHeight() / 2);
    EXPECT_EQ(behindText, e->EditorColor()) << behindText.name().toStdString();
}

TEST_F(TabFormTest, SelectedTextStaysReadable)
{
    SqlEditor *e = tab->ScriptText;
    // The test is about a tint that lets the text through, so it stops if the selection is opaque.
    ASSERT_LT(e->SelectionAlpha(), 1.0); // a see-through selection, as the default theme has
    e->SetText("select wwwwwwwwwwww from dual");
    // Columns 8 to 19 are the run of wide letters, which give plenty of ink to find.
    e->SetCaretAndSelection({20, 1}, {8, 1}, {20, 1});
    host.show();
    QCoreApplication::processEvents();
    const QImage image = e->viewport()->grab().toImage();
    const QPoint from = e->RowColumnToPixels({8, 1});
    const QPoint to = e->RowColumnToPixels({20, 1});
    // Dark ink inside the selection: the letters are drawn, not hidden by the tint.
    int ink = 0;
    // Scans the selected stretch over one line's height and counts pixels darker than 100 on Qt's
    // scale of 0 to 255. More than 20 of them mean that letters were drawn and not just the tint.
    for (int x = from.x(); x < to.x(); ++x)
        for (int y = from.y(); y < from.y() + e->LineHeight(); ++y)
            if (image.pixelColor(x, y).lightness() < 100)
                ++ink;
    EXPECT_GT(ink, 20);
}

// Saves a picture of a filled tab when TAVRIMOOR_SCREENSHOT_DIR names a folder.
TEST_F(TabFormTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_SCREENSHOT_DIR not set";
    SqlEditor *e = tab->ScriptText;
    e->SetText("define dept = 10;\r\n-- employees of a department\r\nselect empno, ename, "
               "sal\r\n  from emp\r\n where deptno = &dept;\r\nprompt done");
    e->SetCaretAndSelection({20, 3}, {8, 3}, {20, 3});
    tab->FileInfo.Encoding = TEncoding::UTF8WithoutBOM();
    TDataGrid &g = tab->ResultsGrid();
    // Sample data made from the row number: 7801 and up, a name, and 1000 to 6000.
    g.OnGetCellData = [](TDataGrid *, int c, int r, bool, TCellValue &v) {
        static const char *names[] = {"KING", "BLAKE", "CLARK", "JONES", "SCOTT", "FORD"};
        v = c == 1   ? QVariant(7800 + r)
            : c == 2 ? QVariant(names[(r - 1) % 6])
                     : QVariant(1000 * r);
    };
    g.SetupGrid(3, 6, gmBrowse, true, false);
    g.SetColCaption(1, citData, "EMPNO");
    g.SetColCaption(2, citData, "ENAME");
    g.SetColCaption(3, citData, "SAL");
    for (int i = 1; i <= 4; ++i)
        tab->AddLogLine(QStringLiteral("Ran %1 of 4.").arg(i));
    tab->SetStatusbarTimeText("  0.02 s", "");
    tab->SetStatusbarAffectedText("6 rows", false);
    // Passed without logging, so that the log picture shows just the four lines added above.
    tab->SetStatusBarMessageText("Ran 4 of 4.", false);
    tab->ShowRunningStatus(true);
    tab->UpdateScriptStatusPanel();
    tab->UpdateCaretPosPanel();
    host.show();
    // Lets the shown window be laid out before the columns are sized; the second call lets the new
    // widths be painted before the picture.
    QCoreApplication::processEvents();
    tab->AutoSizeResultsGrid();
    QCoreApplication::processEvents();
    host.grab().save(dir + "/tabform-grid.png");
    // Forced, because a change that is only suggested may be declined by the page in view.
    tab->ShowResultsPage("LogPage", true);
    QCoreApplication::processEvents();
    host.grab().save(dir + "/tabform-log.png");
    tab->ShowResultsPage("TextPage", true);
    // Added after the page change, so another turn of the event loop comes before the picture is
    // taken.
    tab->AddTextViewLine("EMPNO ENAME SAL");
    QCoreApplication::processEvents();
    host.grab().save(dir + "/tabform-text.png");
}
