// The grid widget: properties, keys, mouse, scroll bars and painting, offscreen.
#include "GridTestGrid.h"

#include "resultgrid/gridbase/GridScrollRoutines.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Returns the message of a grid error, or a null string if nothing was thrown, so a comparison
// with the expected text also fails when the call succeeds. Other exception types pass through to
// the test framework.
QString ErrorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const EInvalidGridOperation &e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(GridWidget, NewGridAndLayoutProperties)
{
    GridTestGrid g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 1, 1}));
    EXPECT_EQ(g.DefaultColWidth(), 64);
    EXPECT_EQ(g.DefaultRowHeight(), 24);

    // Five columns have indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(ErrorOf([&] { g.SetColWidths(5, 10); }), "Grid index out of range");
    EXPECT_EQ(g.ColWidths(2), 64);
    g.SetColWidths(2, 30);
    // A new default width replaces individual widths too: column 2 goes from 30 to 80 like the
    // rest.
    g.SetDefaultColWidth(80);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g.ColWidths(c), 80);
    // At least one column and one row must stay outside the fixed area. A negative count is
    // reported as an index error instead, and after the refused call FixedCols still holds 1.
    EXPECT_EQ(ErrorOf([&] { g.SetFixedCols(5); }),
              "Fixed column count must be less than column count");
    EXPECT_EQ(ErrorOf([&] { g.SetFixedRows(5); }), "Fixed row count must be less than row count");
    EXPECT_EQ(ErrorOf([&] { g.SetFixedRows(-1); }), "Grid index out of range");
    EXPECT_EQ(g.FixedCols(), 1);
    // A count of 0 is raised to 1. As fixed columns must be fewer than columns, their number drops
    // to 0 with it.
    g.SetColCount(0);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.FixedCols(), 0);

    GridTestGrid two(2, 3);
    EXPECT_TRUE(two.SavedColWidths().isEmpty()); // no list yet: nothing stored
    // One stored width per column, starting with the fixed one.
    two.ReadColWidths({64, 117});
    EXPECT_EQ(two.SavedColWidths(), (QList<int>{64, 117}));
    EXPECT_EQ(two.ColWidths(0), 64);
    EXPECT_EQ(two.ColWidths(1), 117);
}

TEST(GridWidget, LoweringRowCountMovesCurrentCell)
{
    GridTestGrid g(5, 10);
    // The rectangle is left, top, right, bottom, and the current cell goes to its bottom right
    // corner, {3, 8}.
    g.SetSelection({1, 2, 3, 8});
    EXPECT_EQ(g.Row(), 8);
    g.SetRowCount(5);
    // Five rows end at index 4, so the current cell moves up from row 8 in its own column and the
    // selection collapses onto it.
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Selection(), (TGridRect{3, 4, 3, 4}));
}

TEST(GridWidget, CountChangeFailureRestoresCounts)
{
    // Throws from the notification about changed counts, at a point where SetCounts has to put
    // back both old values.
    struct Failing : GridTestGrid
    {
        bool fail = false;
        void CountsChanged(int, int) override
        {
            if (fail)
                throw EInvalidGridOperation(QStringLiteral("boom"));
        }
    } g;
    g.fail = true;
    EXPECT_EQ(ErrorOf([&] { g.SetCounts(8, 9); }), "boom");
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
}

TEST(GridWidget, MouseCoordAndCellRect)
{
    GridTestGrid g(3, 3, {400, 300});
    g.ShowFocused();
    // One column takes 64 pixels plus 1 for the line, so column 1 starts at 65. One row takes 24 +
    // 1, so row 1 starts at 25.
    EXPECT_EQ(g.CellRect(1, 1), QRect(65, 25, 64, 24));
    EXPECT_EQ(g.MouseCoord(70, 30), (TGridCoord{1, 1}));
    EXPECT_EQ(g.MouseCoord(129, 30), (TGridCoord{1, 1})); // the line belongs to the cell before
    // Three columns end at 3 * 65 = 195 and three rows at 3 * 25 = 75. Points beyond either give
    // -1 for both coordinates, even when the other one lies inside.
    EXPECT_EQ(g.MouseCoord(300, 30), (TGridCoord{-1, -1}));
    EXPECT_EQ(g.MouseCoord(70, 200), (TGridCoord{-1, -1}));
    EXPECT_TRUE(g.CellRect(1, 1).isValid());
    g.SetRowCount(50);
    // Row 40 exists but lies below the 300 pixel client area, so its rectangle is empty.
    EXPECT_TRUE(g.CellRect(1, 40).isEmpty());
}

