#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// A borderless balloon that shows a text and hides at a click. Placing and showing it are the
// caller's.
class THelpPopupForm : public QWidget
{
    Q_OBJECT
public:
    explicit THelpPopupForm(QWidget *parent = nullptr);

    // Shows the text and sizes the window to it: the text measured as one block (line breaks
    // kept, tabs expanded, no wrapping) plus the label's margins and 4 pixels each way.
    void SetText(const QString &Text);

    QFrame *Panel = nullptr;
    QLabel *HelpTextLabel = nullptr;
    static constexpr int LabelMargin = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
