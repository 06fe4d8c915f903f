#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// "Tab Order and Names": the tab captions in a list the user reorders (buttons or drag and
// drop) and renames in place ("E"). Each item carries its tab page (Qt::UserRole).
class TTabOrderForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTabOrderForm(QWidget *parent = nullptr);

    void AddTab(const QString &Caption, QWidget *Page);
    void SelectRow(int Row);
    int Count() const;
    QString Caption(int Row) const;
    QWidget *Page(int Row) const;

    void UpButtonClick();
    void DownButtonClick();
    // Opens the in-place editor on the selected item (none selected: nothing).
    void EditButtonClick();
    QLineEdit *InPlaceEditor() const { return FEditor; }

    // OK keeps an open edit's text, Cancel drops it.
    void done(int r) override;
    // Closes an open in-place edit, keeping its text or not.
    void FinishEdit(bool Keep) { CloseEdit(Keep); }

    QListWidget *TabList;

private:
    void Move(int From, int To);
    void CloseEdit(bool Keep);
    QLineEdit *FEditor = nullptr;
    int FEditRow = -1;
};