TEST(GridWidget, VerticalLinesOffStillReserveTheirWidth)
{
    GridTestGrid g(3, 3);
    g.SetOptions(g.Options() & ~TGridOptions(goVertLine));
    // Column 2 starts at 2 * (64 + 1) = 130 as long as one of the two vertical line options is
    // set. With both off the line takes no space, giving 2 * 64 = 128.
    EXPECT_EQ(g.CellRect(2, 1).left(), 130);
    g.SetOptions(g.Options() & ~TGridOptions(goFixedVertLine));
    EXPECT_EQ(g.CellRect(2, 1).left(), 128);
}

TEST(GridWidget, SettingColToFixedColumnRaisesAndKeepsState)
{
    GridTestGrid g;
    g.ShowFocused();
    // Column 0 is fixed and cannot become current, and row 5 is past the last row, 4. Both calls
    // must fail before they change the current cell.
    EXPECT_EQ(ErrorOf([&] { g.SetCol(0); }), "Grid index out of range");
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(ErrorOf([&] { g.MoveCurrentCell(1, 5, true, true); }), "Grid index out of range");
    EXPECT_EQ(g.Row(), 1);
    g.SetRow(3);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 1, 3}));
}

TEST(GridWidget, TopRowClampKeepsLastPageFull)
{
    // 1 fixed row, 101 rows, exactly 20 rows fully visible.
    GridTestGrid g(3, 101, {400, 530});
    g.ShowFocused();
    // The fixed row takes 25 of the 530 pixels, and 505 / 25 leaves 20 full rows. The last page is
    // then rows 81 to 100, so TopRow stops at 81. If this count is off, the checks below mean
    // nothing, hence the assert.
    ASSERT_EQ(g.VisibleRowCount(), 20);
    g.SetTopRow(1000);
    EXPECT_EQ(g.TopRow(), 81);
    g.SetTopRow(0);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(GridWidget, KeyboardNavigationAndRangeSelection)
{
    GridTestGrid g(4, 6);
    g.ShowFocused();
    // Column 3 is the last of four, so Right wraps to the first data column of the next row.
    g.SetCol(3);
    g.Key(Qt::Key_Right);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 2);
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 2, 2}));
    g.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 2, 3}));
    // Without Shift the step starts from the current cell {2, 3}, the end of the range that moved,
    // and not from its start at {1, 2}.
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 4, 2, 4}));

    // Shift+arrow while a record is being edited moves the cell and collapses the selection.
    g.FEditRecord = 4;
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{3, 4, 3, 4}));
    // -1 means that no record is being edited, which brings back range selection by Shift.
    g.FEditRecord = -1;

    // Tab only navigates with goTabs.
    g.SetOptions(g.Options() | goTabs);
    // The last cell of the 4 x 6 grid, so Tab goes round to the first data cell.
    g.SetSelection({3, 5, 3, 5});
    g.Key(Qt::Key_Tab);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
}

TEST(GridWidget, GridAcceptsKeyAndKeyDownEvent)
{
    struct Refusing : GridTestGrid
    {
        // Refusing a key keeps the grid from navigating with it, but OnKeyDown still fires. That
        // is why two events are counted below although the cell moved once.
        bool GridAcceptsKey(int Key, Qt::KeyboardModifiers) override { return Key != Qt::Key_Down; }
    } g;
    g.ShowFocused();
    int seen = 0;
    g.OnKeyDown = [&](TCustomGridEx *, int &, Qt::KeyboardModifiers) { ++seen; };
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.Row(), 1);
    g.Key(Qt::Key_Right);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(seen, 2);
}

