/*
 * A dialog whose list is both the display and the result: the caller fills it with AddTab, runs
 * it, then reads captions and pages back row by row in their new order. The buttons act on the
 * current row and reach the list through Move and the in-place editor. FEditor and FEditRow
 * describe the one open edit and are set and cleared together, and CloseEdit ends it before a
 * button moves a row, another edit opens or the dialog closes.
 */
#include "TabOrderForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TTabOrderForm::TTabOrderForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TabOrderForm"));
    setWindowTitle(QStringLiteral("Tab Order and Names"));
    setMinimumSize(300, 200);
    TabList = new QListWidget(this);
    TabList->setObjectName(QStringLiteral("TabList"));
    // Drags move items inside the list (autoscroll near the edges comes with the view).
    TabList->setDragDropMode(QAbstractItemView::InternalMove);
    TabList->setDefaultDropAction(Qt::MoveAction);
    TabList->setAutoScroll(true);
    auto *up = new QPushButton(QStringLiteral("\u25B2"), this);
    up->setObjectName(QStringLiteral("UpButton"));
    auto *down = new QPushButton(QStringLiteral("\u25BC"), this);
    down->setObjectName(QStringLiteral("DownButton"));
    auto *edit = new QPushButton(QStringLiteral("E"), this);
    edit->setObjectName(QStringLiteral("EditButton"));
    edit->setToolTip(QStringLiteral("Edit"));
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    for (QPushButton *b : {up, down, edit})
        b->setFixedWidth(32);
    connect(up, &QPushButton::clicked, this, &TTabOrderForm::UpButtonClick);
    connect(down, &QPushButton::clicked, this, &TTabOrderForm::DownButtonClick);
    connect(edit, &QPushButton::clicked, this, &TTabOrderForm::EditButtonClick);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addWidget(edit);
    side->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(TabList, 1);
    body->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(340, 300);
}

void TTabOrderForm::AddTab(const QString &Caption, QWidget *Page)
{
    auto *item = new QListWidgetItem(Caption, TabList);
    // Stored as a plain QObject pointer, the type Page() must ask the variant for before it casts
    // back to QWidget. The item does not own the page.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(Page)));
}

void TTabOrderForm::SelectRow(int Row)
{
    TabList->setCurrentRow(Row);
}

int TTabOrderForm::Count() const
{
    return TabList->count();
}

QString TTabOrderForm::Caption(int Row) const
{
    return TabList->item(Row)->text();
}

QWidget *TTabOrderForm::Page(int Row) const
{
    return qobject_cast<QWidget *>(TabList->item(Row)->data(Qt::UserRole).value<QObject *>());
}

void TTabOrderForm::Move(int From, int To)
{
    // FEditRow is a row number, so the edit must end before rows shift, or its text would land on
    // another item.
    CloseEdit(true);
    // takeItem hands the item over without deleting it and insertItem gives it back to the list.
    // To counts rows after the removal: with A, B, C, Move(0, 1) leaves B, C and inserts A at 1,
    // giving B, A, C.
    QListWidgetItem *item = TabList->takeItem(From);
    TabList->insertItem(To, item);
    TabList->setCurrentRow(To);
}

void TTabOrderForm::UpButtonClick()
{
    const int i = TabList->currentRow();
    // Row 0 has nowhere to go and -1 means no current item. A current item can also be unselected,
    // and then nothing moves.
    if (i > 0 && TabList->currentItem()->isSelected())
        Move(i, i - 1);
}

void TTabOrderForm::DownButtonClick()
{
    const int i = TabList->currentRow();
    if (i >= 0 && i < TabList->count() - 1 && TabList->currentItem()->isSelected())
        Move(i, i + 1);
}

void TTabOrderForm::EditButtonClick()
{
    QListWidgetItem *item = TabList->currentItem();
    if (!item || !item->isSelected())
        return;
    // Keeps the text of an edit still open on another row, before FEditor is overwritten.
    CloseEdit(true);
    FEditRow = TabList->row(item);
    // A child of the viewport, because visualItemRect gives viewport coordinates.
    FEditor = new QLineEdit(item->text(), TabList->viewport());
    FEditor->setObjectName(QStringLiteral("InPlaceEditor"));
    FEditor->setGeometry(TabList->visualItemRect(item));
    FEditor->selectAll();
    FEditor->show();
    FEditor->setFocus();
    connect(FEditor, &QLineEdit::returnPressed, this, [this] { CloseEdit(true); });
}

void TTabOrderForm::CloseEdit(bool Keep)
{
    if (!FEditor)
        return;
    if (Keep && FEditRow >= 0 && FEditRow < TabList->count())
        TabList->item(FEditRow)->setText(FEditor->text());
    // Deleted later, since returnPressed of this very editor can be what called us; hiding it
    // takes it off the screen at once.
    FEditor->deleteLater();
    FEditor->hide();
    FEditor = nullptr;
    FEditRow = -1;
}

void TTabOrderForm::done(int r)
{
    // OK, Cancel and Escape all end here. The edit is closed first so the list holds the final
    // caption when the dialog returns.
    CloseEdit(r == QDialog::Accepted);
    QDialog::done(r);
}
