#pragma once

#include <QLineEdit>

// A folder option: the folder as text, with a button that opens the folder chooser at the
// text's folder. A chosen folder ends with a path delimiter, as the exit check leaves a typed
// one.
class TOptionFolderEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TOptionFolderEdit(QWidget *parent = nullptr);

    // The button's command ("..." at the edit's right end).
    QAction *ChooseAction() const { return FChoose; }

private:
    void ChooseFolder();

    QAction *FChoose;
};
