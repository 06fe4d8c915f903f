/*
 * Shows a block of help text in a frameless tooltip-style window that fits the text. Setting a
 * text measures it and resizes the window; the owner then moves and shows it. A click on the
 * window, its frame or its label hides it, and the same object can be filled and shown again.
 */
#include "HelpPopupForm.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

THelpPopupForm::THelpPopupForm(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("HelpPopupForm"));
    setFont(QFont(QStringLiteral("Tahoma")));
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setStyleSheet(QStringLiteral("QFrame#Panel { border-radius: 6px; }"));
    auto *inner = new QVBoxLayout(Panel);
    inner->setContentsMargins(0, 0, 0, 0);
    HelpTextLabel = new QLabel(Panel);
    HelpTextLabel->setObjectName(QStringLiteral("HelpTextLabel"));
    HelpTextLabel->setWordWrap(true);
    HelpTextLabel->setTextFormat(Qt::PlainText);
    HelpTextLabel->setMargin(LabelMargin);
    inner->addWidget(HelpTextLabel);
    layout->addWidget(Panel);
    // The frame and the label cover the window, so clicks land on them and have to be caught
    // there.
    Panel->installEventFilter(this);
    HelpTextLabel->installEventFilter(this);
}

void THelpPopupForm::SetText(const QString &Text)
{
    // The oversized rectangle leaves the text room to keep its own line breaks only.
    const QRect measured = HelpTextLabel->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000),
                                                                     Qt::TextExpandTabs, Text);
    HelpTextLabel->setText(Text);
    // The layout's minimum follows the new text first: the one of a longer text before would
    // keep the window too tall.
    layout()->activate();
    // A text of 300 by 120 pixels gives a window of 320 by 140: 16 for the margins and 4 more each
    // way.
    resize(measured.width() + 2 * LabelMargin + 4, measured.height() + 2 * LabelMargin + 4);
}

bool THelpPopupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void THelpPopupForm::mousePressEvent(QMouseEvent *)
{
    hide();
}