TEST(GridWidget, MouseSelection)
{
    GridTestGrid g(5, 5);
    g.ShowFocused();
    int clicks = 0;
    g.OnClick = [&](TCustomGridEx *) { ++clicks; };
    g.Click(2, 2);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 2, 2}));
    // Shift+click moves the far corner of the range while the current cell stays where the
    // selection began, so Col is still 2.
    g.Click(3, 4, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 3, 4}));
    EXPECT_EQ(g.Col(), 2);
    // A click beyond the last column moves nothing.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(380, 40));
    // Five columns end at 5 * 65 = 325, so x = 380 hits no cell and the old range stays.
    EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 3, 4}));
    // Without range selection, Shift+click moves the current cell.
    g.SetOptions(g.Options() & ~TGridOptions(goRangeSelect));
    g.Click(4, 1, Qt::ShiftModifier);
    EXPECT_EQ(g.Selection(), (TGridRect{4, 1, 4, 1}));
    EXPECT_GT(clicks, 0);
    // Releasing the button must end the selecting state and stop its timer, or the selection would
    // go on following the mouse.
    EXPECT_EQ(g.GridState(), gsNormal);
    EXPECT_FALSE(g.GridTimerActive(GridSelectionTimerId));
}

TEST(GridWidget, DragBelowTheGridExtendsOneRowPerTick)
{
    // The fixed row takes 25 of the 200 pixels, which leaves 175 / 25 = 7 rows.
    GridTestGrid g(3, 40, {300, 200}); // rows 1..7 fully visible
    g.ShowFocused();
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(1, 2));
    EXPECT_EQ(g.GridState(), gsSelecting);
    EXPECT_TRUE(g.GridTimerActive(GridSelectionTimerId));
    // The point lies 60 pixels below the client area, so there is no cell under the mouse and the
    // timer has to extend the range.
    QTest::mouseMove(g.viewport(), QPoint(100, 260));
    // Read after the move, because the move itself may already have changed the selection.
    const int before = g.Selection().Bottom;
    // Ticks are called directly, so the steps counted do not depend on real time.
    g.TimerTick(GridSelectionTimerId);
    EXPECT_EQ(g.Selection().Bottom, before + 1);
    g.TimerTick(GridSelectionTimerId);
    EXPECT_EQ(g.Selection().Bottom, before + 2);
    // More ticks than there are rows left: the range must stop at the last row, 39, and not run
    // past it.
    for (int i = 0; i < 60; ++i)
        g.TimerTick(GridSelectionTimerId);
    EXPECT_EQ(g.Selection().Bottom, 39);
    EXPECT_EQ(g.TopRow(), g.MaxTopLeft().Y); // scrolled to keep the anchor in view
    // The drag moves the other end of the selection. The current cell stays on the row where the
    // button went down.
    EXPECT_EQ(g.Row(), 2);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(100, 260));
    EXPECT_FALSE(g.GridTimerActive(GridSelectionTimerId));
    EXPECT_EQ(g.GridState(), gsNormal);
}

TEST(GridWidget, WheelChangesNothingWithoutHandler)
{
    GridTestGrid g(3, 100, {300, 200});
    g.SetScrollBars(ssBoth);
    g.ShowFocused();
    // An angle of -120 is one wheel notch towards the user. The same event goes to the viewport
    // and the scroll bar, since either could scroll by default.
    QWheelEvent wheel(QPointF(50, 50), g.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
    QApplication::sendEvent(g.verticalScrollBar(), &wheel);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.Row(), 1);
    int downs = 0;
    g.OnMouseWheelDown = [&](TCustomGridEx *, Qt::KeyboardModifiers, QPoint) {
        ++downs;
        // True reports the wheel event as handled.
        return true;
    };
    QApplication::sendEvent(g.viewport(), &wheel);
    EXPECT_EQ(downs, 1);
}

