/*
 * A grid for widget tests that replaces real data with a map of texts and records what happens to
 * it. Its event handlers serve cell texts, log edits, and note the rectangle and state of each
 * cell drawn. Tests normally call ShowFocused first, then send mouse and key input through the
 * helpers, and call PaintNow before looking at the draw record. Overrides and using-declarations
 * open protected parts of the base grid to the tests.
 */
#pragma once

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/CustomDrawGridEx.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "support/SharedTestStyle.h"

#include <QApplication>
#include <QMap>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <vector>

// A shown, focused grid for widget tests: no border and no scroll bars unless a test asks,
// so the client area is the widget size; cell texts live in a map.
class GridTestGrid : public TCustomDrawGridEx
{
public:
    explicit GridTestGrid(int cols = 5, int rows = 5, QSize size = {400, 300})
    {
        // QWidget does not take ownership of a style, so one shared style can serve many grids.
        setStyle(TestSupport::SharedFusionStyle());
        SetBorderStyle(bsNone);
        SetScrollBars(ssNone);
        SetColCount(cols);
        SetRowCount(rows);
        resize(size);
        // QMap::value returns an empty string for a cell without text and does not insert an
        // entry.
        OnGetEditText = [this](QObject *, int c, int r, QString &v) { v = texts.value({c, r}); };
        OnSetEditText = [this](QObject *, int c, int r, const QString &v) {
            texts[{c, r}] = v;
            edits.push_back(v);
        };
        OnDrawCell = [this](QObject *, int c, int r, const QRect &rect, TGridDrawState s) {
            // Recorded before the canvas check, so the state is noted even when there is no
            // painter.
            drawn[{c, r}] = {rect, s};
            if (QPainter *p = Canvas())
                p->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter, texts.value({c, r}));
        };
    }

    void ShowFocused()
    {
        show();
        activateWindow();
        // Key events go to the focus widget, so the window must be active before setFocus.
        // Processing events then delivers the pending show and focus changes.
        QApplication::setActiveWindow(this);
        setFocus();
        QApplication::processEvents();
    }

    // Paints synchronously and returns the draw states seen.
    void PaintNow()
    {
        // Cleared first, so that what remains comes from this repaint and not from an earlier one.
        drawn.clear();
        viewport()->repaint();
    }

    // For cells on screen: CellRect is empty for a cell scrolled out of view, and its centre is
    // then no place to click.
    QPoint CellCenter(int c, int r) const { return CellRect(c, r).center(); }
    void Click(int c, int r, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, mods, CellCenter(c, r));
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        // Focus may sit in a child such as an in-place editor, so keys go there and not straight
        // to the grid.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    void Type(const QString &text)
    {
        for (QChar ch : text) {
            // Looked up again for each character, because the one before may have moved the focus.
            // toLatin1 gives 0 for characters outside Latin-1, so pass Latin-1 text.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
            QTest::keyClick(target, ch.toLatin1());
            QApplication::processEvents();
        }
    }

    using TCustomGridEx::CanShowEditor;
    using TCustomGridEx::MouseDown;
    using TCustomGridEx::MouseMove;
    using TCustomGridEx::MouseUp;
    using TCustomGridEx::TimerTick;

    struct Drawn
    {
        QRect rect;
        TGridDrawState state;
    };
    QMap<QPair<int, int>, QString> texts;
    std::vector<QString> edits;
    QMap<QPair<int, int>, Drawn> drawn;
    // Read by the overrides below at each call, so a test can change them on a live grid.
    int editLimit = 0;
    TEditStyle style = esSimple;

protected:
    int EditLimit() override { return editLimit; }
    TEditStyle EditStyleFor(int, int) override { return style; }
};
