// Times 1,000 page-downs, each followed by a full repaint of a 1920 x 1080 viewport, and a
// jump to the last row, on grids of 20 columns and 100, 1,000,000 and 100,000,000 rows; then
// the jump to the end and page-ups on a million rows whose second half is hidden.
// The cells are formatted numbers produced while painting, as a result grid would.
#include "resultgrid/gridbase/CustomDrawGridEx.h"

#include "../BenchResult.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

class BenchGrid : public TCustomDrawGridEx
{
public:
    BenchGrid(int rows, bool text) : m_text(text)
    {
        setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        SetBorderStyle(bsNone);
        SetCounts(20, rows + 1);
        SetColWidths(0, 90);
        m_raw = QRawFont::fromFont(font());
        resize(1920, 1080);
    }

protected:
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState) override
    {
        if (!m_text)
            return; // the base alone: backgrounds, lines, states
        QPainter *p = Canvas();
        QString text;
        if (ARow == 0)
            text = ACol == 0 ? QString() : QStringLiteral("Column %1").arg(ACol);
        else if (ACol == 0)
            text = QString::number(ARow);
        else
            text = QString::number(double(ARow) * 1.25 + ACol, 'f', 2);
        // Right-aligned on the baseline as one glyph run: numbers need no shaping, so the
        // glyphs come straight from the font's character map.
        const QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
        const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions(glyphs.size());
        qreal width = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            positions[i] = QPointF(width, 0);
            width += advances[i].x();
        }
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const qreal x = ARect.right() - 3 - width;
        const qreal y = ARect.top() + (ARect.height() + m_raw.ascent() - m_raw.descent()) / 2;
        p->drawGlyphRun(QPointF(x, y), run);
    }

private:
    bool m_text;
    QRawFont m_raw;
};

void PressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

// Runs the three sizes and returns the largest-to-smallest ratio of the per-repaint time.
bool RunSeries(bool text, double &ratio, double &largest)
{
    const int sizes[] = {100, 1000000, 100000000};
    const int pages = 1000;
    double perRepaint[3] = {};
    std::printf("%s\n",
                text ? "cells with formatted numbers" : "empty cells (the grid base alone)");
    std::printf("%-12s %14s %14s %16s %10s\n", "rows", "page+paint ms", "paint-only ms",
                "jump-to-end ms", "top row");
    for (int i = 0; i < 3; ++i) {
        BenchGrid grid(sizes[i], text);
        grid.show();
        grid.setFocus();
        QApplication::processEvents();
        QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        grid.viewport()->render(&image); // warm up glyph caches

        // Best of three rounds, so that other work on the machine does not decide the figure.
        QElapsedTimer t;
        double pageMs = 1e9;
        double paintMs = 1e9;
        for (int round = 0; round < 3; ++round) {
            PressKey(&grid, Qt::Key_Home, Qt::ControlModifier);
            t.start();
            for (int k = 0; k < pages; ++k) {
                PressKey(&grid, Qt::Key_PageDown);
                grid.viewport()->render(&image);
            }
            pageMs = std::min(pageMs, double(t.nsecsElapsed()) / 1e6 / pages);
            t.restart();
            for (int k = 0; k < pages; ++k)
                grid.viewport()->render(&image);
            paintMs = std::min(paintMs, double(t.nsecsElapsed()) / 1e6 / pages);
        }
        perRepaint[i] = pageMs;

        t.restart();
        PressKey(&grid, Qt::Key_End, Qt::ControlModifier);
        grid.viewport()->render(&image);
        const double jumpMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("%-12d %14.3f %14.3f %16.3f %10d\n", sizes[i], pageMs, paintMs, jumpMs,
                    grid.TopRow());
        // Each size's page step beside the smallest grid's from the same run.
        const std::string what = std::string(text ? "numbers" : "empty cells") + ", " +
                                 std::to_string(sizes[i]) + " rows";
        if (i == 0)
            BenchResult((what + ", page down + paint").c_str(), pageMs, "ms", "<5");
        else
            BenchResult((what + ", page down + paint").c_str(), pageMs, perRepaint[0], "ms",
                        "x<=1.2 <5");
        BenchResult((what + ", jump to the last row + paint").c_str(), jumpMs, "ms", "none");
        if (grid.Row() != sizes[i]) {
            std::fprintf(stderr, "jump to end failed: row %d\n", grid.Row());
            return false;
        }
    }
    ratio = perRepaint[2] / perRepaint[0];
    largest = perRepaint[2];
    std::printf("largest / smallest per repaint: %.2f (target <= 1.2); largest %.3f ms "
                "(target < 5)\n\n",
                ratio, largest);
    return true;
}

// A million rows with the second half hidden (height 0): the jump to the end and page-ups
// from there must pass over the hidden rows in a step, not one by one.
bool RunHiddenHalf()
{
    const int rows = 1000000;
    BenchGrid grid(rows, true);
    QElapsedTimer t;
    t.start();
    grid.BeginUpdate();
    for (int r = rows / 2; r < rows; ++r)
        grid.SetRowHeights(r, 0);
    grid.EndUpdate();
    const double hideMs = double(t.nsecsElapsed()) / 1e6;
    grid.show();
    grid.setFocus();
    QApplication::processEvents();
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image);

    std::printf("1,000,000 rows, rows 500,000 to 999,999 hidden (hiding them took %.1f ms)\n",
                hideMs);
    double endMs = 1e9;
    double pageUpWorst = 0;
    double pageUpSum = 0;
    int pageUps = 0;
    double pageDownWorst = 0;
    for (int round = 0; round < 3; ++round) {
        PressKey(&grid, Qt::Key_Home, Qt::ControlModifier);
        grid.viewport()->render(&image);
        t.restart();
        PressKey(&grid, Qt::Key_End, Qt::ControlModifier);
        grid.viewport()->render(&image);
        endMs = std::min(endMs, double(t.nsecsElapsed()) / 1e6);
        if (grid.Row() != rows) {
            std::fprintf(stderr, "jump to end failed: row %d\n", grid.Row());
            return false;
        }
        for (int k = 0; k < 20; ++k) {
            t.restart();
            PressKey(&grid, Qt::Key_PageUp);
            grid.viewport()->render(&image);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            pageUpWorst = std::max(pageUpWorst, ms);
            pageUpSum += ms;
            ++pageUps;
        }
        // Page-downs from the visible rows back over the hidden ones to the last row.
        grid.SetRow(rows / 2 - 100);
        for (int k = 0; k < 10; ++k) {
            t.restart();
            PressKey(&grid, Qt::Key_PageDown);
            grid.viewport()->render(&image);
            pageDownWorst = std::max(pageDownWorst, double(t.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("jump to end + paint: %.3f ms (best of 3); page up + paint: mean %.3f ms, worst "
                "%.3f ms; page down over the hidden rows + paint: worst %.3f ms (target < 5)\n\n",
                endMs, pageUpSum / pageUps, pageUpWorst, pageDownWorst);
    BenchResult("half hidden, jump to the last row + paint", endMs, "ms", "<5");
    BenchResult("half hidden, page up + paint, worst", pageUpWorst, "ms", "<5");
    BenchResult("half hidden, page down over hidden rows, worst", pageDownWorst, "ms", "<5");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double ratio = 0, largest = 0;
    if (!RunSeries(true, ratio, largest) || !RunSeries(false, ratio, largest) || !RunHiddenHalf())
        return 1;
    // The longer numbers of the large grids cost more glyphs; the empty-cell series shows the
    // layout and scrolling cost alone.
    return 0;
}