TEST(GridWidget, ScrollBarsOnTheFixedScale)
{
    GridTestGrid g(3, 101, {300, 530});
    g.SetScrollBars(ssVertical);
    g.ShowFocused();
    QScrollBar *bar = g.verticalScrollBar();
    // The bar runs from 0 to 127 however many rows there are, so its value is a scaled position
    // and not a row number.
    EXPECT_EQ(bar->maximum(), 127);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(g.TopRow(), g.MaxTopLeft().Y);
    EXPECT_EQ(bar->value(), 127);
    // A step down at the last page must change nothing, although the bar still sends the action.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.TopRow(), g.MaxTopLeft().Y);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(g.TopRow(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page moves by one row less than is visible, so the old last row becomes the new first one:
    // 1 + 20 - 1 = 20. The bar then shows 127 * 19 / 80, rounded to 30.
    EXPECT_EQ(g.TopRow(), 1 + g.VisibleRowCount() - 1);
    EXPECT_EQ(bar->value(), GridScroll::BarPosition(g.TopRow(), 1, g.MaxTopLeft().Y));

    // Without thumb tracking a dragged thumb moves nothing until it is released.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // Marks the thumb as held, so that the new position counts as dragging until the slider is let
    // go.
    bar->setSliderDown(true);
    bar->setSliderPosition(127);
    EXPECT_EQ(g.TopRow(), 1);
    bar->setSliderDown(false);
    EXPECT_EQ(g.TopRow(), g.MaxTopLeft().Y);
    // With it, the grid follows the thumb while it is dragged.
    g.SetOptions(g.Options() | goThumbTracking);
    bar->setSliderDown(true);
    bar->setSliderPosition(0);
    EXPECT_EQ(g.TopRow(), 1);
    bar->setSliderDown(false);

    GridTestGrid fits(3, 3, {300, 300});
    fits.SetScrollBars(ssBoth);
    fits.ShowFocused();
    // Three rows need 75 of the 300 pixels. A maximum of 0 leaves nothing to scroll.
    EXPECT_EQ(fits.verticalScrollBar()->maximum(), 0);
}

TEST(GridWidget, OneColumnScrollsByPixels)
{
    // With a single column there is no next column to scroll to, so the offset inside it moves
    // instead. One line step is the width of the digit 0 in the grid's font.
    GridTestGrid g(1, 5, {200, 200});
    g.SetScrollBars(ssHorizontal);
    g.SetColWidths(0, 500);
    g.ShowFocused();
    const int zero = QFontMetrics(g.font()).horizontalAdvance(QLatin1Char('0'));
    g.HandleScrollBar(sbHorizontal, scLineDown, 0);
    EXPECT_EQ(g.ColOffset(), zero);
    g.HandleScrollBar(sbHorizontal, scBottom, 0);
    // The largest offset puts the right edge of the 500 pixel column at the right edge of the
    // viewport.
    EXPECT_EQ(g.ColOffset(), 500 - g.viewport()->width());
    g.HandleScrollBar(sbHorizontal, scTop, 0);
    EXPECT_EQ(g.ColOffset(), 0);
}

TEST(GridWidget, HundredMillionRowsJumpToEnd)
{
    // Data rows run from 1 to 100000000. Work done per row, not per visible row, would show here
    // as a very slow test.
    GridTestGrid g(20, 100000001, {800, 600});
    g.SetScrollBars(ssBoth);
    g.ShowFocused();
    g.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 100000000);
    EXPECT_EQ(g.TopRow(), g.MaxTopLeft().Y);
    EXPECT_EQ(g.verticalScrollBar()->value(), 127);
    g.PaintNow();
    // The last column and row must really be painted, which shows that cell positions hold at this
    // size.
    EXPECT_TRUE(g.drawn.contains({19, 100000000}));
    g.HandleScrollBar(sbVertical, scPosition, 64);
    // One step of the bar covers about 100000000 / 127, or 787000 rows, so the row is checked to
    // within a million. Position 64 gives roughly 50.4 million.
    EXPECT_NEAR(g.TopRow(), 50000000, 1000000);
}

TEST(GridWidget, ColumnSizingByMouse)
{
    GridTestGrid g(4, 4);
    g.SetOptions(g.Options() | goColSizing);
    g.ShowFocused();
    // The boundary of column 1 lies at x = 129 in the fixed row.
    const int boundary = g.CellRect(1, 0).right() + 1;
    // y = 10 lies in the fixed row, where column boundaries can be grabbed.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, QPoint(boundary, 10));
    EXPECT_EQ(g.GridState(), gsColSizing);
    // The new width is the distance from the column's left edge to the mouse, so releasing at
    // start + 2 gives a width of 2.
    const int start = g.CellRect(1, 0).left();
    QTest::mouseMove(g.viewport(), QPoint(start + 1, 10));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(start + 1, 10));
    EXPECT_EQ(g.ColWidths(1), 64); // 1 pixel or less keeps the old width
    // The same boundary still works, because the first drag left the width at 64.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, QPoint(boundary, 10));
    QTest::mouseMove(g.viewport(), QPoint(start + 2, 10));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(start + 2, 10));
    EXPECT_EQ(g.ColWidths(1), 2);
    EXPECT_EQ(g.GridState(), gsNormal);
}

