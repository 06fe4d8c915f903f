// Find, replace and replace all on real editors (offscreen), with a results line stand-in and
// scripted message boxes.
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/EditorFindRoutines.h"
#include "editoraids/findreplace/EditorReplaceAll.h"
#include "editoraids/findreplace/EditorSearchRoutines.h"
#include "editoraids/findreplace/FindResultsLine.h"
#include "editoraids/findreplace/MultiLineReplace.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

void PrintTo(const TBufferCoord &c, std::ostream *os);

namespace {

class TResultsStub : public IFindResultsLine
{
public:
    bool ResultsLineUsable() const override { return Usable; }
    void SetResultsText(const QString &text) override
    {
        Text = text;
        All << text;
    }
    bool Usable = true;
    QString Text;
    QStringList All;
};

class FindInEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateSharedEditorObjects();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    void Load(const QString &text, TBufferCoord caret = {1, 1})
    {
        editor.LoadText(text);
        editor.SetCaretXY(caret);
    }
    bool Find(const QString &text, TFindUserChoices choices, IFindResultsLine *r = nullptr)
    {
        return FindInEditor(editor, r ? r : &results, text, choices);
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    SqlEditor editor;
    TResultsStub results;
};

} // namespace

TEST_F(FindInEditorTest, MultiLineTextsMatchWholeLinesOnly)
{
    // "abc" mid-line on line 1 is passed over; the match spans the break of lines 2 and 3.
    Load(QStringLiteral("1 abc def\r\n2 abc\r\ndef 3"));
    ASSERT_TRUE(Find(QStringLiteral("abc\\ndef"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{3, 2}));
    EXPECT_EQ(editor.BlockEnd(), (TBufferCoord{4, 3}));
    EXPECT_EQ(editor.SelText(), QStringLiteral("abc\r\ndef"));
    EXPECT_EQ(results.Text, QStringLiteral("Found."));

    // A leading line break: the line must begin with the rest, and a match on line 1 has no
    // break before it.
    Load(QStringLiteral("def\r\nxdef\r\nabc\r\ndef y"));
    ASSERT_TRUE(Find(QStringLiteral("\\ndef"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{4, 3}));
    EXPECT_EQ(editor.BlockEnd(), (TBufferCoord{4, 4}));

    // Match case: a candidate differing in case only is skipped; without it, it is taken.
    Load(QStringLiteral("ABC\r\nDEF\r\nabc\r\ndef"));
    ASSERT_TRUE(Find(QStringLiteral("abc\\ndef"), {frucDown, frucMatchCase}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 3}));
    editor.SetCaretXY({1, 1});
    ASSERT_TRUE(Find(QStringLiteral("abc\\ndef"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 1}));

    // Upwards from the end, and a candidate overlapping a failed one is still found.
    Load(QStringLiteral("ab\r\nab\r\nx"));
    ASSERT_TRUE(Find(QStringLiteral("ab\\nab\\nx"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 1}));
    Load(QStringLiteral("ab\r\nab\r\nab\r\nx"));
    ASSERT_TRUE(Find(QStringLiteral("ab\\nab\\nx"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 2}));
    Load(QStringLiteral("abc\r\ndef\r\nabc\r\ndef"), {4, 4});
    ASSERT_TRUE(Find(QStringLiteral("abc\\ndef"), {frucUp}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 3}));
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{1, 3}));
}

