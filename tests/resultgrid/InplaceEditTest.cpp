// The in-place editor over a focused grid: opening, typing, leaving, limits and long texts.
#include "GridTestGrid.h"

#include "resultgrid/gridbase/InplaceEditList.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Test grid with editing switched on and texts in two cells of column 1. The constructor leaves it
// shown and focused with cell (1, 1) current and the editor closed. The tests then send keys,
// clicks or focus changes and compare three things: the editor widget, the EditorMode flag and the
// texts map that stands for the grid's data. Several tests use GridTestGrid directly where the
// options or the moment of showing must differ.
struct EditGrid : GridTestGrid
{
    EditGrid() : GridTestGrid(5, 5)
    {
        SetOptions(Options() | goEditing);
        texts[{1, 1}] = QStringLiteral("hello");
        texts[{2, 1}] = QStringLiteral("world");
        ShowFocused();
    }
    TInplaceEdit *Editor() const { return InplaceEditor(); }
    // The pointer is tested first, so a grid that has no editor object yet answers false.
    bool EditorShown() const { return Editor() && Editor()->Visible(); }
};

// Makes `other` the active, focused window, taking the focus away from any grid.
void MoveFocusTo(QWidget &other)
{
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    // Qt gives keyboard focus only within the active window, so activation comes before setFocus.
    // The events are then processed so that the grid has reacted to the loss before the caller
    // checks it.
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QApplication::processEvents();
}

} // namespace

TEST(InplaceEdit, TypingReplacesTheCellText)
{
    EditGrid g;
    // The first letter both opens the editor and takes the place of "hello"; the letters after it
    // are appended.
    g.Type(QStringLiteral("a"));
    ASSERT_TRUE(g.EditorShown());
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.Editor()->Text(), "a");
    g.Type(QStringLiteral("bc"));
    EXPECT_EQ(g.Editor()->Text(), "abc");
    // Every keystroke that changes the text reached SetEditText.
    ASSERT_GE(g.edits.size(), 3u);
    // The edits run "a", "ab", "abc", so the last one is the full text. The cell holds it already,
    // although no Return has closed the editor.
    EXPECT_EQ(g.edits.back(), "abc");
    EXPECT_EQ(g.texts.value({1, 1}), "abc");
    // The current cell is painted as being edited, without focus rectangle.
    g.PaintNow();
    EXPECT_TRUE(g.drawn.value({1, 1}).state.testFlag(gdEditing));
}

TEST(InplaceEdit, EnterOpensAndClosesTheEditor)
{
    EditGrid g;
    g.Key(Qt::Key_Return);
    ASSERT_TRUE(g.EditorShown());
    EXPECT_TRUE(g.Editor()->AllSelected());
    EXPECT_EQ(g.Editor()->Text(), "hello");
    // Return opened the editor with the whole text selected. End drops that selection; without it
    // the "!" would replace "hello" instead of following it.
    g.Key(Qt::Key_End);
    g.Type(QStringLiteral("!"));
    g.Key(Qt::Key_Return);
    EXPECT_FALSE(g.EditorShown());
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.texts.value({1, 1}), "hello!");
    // A column of -1 means that the editor is attached to no cell.
    EXPECT_EQ(g.InplaceCol(), -1);
    EXPECT_TRUE(g.hasFocus());
}

TEST(InplaceEdit, RightLeavesTheCellOnlyAtTheEnd)
{
    EditGrid g;
    g.Key(Qt::Key_F2); // editor with the caret at the end
    ASSERT_TRUE(g.EditorShown());
    // In "hello" the caret goes from 5 to 4 and back to 5. Only the next Right, pressed with the
    // caret already at the end, moves on to column 2.
    g.Key(Qt::Key_Left);
    g.Key(Qt::Key_Right); // back at the end: the caret moved, the cell stays
    EXPECT_EQ(g.Col(), 1);
    EXPECT_TRUE(g.EditorShown());
    g.Key(Qt::Key_Right);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.EditorShown());
}

TEST(InplaceEdit, ReadOnlyLimitRefusesChanges)
{
    EditGrid g;
    // With a limit of -1 the editor still opens and shows the text but takes no change. Return
    // selects everything, so a single Backspace that got through would empty the text and be
    // noticed.
    g.editLimit = -1;
    g.Key(Qt::Key_Return);
    ASSERT_TRUE(g.EditorShown());
    g.Type(QStringLiteral("xy"));
    g.Key(Qt::Key_Backspace);
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.Editor()->Text(), "hello");
    g.Key(Qt::Key_Return);
    EXPECT_EQ(g.texts.value({1, 1}), "hello");
}

