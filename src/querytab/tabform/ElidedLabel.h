#pragma once

#include <QLabel>

// A one-line label that shows what fits of its text, ending in an ellipsis, and the whole text
// as its tooltip while it is cut: a long message never makes its bar taller.
class TElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    // Whether the text is wider than the label shows.
    bool Elided() const;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};