TEST_F(FindInEditorTest, FindNextMovesOnWrapsAndRestoresWhenNotFound)
{
    Load(QStringLiteral("select a\r\nfrom t\r\nwhere a = 1"));
    ASSERT_TRUE(Find(QStringLiteral("A"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{8, 1}));
    ASSERT_TRUE(Find(QStringLiteral("a"), {frucDown})); // past the selected match
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{7, 3}));
    editor.SetCaretAndSelection({1, 3}, {1, 3}, {6, 3});
    EXPECT_FALSE(Find(QStringLiteral("zzz"), {frucDown, frucWrap}));
    EXPECT_EQ(results.Text, QStringLiteral("Not found."));
    // Not found: caret and selection as they were.
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 3}));
    EXPECT_EQ(editor.BlockEnd(), (TBufferCoord{6, 3}));
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{1, 3}));
    editor.SetCaretXY({1, 3});
    ASSERT_TRUE(Find(QStringLiteral("from"), {frucDown, frucWrap}));
    EXPECT_EQ(results.Text, QStringLiteral("Wrapped and found."));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{1, 2}));
    ASSERT_TRUE(Find(QStringLiteral("where"), {frucUp, frucWrap}));
    EXPECT_EQ(results.Text, QStringLiteral("Wrapped and found."));
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{1, 3}));

    // A pattern that matches only empty text is never found, and never loops.
    EXPECT_FALSE(Find(QStringLiteral("^"), {frucDown, frucRegEx, frucWrap}));
    EXPECT_EQ(results.Text, QStringLiteral("Not found."));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(FindInEditorTest, WithoutAUsableResultsLineOnlyNotFoundAndErrorsShow)
{
    Load(QStringLiteral("select 1"));
    results.Usable = false;
    EXPECT_TRUE(Find(QStringLiteral("1"), {frucDown}));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_FALSE(FindInEditor(editor, nullptr, QStringLiteral("2"), {frucDown}));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("Not found."));
    EXPECT_EQ(dialogs.Messages()[0].type, mtInformation);

    EXPECT_FALSE(FindInEditor(editor, nullptr, QStringLiteral("(1"), {frucDown, frucRegEx}));
    ASSERT_EQ(dialogs.Messages().size(), 2);
    EXPECT_TRUE(dialogs.Messages()[1].text.startsWith(
        QStringLiteral("Invalid regular expression at position 3: ")));
    EXPECT_EQ(dialogs.Messages()[1].type, mtError);
    results.Usable = true;
    EXPECT_FALSE(Find(QStringLiteral("(1"), {frucDown, frucRegEx}));
    EXPECT_TRUE(results.Text.startsWith(QStringLiteral("Invalid regular expression")));
    EXPECT_EQ(dialogs.Messages().size(), 2);
    EXPECT_EQ(editor.SelText(), QStringLiteral("1")); // the earlier match stays selected
}

TEST_F(FindInEditorTest, RegexReplaceTakesWholeMatchesAndLiteralReplacements)
{
    Load(QStringLiteral("xabcx abc"));
    const TFindUserChoices re{frucDown, frucRegEx};
    ASSERT_TRUE(Find(QStringLiteral("a.c"), re));
    EXPECT_EQ(editor.SelText(), QStringLiteral("abc"));
    ASSERT_TRUE(
        ReplaceAndFindNext(editor, &results, QStringLiteral("a.c"), QStringLiteral("$1"), re));
    EXPECT_EQ(editor.Text(), QStringLiteral("x$1x abc"));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{6, 1})); // the next match is selected

    // A hand-made selection holding a match somewhere is not a match of its own.
    editor.SetCaretAndSelection({9, 1}, {4, 1}, {9, 1});
    ReplaceAndFindNext(editor, &results, QStringLiteral("a.c"), QStringLiteral("Z"), re);
    EXPECT_EQ(editor.Text(), QStringLiteral("x$1x abc"));

    // Upwards the next search starts before the inserted text.
    Load(QStringLiteral("ab ab ab"), {9, 1});
    ASSERT_TRUE(Find(QStringLiteral("ab"), {frucUp}));
    ASSERT_TRUE(ReplaceAndFindNext(editor, &results, QStringLiteral("ab"), QStringLiteral("abab"),
                                   {frucUp}));
    EXPECT_EQ(editor.Text(), QStringLiteral("ab ab abab"));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{4, 1}));

    // Read-only editors are left alone.
    editor.SetReadOnly(true);
    EXPECT_TRUE(
        ReplaceAndFindNext(editor, &results, QStringLiteral("ab"), QStringLiteral("x"), {frucUp}));
    EXPECT_EQ(editor.Text(), QStringLiteral("ab ab abab"));
    TFindUserChoices choices{frucDown, frucWrap};
    EXPECT_EQ(
        ReplaceAllInEditor(editor, &results, QStringLiteral("ab"), QStringLiteral("x"), choices),
        0);
}

