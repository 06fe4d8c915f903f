#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolBar;

// The toolbar customizer: shows or hides each toolbar and adds, removes and orders its
// commands. Changes apply to the toolbars at once (the layout is stored at shutdown).
class TToolbarCustomizer : public QDialog
{
    Q_OBJECT
public:
    // Toolbars: the customizable ones, in order; Commands: what may be put on them.
    TToolbarCustomizer(const QList<QToolBar *> &Toolbars, const QList<QAction *> &Commands,
                       QWidget *parent = nullptr);

    // Puts Items on Toolbar in order (null: a separator); a submenu's button opens at once.
    static void SetToolbarItems(QToolBar *Toolbar, const QList<QAction *> &Items);

private:
    QToolBar *CurrentToolbar() const;
    void FillToolbarItems();
    void ApplyItems();
    void UpdateButtons();
    void AddCommand();
    void AddSeparator();
    void RemoveCommand();
    void MoveCommand(int Delta);
    static QListWidgetItem *ItemFor(QAction *Action);

    QList<QToolBar *> FToolbars;
    QListWidget *ToolbarList;
    QListWidget *ItemList;
    QListWidget *CommandList;
    QPushButton *AddButton;
    QPushButton *SeparatorButton;
    QPushButton *RemoveButton;
    QPushButton *UpButton;
    QPushButton *DownButton;
};
