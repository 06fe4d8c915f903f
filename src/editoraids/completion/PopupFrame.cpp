/*
 * Lets the user resize a child frame by dragging its border, and places it next to a text line
 * inside its parent. A press records the edges under the pointer, the pointer position and the
 * geometry; each move works out a new rectangle from these, and the release clears the edges.
 * While no edge is held, moves only choose the cursor shape.
 */
#include "PopupFrame.h"

#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr int kGrip = 5; // width of the band along each edge that resizes
}

TPopupFrame::TPopupFrame(QWidget *parent, QSize MinSize, QSize MaxSize) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // Together with the one-pixel line this keeps the content out of the grip band, so the mouse
    // events there reach the frame itself.
    setContentsMargins(kGrip - 1, kGrip - 1, kGrip - 1, kGrip - 1);
    setAutoFillBackground(true);
    setMinimumSize(MinSize);
    setMaximumSize(MaxSize);
    // Without tracking, moves would arrive only while a button is down and the resize cursors
    // would not show on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TPopupFrame::AdoptParent(QWidget *Window)
{
    // Returning early for the same parent keeps a visible pop-up from being hidden.
    if (!Window || parentWidget() == Window)
        return;
    hide();
    setParent(Window);
}

void TPopupFrame::PlaceAt(QPoint Below, int LineTop)
{
    QWidget *host = parentWidget();
    if (!host) {
        move(Below);
        return;
    }
    const QSize area = host->size();
    int w = std::min(width(), area.width());
    int h = std::min(height(), area.height());
    // The minimum size applies unless the parent is smaller still: with a minimum width of 200 in
    // a parent 150 wide, the frame gets 150.
    w = std::max(w, std::min(minimumWidth(), area.width()));
    h = std::max(h, std::min(minimumHeight(), area.height()));
    resize(w, h);
    int y = Below.y();
    // In a parent 400 high, a frame of 150 placed at 300 would end at 450; with LineTop at 280 it
    // goes to 130 instead.
    if (y + h > area.height() && LineTop - h >= 0)
        y = LineTop - h; // no room under the caret line: above it
    // When neither side has room the frame slides up and may cover the line. The inner max keeps
    // the upper bound from falling below 0, which std::clamp requires.
    y = std::clamp(y, 0, std::max(area.height() - h, 0));
    const int x = std::clamp(Below.x(), 0, std::max(area.width() - w, 0));
    move(x, y);
    raise();
}

Qt::Edges TPopupFrame::EdgesAt(QPoint pos) const
{
    Qt::Edges edges;
    if (pos.x() < kGrip)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= width() - kGrip)
        edges |= Qt::RightEdge;
    if (pos.y() < kGrip)
        edges |= Qt::TopEdge;
    else if (pos.y() >= height() - kGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

void TPopupFrame::mousePressEvent(QMouseEvent *event)
{
    FDragEdges = EdgesAt(event->position().toPoint());
    FDragStart = event->globalPosition().toPoint();
    FStartGeometry = geometry();
    event->accept();
}

void TPopupFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragEdges) {
        const Qt::Edges edges = EdgesAt(event->position().toPoint());
        const bool diagonalMain =
            (edges == (Qt::TopEdge | Qt::LeftEdge)) || (edges == (Qt::BottomEdge | Qt::RightEdge));
        if (!edges)
            unsetCursor();
        else if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
            setCursor(Qt::SizeHorCursor);
        else if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(diagonalMain ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        return;
    }
    // Global positions are used because the frame moves under the pointer when its left or top
    // edge is dragged. Measuring from the start geometry keeps clamped steps from adding up.
    const QPoint d = event->globalPosition().toPoint() - FDragStart;
    QRect g = FStartGeometry;
    if (FDragEdges & Qt::LeftEdge)
        g.setLeft(
            std::clamp(g.left() + d.x(), g.right() - maximumWidth(), g.right() - minimumWidth()));
    if (FDragEdges & Qt::RightEdge)
        g.setWidth(std::clamp(g.width() + d.x(), minimumWidth(), maximumWidth()));
    if (FDragEdges & Qt::TopEdge)
        g.setTop(std::clamp(g.top() + d.y(), g.bottom() - maximumHeight(),
                            g.bottom() - minimumHeight()));
    if (FDragEdges & Qt::BottomEdge)
        g.setHeight(std::clamp(g.height() + d.y(), minimumHeight(), maximumHeight()));
    if (QWidget *host = parentWidget())
        g = g.intersected(host->rect());
    setGeometry(g);
}

void TPopupFrame::mouseReleaseEvent(QMouseEvent *event)
{
    FDragEdges = {};
    event->accept();
}