TEST_F(FindInEditorTest, ReplaceAllReportsByWhereItStarted)
{
    // Wrap from the middle: every match from the top, choices now downward without wrap.
    Load(QStringLiteral("foo 1\r\nfoo 2\r\nfoo 3\r\nbar"), {3, 2});
    TFindUserChoices choices{frucUp, frucWrap};
    EXPECT_EQ(
        ReplaceAllInEditor(editor, &results, QStringLiteral("foo"), QStringLiteral("x"), choices),
        3);
    EXPECT_EQ(editor.Text(), QStringLiteral("x 1\r\nx 2\r\nx 3\r\nbar"));
    EXPECT_EQ(choices, (TFindUserChoices{frucDown}));
    EXPECT_TRUE(results.Text.startsWith(QStringLiteral("Replaced all: 3 items in ")));
    EXPECT_TRUE(results.Text.endsWith(QStringLiteral("ms.")));

    // Downwards from the middle without wrap: to the end only.
    Load(QStringLiteral("foo 1\r\nfoo 2\r\nfoo 3"), {1, 2});
    choices = {frucDown};
    EXPECT_EQ(
        ReplaceAllInEditor(editor, &results, QStringLiteral("foo"), QStringLiteral("x"), choices),
        2);
    EXPECT_TRUE(results.Text.startsWith(QStringLiteral("Replaced to end: 2 items in ")));

    // Upwards from the end, with a replacement that holds the search text.
    Load(QStringLiteral("ab ab\r\nab"), {3, 2});
    choices = {frucUp};
    EXPECT_EQ(
        ReplaceAllInEditor(editor, &results, QStringLiteral("ab"), QStringLiteral("abab"), choices),
        3);
    EXPECT_EQ(editor.Text(), QStringLiteral("abab abab\r\nabab"));
    EXPECT_TRUE(results.Text.startsWith(QStringLiteral("Replaced to beginning: 3 items in ")));

    // Each line's matches are those of the line as it was: an anchored pattern whose
    // replacement makes a new match is not run again.
    Load(QStringLiteral("aaa\r\naab\r\nb"));
    choices = {frucDown, frucRegEx};
    EXPECT_EQ(ReplaceAllInEditor(editor, &results, QStringLiteral("^a"), QString(), choices), 2);
    EXPECT_EQ(editor.Text(), QStringLiteral("aa\r\nab\r\nb"));
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{1, 2}));

    // Line breaks in both texts, and a match selected beforehand counts first.
    Load(QStringLiteral("a\r\nb a\r\nb"), {1, 1});
    editor.SetCaretAndSelection({2, 2}, {1, 1}, {2, 2});
    choices = {frucDown};
    EXPECT_EQ(ReplaceAllInEditor(editor, &results, QStringLiteral("a\\nb"),
                                 QStringLiteral("1\\n2\\n3"), choices),
              2);
    EXPECT_EQ(editor.Text(), QStringLiteral("1\r\n2\r\n3 1\r\n2\r\n3"));
}

TEST_F(FindInEditorTest, ReplaceAllIsOneUndoAndMarksTheChangedLines)
{
    Load(QStringLiteral("keep\r\ncust_a_id, x\r\nkeep\r\nkeep\r\nCUST_B_ID\r\nkeep"));
    editor.SetChangeTrackerVisible(true);
    editor.SetHighlighter(SharedSQLHighlighter());
    TFindUserChoices choices{frucDown, frucWrap, frucRegEx};
    EXPECT_EQ(ReplaceAllInEditor(editor, &results, QStringLiteral("\\bcust_[a-z]+_id\\b"),
                                 QStringLiteral("customer\\nkey"), choices),
              2);
    // A regular expression's replacement writes the break it names.
    EXPECT_EQ(editor.Text(),
              QStringLiteral("keep\r\ncustomer\nkey, x\r\nkeep\r\nkeep\r\ncustomer\nkey\r\nkeep"));
    EXPECT_TRUE(editor.Modified());
    for (int line = 1; line <= 8; ++line)
        EXPECT_EQ(editor.IsLineChanged(line), line == 2 || line == 3 || line == 6 || line == 7)
            << line;
    EXPECT_FALSE(editor.Options() & eoNoCaret);
    editor.Undo();
    EXPECT_EQ(editor.Text(),
              QStringLiteral("keep\r\ncust_a_id, x\r\nkeep\r\nkeep\r\nCUST_B_ID\r\nkeep"));

    // Upwards the lines are counted from the bottom and come out the same.
    Load(QStringLiteral("a\r\nx\r\na\r\nx"), {2, 4});
    choices = {frucUp};
    EXPECT_EQ(ReplaceAllInEditor(editor, &results, QStringLiteral("a"), QStringLiteral("b\\nc\\nd"),
                                 choices),
              2);
    for (int line = 1; line <= 8; ++line)
        EXPECT_EQ(editor.IsLineChanged(line), line != 4 && line != 8) << line;
}

