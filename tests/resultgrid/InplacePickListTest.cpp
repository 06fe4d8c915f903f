// The pick-list and ellipsis styles of the in-place editor.
#include "GridTestGrid.h"

#include "resultgrid/gridbase/InplaceEditList.h"
#include "resultgrid/gridbase/PopupListbox.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Test grid whose cells use one edit style and whose pick list is filled from a list held here.
// The constructor wires the editor's two callbacks to counters, so a test can work the editor by
// keyboard or mouse and then see how often items were fetched or the button was raised, besides
// the text that reached the cell.
struct PickGrid : GridTestGrid
{
    explicit PickGrid(TEditStyle s, QStringList items = {"A", "Bb", "Bc"})
        : GridTestGrid(5, 5), items(std::move(items))
    {
        style = s;
        SetOptions(Options() | goEditing);
        ShowFocused();
        // The callbacks belong to the editor object, so it has to exist before they can be set.
        // Editor mode is left again afterwards, and each test starts with a closed editor.
        EnterEditorMode(); // creates the editor
        List()->OnGetPickListitems = [this](int, int, QStringList &out) {
            ++fetches;
            out = this->items;
        };
        List()->OnEditButtonClick = [this](QObject *) { ++buttonClicks; };
        LeaveEditorMode();
    }
    // The cast is unchecked and relies on the grid creating a TInplaceEditList for its editor. A
    // null pointer stays null, which EditorShown tests for.
    TInplaceEditList *List() const { return static_cast<TInplaceEditList *>(InplaceEditor()); }
    bool EditorShown() const { return List() && List()->Visible(); }
    QStringList items;
    int fetches = 0;
    int buttonClicks = 0;
};

} // namespace

TEST(InplacePickList, ForcedValueIsAnItem)
{
    struct Case
    {
        const char *typed;
        // With the items A, Bb and Bc, "b" is completed to the first item it begins, ignoring
        // case. "x" and the empty text match nothing and fall back to the first item, A. "bc"
        // equals an item apart from case and is stored as typed.
        const char *stored;
    } cases[] = {{"b", "Bb"}, {"x", "A"}, {"bc", "bc"}, {"", "A"}};
    for (const Case &c : cases) {
        PickGrid g(esPickListForce);
        g.Key(Qt::Key_F2);
        ASSERT_TRUE(g.List()->Visible());
        g.List()->selectAll();
        g.Key(Qt::Key_Delete);
        g.Type(QString::fromLatin1(c.typed));
        g.Key(Qt::Key_Return);
        EXPECT_EQ(g.texts.value({1, 1}), QString::fromLatin1(c.stored)) << c.typed;
    }
}

TEST(InplacePickList, EmptyListKeepsTheTypedText)
{
    PickGrid g(esPickListForce, {});
    g.Type(QStringLiteral("q"));
    // The list drops down even when it has no items.
    g.Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(g.List()->ListVisible());
    // Escape closes only the list; the Return after it closes the editor and stores the text.
    g.Key(Qt::Key_Escape);
    g.Key(Qt::Key_Return);
    // The style forces an item, but an empty list has no first item to fall back on.
    EXPECT_EQ(g.texts.value({1, 1}), "q");
    EXPECT_EQ(g.fetches, 2); // an empty answer is asked again
}

TEST(InplacePickList, DropDownAcceptAndCancel)
{
    PickGrid g(esPickList);
    g.Key(Qt::Key_F2);
    g.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(g.List()->ListVisible());
    EXPECT_EQ(g.fetches, 1);
    g.Key(Qt::Key_Down); // goes to the list
    g.Key(Qt::Key_Down);
    // Return in the list takes the item over into the editor and the cell at once, without closing
    // the editor.
    g.Key(Qt::Key_Return);
    EXPECT_FALSE(g.List()->ListVisible());
    EXPECT_EQ(g.List()->Text(), g.List()->PickList()->currentItem()->text());
    EXPECT_EQ(g.texts.value({1, 1}), g.List()->Text());
    const QString chosen = g.List()->Text();

    g.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(g.List()->ListVisible());
    // Up moves only the selection inside the list. Escape throws that move away, so the editor
    // must still show the text chosen before.
    g.Key(Qt::Key_Up);
    g.Key(Qt::Key_Escape);
    EXPECT_FALSE(g.List()->ListVisible());
    EXPECT_EQ(g.List()->Text(), chosen);
    EXPECT_EQ(g.fetches, 1); // fetched once per cell load
    EXPECT_TRUE(g.EditorShown());
}

