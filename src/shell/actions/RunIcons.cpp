/*
 * Paints command pictures from vector shapes instead of loading image files. DrawnRunIcon looks
 * the command name up in a table of drawing functions and hands the match to Render, which runs it
 * once for each of four pixel sizes. The shapes share one 24-unit coordinate square, so a picture
 * is written once and its parts are placed by plain numbers. Within a picture, later shapes cover
 * earlier ones, so the order of the calls matters.
 */
#include "shell/actions/RunIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QColor kGreen(46, 160, 67), kGreenEdge(24, 105, 40);
const QColor kRed(214, 52, 48), kRedEdge(150, 28, 26);
const QColor kBlue(45, 112, 200), kBlueEdge(25, 70, 140);
const QColor kOrange(230, 130, 30), kOrangeEdge(160, 85, 10);

// Shapes are drawn on a 24-unit square and scaled to each size.
using TDraw = std::function<void(QPainter &)>;

// Points right, with its height fixed at y 4 to 20 and its apex on the middle line. Only the
// horizontal placing varies: left 5 and width 15 put the apex at x 20.
void Triangle(QPainter &p, qreal left, qreal width)
{
    QPainterPath path;
    path.moveTo(left, 4);
    path.lineTo(left + width, 12);
    path.lineTo(left, 20);
    path.closeSubpath();
    p.setPen(QPen(kGreenEdge, 1.2));
    p.setBrush(kGreen);
    p.drawPath(path);
}

// The caret's bar, in a colour that stands out on the light and the dark toolbars alike.
void Bar(QPainter &p, qreal x)
{
    p.setPen(QPen(kBlueEdge, 0.8));
    p.setBrush(kBlue);
    p.drawRect(QRectF(x, 4, 2.5, 16));
}

void Pencil(QPainter &p)
{
    // A small pencil in the lower right corner: the run that leaves the results editable.
    p.save();
    // Moves the origin to (17, 17) and turns the x axis up to the right, so the pencil can be laid
    // out flat. Its point at local (6, 0) lands near (21.2, 12.8). The save and restore around
    // this keep the turn from reaching shapes drawn later.
    p.translate(17, 17);
    p.rotate(-45);
    p.setPen(QPen(kOrangeEdge, 0.8));
    p.setBrush(kOrange);
    p.drawRect(QRectF(-5, -1.8, 8, 3.6));
    QPainterPath tip;
    tip.moveTo(3, -1.8);
    tip.lineTo(6, 0);
    tip.lineTo(3, 1.8);
    tip.closeSubpath();
    p.setBrush(QColor(240, 220, 180));
    p.drawPath(tip);
    p.restore();
}

// Draws each size afresh rather than shrinking one bitmap, so edges are smoothed for the actual
// pixels. One unit is 2 pixels at size 48 and two thirds of a pixel at 16.
QIcon Render(const TDraw &draw)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon DrawnRunIcon(const QString &ActionName)
{
    // Built on the first call and kept; the icons themselves are rendered again on each call.
    static const QHash<QString, TDraw> pictures = {
        {QStringLiteral("ScriptRunAction"), [](QPainter &p) { Triangle(p, 5, 15); }},
        {QStringLiteral("ScriptRunFromCaretAction"),
         [](QPainter &p) {
             // The bar covers x 3 to 5.5 and the triangle 8 to 21, so the run starts at the caret.
             // The single run below puts its bar after the triangle instead.
             Bar(p, 3);
             Triangle(p, 8, 13);
         }},
        {QStringLiteral("ScriptRunSingleAction"),
         [](QPainter &p) {
             Triangle(p, 4, 13);
             Bar(p, 18.5);
         }},
        {QStringLiteral("ScriptRunSelectionAction"),
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(120, 170, 235));
             // The band spans y 7 to 17, so the triangle drawn over it, y 4 to 20, stands out
             // above and below.
             p.drawRect(QRectF(2, 7, 20, 10));
             Triangle(p, 7, 12);
         }},
        {QStringLiteral("ScriptRunEditAction"),
         [](QPainter &p) {
             Triangle(p, 3, 13);
             Pencil(p);
         }},
        {QStringLiteral("ScriptRunEditSingleAction"),
         [](QPainter &p) {
             Triangle(p, 2, 11);
             Bar(p, 14);
             // Last, because the pencil's body reaches back over the bar.
             Pencil(p);
         }},
        {QStringLiteral("ScriptStopAction"),
         [](QPainter &p) {
             p.setPen(QPen(kRedEdge, 1.2));
             p.setBrush(kRed);
             p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
         }},
        {QStringLiteral("ScriptStartTransactionAction"),
         [](QPainter &p) {
             p.setPen(QPen(kBlueEdge, 1.2));
             p.setBrush(kBlue);
             p.drawEllipse(QRectF(3, 3, 18, 18));
             p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
             p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
         }},
        {QStringLiteral("ScriptCommitAction"),
         [](QPainter &p) {
             QPainterPath tick;
             tick.moveTo(4, 12.5);
             tick.lineTo(9.5, 18);
             tick.lineTo(20, 6);
             p.setBrush(Qt::NoBrush);
             // The same tick is stroked twice: 5 units wide in the dark colour, then 3 in the
             // light one, which leaves an edge of 1 unit on each side.
             p.setPen(QPen(kGreenEdge, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPath(tick);
             p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPath(tick);
         }},
        {QStringLiteral("ScriptRollbackAction"),
         [](QPainter &p) {
             // A turning-back arrow.
             QPainterPath arc;
             arc.moveTo(8, 8);
             arc.cubicTo(16, 4, 22, 10, 18, 17);
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kRed, 3.2, Qt::SolidLine, Qt::RoundCap));
             p.drawPath(arc);
             QPainterPath head;
             // Drawn after the arc, so the head hides the arc's blunt start at (8, 8).
             head.moveTo(2.5, 8.5);
             head.lineTo(10, 3);
             head.lineTo(10, 14);
             head.closeSubpath();
             p.setPen(QPen(kRedEdge, 0.8));
             p.setBrush(kRed);
             p.drawPath(head);
         }},
    };
    const auto it = pictures.constFind(ActionName);
    return it == pictures.constEnd() ? QIcon() : Render(*it);
}