TEST_F(FindInEditorTest, EscDuringReplaceAllCancelsAndKeepsWhatWasDone)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("row %1 needle").arg(i);
    Load(lines.join(QStringLiteral("\r\n")));
    QWidget dialog;
    TReplaceAllRun run;
    run.Dialog = &dialog;
    run.ProgressIntervalMs = 0; // events after every replacement
    bool posted = false;
    QTimer::singleShot(0, &editor, [&] {
        posted = true;
        QCoreApplication::postEvent(
            &editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    TFindUserChoices choices{frucDown, frucWrap};
    const int count = ReplaceAllInEditor(editor, &results, QStringLiteral("needle"),
                                         QStringLiteral("pin"), choices, &run);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(run.Canceled);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 3000);
    EXPECT_EQ(editor.Text().count(QStringLiteral("pin")), count);
    EXPECT_EQ(results.Text, CanceledAfterText(count));
    EXPECT_TRUE(results.All.contains(QStringLiteral("Working ... Replaced: 1 [Esc] to cancel.")));
    EXPECT_TRUE(dialog.isEnabled());
    // A large count is written with the thousands separator.
    EXPECT_EQ(CanceledAfterText(1500), QStringLiteral("Canceled after 1,500 replacements."));
    editor.Undo();
    EXPECT_EQ(editor.Text().count(QStringLiteral("pin")), 0);
}

TEST_F(FindInEditorTest, CharactersOutsideTheBmpCountTwo)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    Load(emoji + QStringLiteral(" select ") + emoji + QStringLiteral("x\r\n") + emoji +
         QStringLiteral("x"));
    ASSERT_TRUE(Find(QStringLiteral("x"), {frucDown}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{13, 1}));
    EXPECT_EQ(editor.SelText(), QStringLiteral("x"));
    ASSERT_TRUE(Find(QStringLiteral("X"), {frucDown, frucRegEx}));
    EXPECT_EQ(editor.BlockBegin(), (TBufferCoord{3, 2}));
    TFindUserChoices choices{frucDown, frucWrap};
    EXPECT_EQ(ReplaceAllInEditor(editor, &results, QStringLiteral("x"), emoji, choices), 2);
    EXPECT_EQ(editor.Text(), emoji + QStringLiteral(" select ") + emoji + emoji +
                                 QStringLiteral("\r\n") + emoji + emoji);
}

TEST_F(FindInEditorTest, MultiLineReplaceIsOneUndoableChange)
{
    Load(QStringLiteral("a\r\nB\r\nc a\r\nb"), {2, 3});
    EXPECT_TRUE(TMultiLineReplace::Apply(editor, QStringLiteral("a\nb"), QStringLiteral("x"), false,
                                         false));
    EXPECT_EQ(editor.Text(), QStringLiteral("x\r\nc x"));
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{1, 1}));
    editor.Undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("a\r\nB\r\nc a\r\nb"));

    // Case sensitive, only in the selection, which then holds the new text.
    editor.SetCaretAndSelection({1, 3}, {1, 3}, {2, 4});
    EXPECT_TRUE(TMultiLineReplace::Apply(editor, QStringLiteral("a\r\nb"), QStringLiteral("y\nz"),
                                         true, true));
    EXPECT_EQ(editor.Text(), QStringLiteral("a\r\nB\r\nc y\r\nz"));
    EXPECT_EQ(editor.SelText(), QStringLiteral("c y\r\nz"));

    // An empty find text changes nothing (rather than inserting between every character).
    EXPECT_EQ(TMultiLineReplace::ReplaceText(QStringLiteral("abc"), QString(), QStringLiteral("-"),
                                             false),
              QStringLiteral("abc"));
    EXPECT_FALSE(TMultiLineReplace::Apply(editor, QString(), QStringLiteral("-"), false, false));
}
