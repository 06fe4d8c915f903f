#pragma once

#include <QColor>
#include <QComboBox>

// A pick-only list of the named colours, each shown with a swatch and its name; a colour
// without a name is added as its "$" hexadecimal text.
class TOptionColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TOptionColorBox(QWidget *parent = nullptr);
    QColor Selected() const;
    void SetSelected(const QColor &Color);
};