TEST(InplaceEdit, MaxLengthLimitsTyping)
{
    EditGrid g;
    // "hello" has 5 characters, so a limit of 6 leaves room for the "a" alone; "b" and "c" are
    // dropped.
    g.editLimit = 6;
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("abc"));
    EXPECT_EQ(g.Editor()->Text(), "helloa");
}

TEST(InplaceEdit, LongTextsAndLineBreaksSurviveAnEdit)
{
    EditGrid g;
    const QString longText = QString(100000, QLatin1Char('x')) + QStringLiteral("\r\nend");
    // Besides the three forms of line break, the last text holds a no-break space and a line
    // separator, which Qt's toPlainText would turn into a plain space and a newline.
    const QString cases[] = {longText, QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb"),
                             QStringLiteral("a\rb"),
                             QStringLiteral("tab\there nbsp\u00a0kept\u2028line")};
    for (const QString &text : cases) {
        // The text is changed behind the grid's back while the editor is closed, and the next
        // Return loads it. Each turn must therefore end with the editor closed, or that Return
        // would close it instead of opening it.
        g.texts[{1, 1}] = text;
        g.Key(Qt::Key_Return);
        ASSERT_TRUE(g.EditorShown());
        EXPECT_EQ(g.Editor()->Text(), text);
        g.Key(Qt::Key_Return); // close without a change
        EXPECT_EQ(g.texts.value({1, 1}), text);
    }
    // A change keeps the other line breaks as they were.
    g.texts[{1, 1}] = QStringLiteral("a\r\nb");
    // F2 puts the caret at the end with nothing selected, so the typed text is added. Opening with
    // Return would select all, and typing would replace every line break under test.
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("c"));
    g.Key(Qt::Key_Return);
    EXPECT_EQ(g.texts.value({1, 1}), "a\r\nbc");
    // Mixed breaks: each keeps its own form, only the typed text is new.
    for (const QString &text : {QStringLiteral("line1\nline2\r\nline3"),
                                QStringLiteral("a\rb\r\nc\n"), QStringLiteral("\n\r\n\r")}) {
        // The last text, "\n\r\n\r", reads as three breaks: LF, CRLF and CR. Joining them
        // differently or unifying them would change the stored text.
        g.texts[{1, 1}] = text;
        g.Key(Qt::Key_F2);
        g.Type(QStringLiteral("X"));
        g.Key(Qt::Key_Return);
        EXPECT_EQ(g.texts.value({1, 1}), text + QStringLiteral("X"));
    }
    g.texts[{1, 1}] = longText;
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("!"));
    g.Key(Qt::Key_Return);
    EXPECT_EQ(g.texts.value({1, 1}), longText + QStringLiteral("!"));
}

TEST(InplaceEdit, NoEditorWithoutFocus)
{
    EditGrid g;
    QWidget other;
    MoveFocusTo(other);
    // Asking for editor mode has no effect while another window holds the focus.
    g.EnterEditorMode();
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.EditorShown());
    // With goAlwaysShowEditor the editor shows without the focus.
    g.SetOptions(g.Options() | goAlwaysShowEditor);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_TRUE(g.EditorShown());
}

TEST(InplaceEdit, AlwaysShownEditorAppearsWhenTheGridIsFirstShown)
{
    // Editing and "always show editor" set before the grid is shown (as the result grid's
    // edit modes do): the editor opens when the grid appears, focused or not.
    for (const bool focused : {true, false}) {
        // A fresh grid for each turn, so that no editor is left from the previous one. EditGrid
        // would not do, because its constructor already shows the grid.
        GridTestGrid g(5, 5);
        g.texts[{1, 1}] = QStringLiteral("hello");
        g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
        EXPECT_FALSE(g.EditorMode()); // nothing to show it in yet
        // Declared outside the branch so that the window lives, and can keep the focus, until the
        // checks of this turn are done.
        QWidget other;
        if (focused) {
            g.ShowFocused();
        } else {
            MoveFocusTo(other);
            g.show();
            QApplication::processEvents();
        }
        EXPECT_TRUE(g.EditorMode()) << focused;
        // The lines below use the pointer, so a missing editor has to end the test here.
        ASSERT_TRUE(g.InplaceEditor()) << focused;
        EXPECT_TRUE(g.InplaceEditor()->Visible()) << focused;
        EXPECT_EQ(g.InplaceEditor()->Text(), QStringLiteral("hello"));
        EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellRect(1, 1));
        if (focused) {
            // A picture is written only when the environment variable names a directory; the test
            // result does not depend on it.
            if (const QString keep = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
                !keep.isEmpty())
                g.grab().save(QDir(keep).filePath(QStringLiteral("grid-always-editor.png")));
        }
    }
}

