#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QPushButton;
class QTreeWidgetItem;
class TKVListView;
class TMainActionList;
class TShortcutEditForm;

// "Keyboard Shortcuts": the visible commands (not the "Focus" and "Favorites" ones) with their
// shortcuts, sortable by either column. Edits act on the live actions at once and are stored
// (the differences from the built-in shortcuts) when the window closes, with Ok, Esc or the
// title bar alike.
class TShortcutListForm : public QDialog
{
public:
    explicit TShortcutListForm(QWidget *parent = nullptr);

    const TMainActionList *ActionList = nullptr; // not owned

    // -1 list order, 0 by command text, 1 by shortcut text (commands without one last).
    void Initialize(int sortColumn);
    int CurrentSortColumn() const { return FCurrentSortColumn; }

    void EditShortcutButtonClick();
    void ClearShortcutButtonClick();
    void ResetButtonClick();

    // Runs the editor modally; tests replace it to answer without a modal loop.
    std::function<int(TShortcutEditForm &)> ExecEditor;

    TKVListView *ShortcutListView;
    QPushButton *EditShortcutButton;
    QPushButton *ClearShortcutButton;
    QPushButton *ResetButton;
    QPushButton *OkButton;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAction *SelectedAction() const;

    int FCurrentSortColumn = 0;
    bool FChanged = false; // an edit, a clear or a reset was made
};