TEST(GridWidget, ColumnMovingByMouse)
{
    GridTestGrid g(5, 4);
    g.SetOptions(g.Options() | goColMoving);
    g.ShowFocused();
    // A width unlike the default makes it possible to see where the column ends up.
    g.SetColWidths(1, 40);
    std::vector<std::pair<int, int>> moves;
    g.OnColumnMoved = [&](QObject *, int from, int to) { moves.emplace_back(from, to); };
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(1, 0));
    EXPECT_EQ(g.GridState(), gsColMoving);
    // The drop point is in a data row: once the drag has begun, the column under the mouse decides
    // the target.
    QTest::mouseMove(g.viewport(), g.CellCenter(3, 1));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, g.CellCenter(3, 1));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(1, 3));
    EXPECT_EQ(g.ColWidths(3), 40); // the width travels with the column
    // Columns 2 and 3 moved one place left, so index 1 now holds the former column 2 with the
    // default width.
    EXPECT_EQ(g.ColWidths(1), 64);
    EXPECT_EQ(g.Col(), 3); // the current column follows
}

TEST(GridWidget, MovedColumnTakesTabStopAndAlignmentWithoutAWidthList)
{
    // No column has a width of its own, so there is no width list: the tab stops and
    // alignments must travel with the moved column all the same.
    GridTestGrid g(6, 3);
    g.SetTabStops(1, false);
    g.SetColAlignments(1, taRightJustify);
    g.SetColAlignments(4, taCenter);
    g.MoveColumnTo(1, 3);
    // Moving 1 to 3 shifts the old columns 2 and 3 left by one. Column 4 lies outside that span
    // and keeps its centred text.
    const bool stops[] = {true, true, true, false, true, true};
    const TAlignment aligned[] = {taLeftJustify,  taLeftJustify, taLeftJustify,
                                  taRightJustify, taCenter,      taLeftJustify};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g.TabStops(c), stops[c]) << c;
        EXPECT_EQ(g.ColAlignments(c), aligned[c]) << c;
        EXPECT_EQ(g.ColWidths(c), 64) << c;
    }
    // Back the other way: those in between shift right.
    g.MoveColumnTo(4, 2);
    EXPECT_EQ(g.ColAlignments(2), taCenter);
    // The column first moved to 3 is pushed on to 4 and has to bring its alignment and its missing
    // tab stop along.
    EXPECT_EQ(g.ColAlignments(4), taRightJustify);
    EXPECT_FALSE(g.TabStops(4));
}

TEST(GridWidget, ColumnDragPastFixedColumnsScrollsPerTick)
{
    GridTestGrid g(30, 4, {400, 200});
    g.SetOptions(g.Options() | goColMoving);
    g.ShowFocused();
    // Scrolled away from the start, so that there is room to scroll back to the left.
    g.SetLeftCol(6);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(7, 0));
    // x = 10 lies over fixed column 0, to the left of the scrolling columns. The move itself
    // scrolls one column, from 6 to 5, and a timer tick scrolls one more.
    QTest::mouseMove(g.viewport(), QPoint(10, 30));
    const int after = g.LeftCol();
    EXPECT_EQ(after, 5);
    g.TimerTick(GridSelectionTimerId);
    EXPECT_EQ(g.LeftCol(), 4);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_FALSE(g.GridTimerActive(GridSelectionTimerId));
}

TEST(GridWidget, FixedCellClickAndCancelMode)
{
    GridTestGrid g(5, 5);
    g.SetOptions(g.Options() | goFixedRowClick | goFixedHotTrack);
    g.ShowFocused();
    std::vector<std::pair<int, int>> clicked;
    g.OnFixedCellClick = [&](TCustomGridEx *, int c, int r) { clicked.emplace_back(c, r); };
    // The mouse moves over the cell first, since hot tracking follows the cell under the mouse.
    QTest::mouseMove(g.viewport(), g.CellCenter(2, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellCenter(2, 0));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], std::make_pair(2, 0));

    // The button is left down on purpose: CancelMode has to end the selection and stop the timer
    // without a release event.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(2, 2));
    EXPECT_EQ(g.GridState(), gsSelecting);
    g.CancelMode();
    EXPECT_EQ(g.GridState(), gsNormal);
    EXPECT_FALSE(g.GridTimerActive(GridSelectionTimerId));
}