TEST(InplacePickList, IncrementalSearch)
{
    PickGrid g(esPickList, {"apple", "banana", "blueberry", "cherry"});
    qint64 now = 10000;
    g.Key(Qt::Key_F2);
    // A clock driven by the test replaces waiting; adding to the variable lets time pass for the
    // list.
    g.List()->PickList()->Clock = [&] { return now; };
    g.Key(Qt::Key_Down, Qt::AltModifier);
    // "b" alone would stop at banana. Reaching blueberry shows that the two letters are searched
    // as one prefix.
    g.Type(QStringLiteral("bl"));
    EXPECT_EQ(g.List()->PickList()->currentItem()->text(), "blueberry");
    now += 2001; // a pause starts a new prefix
    // Had the old prefix been kept, "blc" would match no item.
    g.Type(QStringLiteral("c"));
    EXPECT_EQ(g.List()->PickList()->currentItem()->text(), "cherry");
    EXPECT_EQ(g.List()->PickList()->SearchText(), "c");
    // Together with the "c" this makes 41 letters typed without a pause, of which the search text
    // keeps 32.
    g.Type(QString(40, QLatin1Char('z')));
    EXPECT_EQ(g.List()->PickList()->SearchText().size(), 32);
}

TEST(InplacePickList, DoubleClickCyclesItems)
{
    PickGrid g(esPickList, {"one", "two"});
    g.Key(Qt::Key_F2);
    QWidget *vp = g.List()->viewport();
    // The cell is empty, which is no item, so the cycle begins with the first one. After the last
    // item it starts over.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(g.List()->Text(), "one");
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(g.List()->Text(), "two");
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(g.List()->Text(), "one");
    // Cycling writes each choice to the cell without a Return.
    EXPECT_EQ(g.texts.value({1, 1}), "one");
}

TEST(InplacePickList, CtrlEnterInEllipsisCell)
{
    PickGrid g(esEllipsis);
    g.texts[{1, 1}] = QStringLiteral("v");
    g.Key(Qt::Key_F2);
    ASSERT_TRUE(g.EditorShown());
    // Unlike a plain Return, Ctrl+Return counts as a press of the button and leaves both the
    // editor and its text alone.
    g.Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(g.buttonClicks, 1);
    EXPECT_EQ(g.List()->Text(), "v");
    EXPECT_TRUE(g.EditorShown());
    // A click on the button raises it too.
    const QPoint button = g.List()->ButtonRect().center();
    // The button rectangle is in the editor's own coordinates, so the click goes to the editor and
    // not to its viewport.
    QTest::mouseClick(g.List(), Qt::LeftButton, {}, button);
    EXPECT_EQ(g.buttonClicks, 2);
}

TEST(InplacePickList, ListOpensAboveNearTheScreenBottom)
{
    PickGrid g(esPickList, {"a", "b", "c", "d", "e", "f"});
    const QRect screen = g.screen()->geometry();
    // The grid starts 60 pixels above the lower edge of the screen, which leaves too little room
    // for six items below the cell.
    g.move(screen.left() + 10, screen.bottom() - 60);
    QApplication::processEvents();
    g.Key(Qt::Key_F2);
    g.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(g.List()->ListVisible());
    const QRect list = g.List()->PickList()->geometry();
    const QPoint editorTop = g.List()->mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is the last pixel row inside the rectangle. A list at 100 with height 50 has
    // its bottom at 149, and the editor must start at 150 to touch it without a gap.
    EXPECT_EQ(list.bottom() + 1, editorTop.y());
}
