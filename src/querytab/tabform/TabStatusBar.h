#pragma once

#include "TabPaneTexts.h"

#include <QStatusBar>

class QLabel;
class QMenu;
class QToolButton;

// The status bar of a query tab: time, records affected, message, running time, script
// status, caret position and the result-page button with its menu.
class TTabStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TTabStatusBar(QWidget *parent = nullptr);

    QLabel *ScriptTimePanel;
    QLabel *ScriptRecordsAffectedPanel;
    QLabel *ScriptMessagePanel;
    QToolButton *RunningStatus;
    QToolButton *ScriptStatusPanel;
    QLabel *CaretPosPanel;
    QToolButton *ShowGridViewRzToolButton;
    QMenu *PopupMenu1;
    QAction *ShowDataGridMenuItem;
    QAction *ShowTextViewMenuItem;
    QAction *ShowLogViewMenuItem;

    // Sets a pane's caption and tooltip; FitWidth makes it as wide as the caption plus 15
    // pixels (at least MinWidth).
    static void SetPane(QWidget *Pane, const TPaneText &Text, bool FitWidth, int MinWidth = 0);
    static QString PaneCaption(const QWidget *Pane);
};
