#pragma once

#include <QDialog>

class QTreeWidget;
class TKVPairList;

// Lists the stored aliases of a login and lets the user add, change and delete them; every
// change goes to the pair list at once.
class TAliasListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAliasListForm(QWidget *parent = nullptr);

    // Rebuilds the rows from PairList, in its order.
    void SetInterface();
    void AddButtonClick();
    void EditButtonClick();
    // Removes every selected alias at once, without a question.
    void DeleteButtonClick();

    TKVPairList *PairList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidget *m_view;
};