TEST(GridWidget, DrawStates)
{
    GridTestGrid g(5, 5);
    g.SetOptions(g.Options() | goFixedColClick);
    g.ShowFocused();
    g.PaintNow();
    const auto current = g.drawn.value({1, 1}).state;
    // The current cell counts as selected even when no range is set. It is focused because
    // ShowFocused gave the grid the focus, and not editing because no editor is open.
    EXPECT_TRUE(current.testFlag(gdSelected));
    EXPECT_TRUE(current.testFlag(gdFocused));
    EXPECT_FALSE(current.testFlag(gdEditing));
    EXPECT_TRUE(g.drawn.value({0, 2}).state.testFlag(gdFixed));
    EXPECT_EQ(g.drawn.value({2, 2}).state, TGridDrawState());

    // The block covers columns 1 to 2 and rows 1 to 3, so {2, 2} is inside it and {3, 2} just
    // outside.
    g.SetSelection({1, 1, 2, 3});
    g.PaintNow();
    EXPECT_TRUE(g.drawn.value({2, 2}).state.testFlag(gdSelected));
    EXPECT_FALSE(g.drawn.value({3, 2}).state.testFlag(gdSelected));

    // A pressed fixed cell draws its contents one pixel right and down.
    QTest::mouseMove(g.viewport(), g.CellCenter(0, 2));
    // The button stays down during the repaint, because the pressed state lasts until the release.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(0, 2));
    g.PaintNow();
    EXPECT_TRUE(g.drawn.value({0, 2}).state.testFlag(gdPressed));
    EXPECT_EQ(g.drawn.value({0, 2}).rect.topLeft(), g.CellRect(0, 2).topLeft() + QPoint(1, 1));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, g.CellCenter(0, 2));
}

TEST(GridWidget, ClassicLinesOnSilverAreGray)
{
    GridTestGrid g(3, 3, {300, 200});
    g.SetDrawingStyle(gdsClassic);
    g.SetColor(QColor(0xC0, 0xC0, 0xC0));
    g.ShowFocused();
    const QImage img = g.viewport()->grab().toImage();
    // The vertical line after column 1, in the scrolling rows.
    const int x = g.CellRect(1, 2).right() + 1;
    EXPECT_EQ(QColor(img.pixel(x, g.CellRect(1, 2).center().y())), QColor(0x80, 0x80, 0x80));
    // Beyond the last column the background takes the cell colour.
    EXPECT_EQ(QColor(img.pixel(290, 40)), QColor(0xC0, 0xC0, 0xC0));
}

TEST(GridWidget, ExceptionsInPaintReachTheApplicationHandler)
{
    GridTestGrid g(3, 3);
    std::vector<QString> seen;
    // The handler is shared by the whole application and refers to a local list, so the previous
    // one must be back in place before this test returns.
    auto previous = SetApplicationExceptionHandler(
        [&](const std::exception &e) { seen.push_back(QString::fromUtf8(e.what())); });
    g.OnDrawCell = [](QObject *, int, int, const QRect &, TGridDrawState) {
        throw EInvalidGridOperation(QStringLiteral("draw failed"));
    };
    g.ShowFocused();
    g.PaintNow();
    // Restored before the asserts, since a failed ASSERT returns from the test at once.
    SetApplicationExceptionHandler(previous);
    ASSERT_FALSE(seen.empty());
    // Several paints may have failed by now, the first perhaps during ShowFocused, so the number
    // of errors is not checked.
    EXPECT_EQ(seen.front(), "draw failed");
}