TEST(InplaceEdit, FocusLeavingTheGridClosesTheEditor)
{
    EditGrid g;
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("?"));
    ASSERT_TRUE(g.EditorShown());
    QWidget other;
    MoveFocusTo(other);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_FALSE(g.EditorShown());
    // Losing the focus closes the editor without discarding what was typed.
    EXPECT_EQ(g.texts.value({1, 1}), "hello?");
}

TEST(InplaceEdit, ClickOnCurrentCellOpensTheEditor)
{
    EditGrid g;
    // With 50 rows there are more than fit the window, which gives the partly visible row needed
    // below.
    g.SetRowCount(50);
    // The current cell is (1, 1), so the first click only moves to (2, 2). The second one hits the
    // cell that is then current and opens the editor.
    g.Click(2, 2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_FALSE(g.EditorShown());
    g.Click(2, 2);
    EXPECT_TRUE(g.EditorShown());
    // A click on a partly visible cell selects it without scrolling.
    g.resize(400, 310);
    QApplication::processEvents();
    // The first row after the fully visible ones: with top row 1 and 9 full rows, for example,
    // this is row 10. The click lands 3 pixels above the lower edge of the viewport to hit it.
    const int lastRow = g.TopRow() + g.VisibleRowCount();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                      QPoint(g.CellCenter(2, 1).x(), g.viewport()->height() - 3));
    EXPECT_EQ(g.Row(), lastRow);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(InplaceEdit, ExceptionFromSetEditTextStillHidesTheEditor)
{
    EditGrid g;
    g.Key(Qt::Key_Return);
    ASSERT_TRUE(g.EditorShown());
    // Installed after the editor has opened, so that it is the closing, which hands over the text,
    // that runs into the exception.
    g.OnSetEditText = [](QObject *, int, int, const QString &) {
        throw EInvalidGridOperation(QStringLiteral("refused"));
    };
    std::vector<QString> seen;
    // The handler keeps a reference to the local list, so the previous handler must be put back
    // before this test ends.
    auto previous = SetApplicationExceptionHandler(
        [&](const std::exception &e) { seen.push_back(QString::fromUtf8(e.what())); });
    // The exception reaches the caller, yet the editor must be hidden and detached from its cell
    // by then.
    EXPECT_THROW(g.HideEditorWindow(), EInvalidGridOperation);
    EXPECT_FALSE(g.EditorShown());
    EXPECT_EQ(g.InplaceCol(), -1);
    SetApplicationExceptionHandler(previous);
}

TEST(InplaceEdit, TabLeavesTheGridUnlessGridTabs)
{
    QWidget form;
    auto *grid = new GridTestGrid(5, 5);
    // From here on the form owns the grid, as it does the second widget, and deletes both when it
    // goes out of scope.
    grid->setParent(&form);
    grid->SetOptions(grid->Options() | goEditing);
    grid->texts[{1, 1}] = QStringLiteral("x");
    // Created after the grid in the same form, so it comes next in Qt's tab order. Its focus
    // policy has to include Tab for the key to reach it.
    auto *next = new QWidget(&form);
    next->setFocusPolicy(Qt::StrongFocus);
    form.show();
    QApplication::setActiveWindow(&form);
    grid->setFocus();
    QApplication::processEvents();
    grid->Key(Qt::Key_F2);
    ASSERT_TRUE(grid->InplaceEditor()->Visible());
    grid->Key(Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->texts.value({1, 1}), "x");

    // With goTabs the same key stays inside the grid and moves from column 1 to column 2.
    grid->SetOptions(grid->Options() | goTabs);
    grid->setFocus();
    grid->Key(Qt::Key_F2);
    grid->Key(Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->Col(), 2);
}
