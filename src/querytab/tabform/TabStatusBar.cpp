/*
 * Builds the single-line bar at the foot of a query tab and fills its panes. The constructor
 * creates the panes as children of the bar, so Qt deletes them with it, and then places them in
 * display order, split between the left side and the permanent right side. Later changes go
 * through SetPane, which takes a plain QWidget and finds out by cast whether it is a label or a
 * tool button, so callers treat both kinds alike; PaneCaption reads the text back the same way.
 */
#include "TabStatusBar.h"

#include "ElidedLabel.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

QLabel *NewPane(QWidget *parent, const char *name, QLabel *l = nullptr)
{
    // A caller may hand in its own label subclass to get the same frame and margins; a plain
    // QLabel is made only when none is given.
    if (!l)
        l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setContentsMargins(3, 0, 3, 0);
    return l;
}

QToolButton *NewButtonPane(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

TTabStatusBar::TTabStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("RzStatusBar1"));
    setSizeGripEnabled(false);
    ScriptTimePanel = NewPane(this, "ScriptTimePanel");
    ScriptRecordsAffectedPanel = NewPane(this, "ScriptRecordsAffectedPanel");
    // A message longer than the pane (the formatter's, or any beside the schema browser) is
    // cut with an ellipsis and shown whole in the tooltip: the bar stays one line high.
    ScriptMessagePanel = NewPane(this, "ScriptMessagePanel", new TElidedLabel(this));
    ScriptMessagePanel->setMinimumWidth(40);
    RunningStatus = NewButtonPane(this, "RunningStatus");
    RunningStatus->setText(QStringLiteral("00:00:00"));
    ScriptStatusPanel = NewButtonPane(this, "ScriptStatusPanel");
    CaretPosPanel = NewPane(this, "CaretPosPanel");
    CaretPosPanel->setAlignment(Qt::AlignCenter);

    ShowGridViewRzToolButton = NewButtonPane(this, "ShowGridViewRzToolButton");
    ShowGridViewRzToolButton->setToolTip(QStringLiteral("Changes View"));
    ShowGridViewRzToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // InstantPopup opens the menu on the press itself, so the button needs no action of its own.
    ShowGridViewRzToolButton->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ShowDataGridMenuItem = PopupMenu1->addAction(QStringLiteral("Show DataGrid"));
    ShowTextViewMenuItem = PopupMenu1->addAction(QStringLiteral("Show Text View"));
    ShowLogViewMenuItem = PopupMenu1->addAction(QStringLiteral("Show Log View"));
    ShowGridViewRzToolButton->setMenu(PopupMenu1);

    addWidget(ScriptTimePanel);
    addWidget(ScriptRecordsAffectedPanel);
    // The stretch of 1 gives this pane the spare width, while the other panes keep their own size.
    addWidget(ScriptMessagePanel, 1);
    // Permanent widgets sit at the right end and stay visible while QStatusBar shows a temporary
    // message, which covers the widgets added with addWidget.
    addPermanentWidget(RunningStatus);
    addPermanentWidget(ScriptStatusPanel);
    addPermanentWidget(CaretPosPanel);
    addPermanentWidget(ShowGridViewRzToolButton);
}

void TTabStatusBar::SetPane(QWidget *Pane, const TPaneText &Text, bool FitWidth, int MinWidth)
{
    // A caption 60 pixels wide asks for 75.
    int width = Pane->fontMetrics().horizontalAdvance(Text.Caption) + 15;
    if (auto *l = qobject_cast<QLabel *>(Pane)) {
        l->setText(Text.Caption);
    } else if (auto *b = qobject_cast<QToolButton *>(Pane)) {
        b->setText(Text.Caption);
        // The icon and frame of a button need room too, so its size hint wins when larger. It is
        // read after setText because it depends on the new caption.
        width = std::max(width, b->sizeHint().width());
    }
    Pane->setToolTip(Text.Hint);
    // Without FitWidth the pane keeps its present width, also one fixed by an earlier call.
    if (FitWidth)
        Pane->setFixedWidth(std::max(width, MinWidth));
    Pane->update();
}

QString TTabStatusBar::PaneCaption(const QWidget *Pane)
{
    if (auto *l = qobject_cast<const QLabel *>(Pane))
        return l->text();
    if (auto *b = qobject_cast<const QToolButton *>(Pane))
        return b->text();
    return QString();
}