TEST(GridWidget, Screenshot)
{
    GridTestGrid g(8, 30, {640, 360});
    g.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    g.SetScrollBars(ssBoth);
    g.SetBorderStyle(bsSingle);
    for (int c = 0; c < 8; ++c)
        g.texts[{c, 0}] = QStringLiteral("Col %1").arg(c);
    for (int r = 1; r < 30; ++r) {
        g.texts[{0, r}] = QString::number(r);
        for (int c = 1; c < 8; ++c)
            g.texts[{c, r}] = QString::number(r * 100 + c);
    }
    g.ShowFocused();
    // The block starts at {2, 2}, so cell {1, 1}, sampled below, keeps its unselected background.
    g.SetSelection({2, 2, 4, 5});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("grid.png"));
    ASSERT_TRUE(g.grab().save(path));
    // If the variable names a folder, a copy outlives the temporary directory. QFile::copy does
    // not overwrite, so an existing grid.png there stays as it is.
    if (const QString keep = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR"); !keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(QStringLiteral("grid.png")));

    // What was saved shows the grid: header band, cell background and the first data cell's
    // text, each where the layout puts it.
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    // Cell rectangles are relative to the viewport, but the saved picture includes the border
    // around it, so each sample is shifted by the viewport's position.
    const QPoint offset = g.viewport()->mapTo(&g, QPoint(0, 0));
    auto pixel = [&](QPoint p) { return shot.pixelColor(p + offset); };
    const QRect header = g.CellRect(3, 0);
    const QRect data = g.CellRect(1, 1);
    // Taken near the bottom right corner, away from the text and inside the grid lines.
    const QColor background = pixel({data.right() - 2, data.bottom() - 2});
    EXPECT_EQ(background, g.palette().color(QPalette::Base));
    // The header band is painted in the header's own colour, not the cells'.
    const QColor headerColor = pixel({header.left() + 3, header.top() + 2});
    EXPECT_NE(headerColor, background);
    // A second sample at the other end of the same header cell shows that the colour fills its
    // width and is not a stray pixel.
    EXPECT_EQ(pixel({header.right() - 3, header.top() + 2}), headerColor);
    // The first data cell holds ink: pixels darker than its background.
    int ink = 0;
    // Counts dark pixels instead of comparing shapes, so small differences in font rendering do
    // not matter. The cell's text is 101.
    for (int x = data.left(); x <= data.right(); ++x)
        for (int y = data.top(); y <= data.bottom(); ++y)
            if (qGray(pixel({x, y}).rgb()) < 128)
                ++ink;
    EXPECT_GT(ink, 10);
    // Cells outside the grid's data stay empty: the blank area right of the last column.
    if (g.GridWidth() + 5 < g.viewport()->width()) {
        EXPECT_EQ(pixel({g.GridWidth() + 3, data.center().y()}), background);
    }
}

TEST(GridWidget, SizingHitTest)
{
    // Gives the test access to the protected hit test. The pos and ofs outputs are needed for the
    // call but not compared.
    struct Probe : GridTestGrid
    {
        Probe() : GridTestGrid(20, 20, {300, 200}) {}
        std::pair<TGridState, int> At(int x, int y)
        {
            TGridState state;
            int index, pos, ofs;
            HitTestSizing(x, y, state, index, pos, ofs, CalcDrawInfo());
            return {state, index};
        }
    } g;
    g.SetOptions(g.Options() | goColSizing | goRowSizing);
    g.ShowFocused();
    // Line width 1: margin 3, reach 7 around each boundary (column 1 ends at 129).
    struct Case
    {
        int x, y;
        TGridState state;
        int index;
    } cases[] = {
        {126, 10, gsColSizing, 1}, {132, 10, gsColSizing, 1},
        {125, 10, gsNormal, -1},   {133, 10, gsColSizing, 1},
        {134, 10, gsNormal, -1},   {126, 60, gsNormal, -1}, // not in the fixed row
        {10, 49, gsRowSizing, 1},  {20, 12, gsNormal, -1},  // fixed rows are not sized
        {298, 10, gsColSizing, 4},                          // the column cut off at the client edge
    };
    for (const Case &c : cases) {
        const auto [state, index] = g.At(c.x, c.y);
        EXPECT_EQ(int(state), int(c.state)) << c.x << "," << c.y;
        EXPECT_EQ(index, c.index) << c.x << "," << c.y;
    }
    g.SetOptions(g.Options() & ~TGridOptions(goColSizing | goRowSizing));
    // The position that hit column 1 above must miss once sizing is switched off.
    EXPECT_EQ(g.At(126, 10).first, gsNormal);
}

TEST(GridWidget, ColWidthForText)
{
    GridTestGrid g;
    const QFontMetrics fm(g.font());
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    // The width is the larger of so many digits 0 and the caption, plus 4 pixels. An empty caption
    // leaves the digits to decide, and below a long caption outweighs a single digit.
    EXPECT_EQ(g.TextWidthToColWidth(10, QString()), 10 * zero + 4);
    const QString caption = QStringLiteral("A rather long caption");
    EXPECT_EQ(g.TextWidthToColWidth(1, caption), fm.horizontalAdvance(caption) + 4);
}
