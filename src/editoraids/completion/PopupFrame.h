#pragma once

#include <QFrame>

// A frameless pop-up placed inside its parent window (a child widget, not a window of its
// own). It is sized from its edges by hand and kept within its parent.
class TPopupFrame : public QFrame
{
public:
    TPopupFrame(QWidget *parent, QSize MinSize, QSize MaxSize);

    // Places the pop-up with its top-left at Below (parent coordinates, under the caret line)
    // when it fits there; else above the line whose top is at LineTop. Then keeps it inside
    // the parent.
    void PlaceAt(QPoint Below, int LineTop);
    // Makes Window the parent (hidden while it moves).
    void AdoptParent(QWidget *Window);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Edges EdgesAt(QPoint pos) const;

    Qt::Edges FDragEdges;
    QPoint FDragStart;
    QRect FStartGeometry;
};
