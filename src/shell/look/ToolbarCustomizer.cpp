/*
 * A dialog that edits toolbars live: a tick shows or hides a toolbar, and each edit of its
 * commands reaches the toolbar at once, so nothing is left to confirm on closing. Choosing a
 * toolbar loads its actions into ItemList; the editing methods change ItemList first and
 * ApplyItems then rebuilds the toolbar from it. List items carry plain pointers to their actions,
 * null standing for a separator, so toolbars and actions must stay alive while the dialog is in
 * use.
 */
#include "ToolbarCustomizer.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list item's command; none for a separator.
QAction *ActionOf(const QListWidgetItem *item)
{
    // The cast holds because ItemFor stores nothing but a QAction or null under this role.
    return static_cast<QAction *>(item->data(Qt::UserRole).value<QObject *>());
}

QString CaptionOf(const QAction *a)
{
    // An action with a menu goes by the menu's title. "&Open" becomes "Open", and without any text
    // the object name keeps the row from being blank.
    QString text = a->menu() ? a->menu()->title() : a->text();
    text.remove(QLatin1Char('&'));
    return text.isEmpty() ? a->objectName() : text;
}

} // namespace

TToolbarCustomizer::TToolbarCustomizer(const QList<QToolBar *> &Toolbars,
                                       const QList<QAction *> &Commands, QWidget *parent)
    : QDialog(parent), FToolbars(Toolbars)
{
    setObjectName(QStringLiteral("ToolbarCustomizer"));
    setWindowTitle(QStringLiteral("Customize Toolbars"));

    ToolbarList = new QListWidget(this);
    ToolbarList->setObjectName(QStringLiteral("ToolbarList"));
    for (QToolBar *bar : FToolbars) {
        auto *item = new QListWidgetItem(bar->windowTitle(), ToolbarList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isVisibleTo() gives the toolbar's own state, so a shown toolbar is ticked even while its
        // window is hidden.
        item->setCheckState(bar->isVisibleTo(bar->parentWidget()) ? Qt::Checked : Qt::Unchecked);
    }
    ItemList = new QListWidget(this);
    ItemList->setObjectName(QStringLiteral("ToolbarItemList"));
    CommandList = new QListWidget(this);
    CommandList->setObjectName(QStringLiteral("CommandList"));
    for (QAction *a : Commands)
        CommandList->addItem(ItemFor(a));

    AddButton = new QPushButton(QStringLiteral("<< &Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    SeparatorButton = new QPushButton(QStringLiteral("&Separator"), this);
    SeparatorButton->setObjectName(QStringLiteral("SeparatorButton"));
    RemoveButton = new QPushButton(QStringLiteral("&Remove >>"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    UpButton = new QPushButton(QStringLiteral("Move &Up"), this);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    DownButton = new QPushButton(QStringLiteral("Move &Down"), this);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {AddButton, SeparatorButton, RemoveButton, UpButton, DownButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *grid = new QGridLayout;
    // The buddy gives the "&" letter its effect: Alt+T puts the focus into ToolbarList.
    const auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Toolbars:", ToolbarList), 0, 0);
    grid->addWidget(label("&Commands on the toolbar:", ItemList), 0, 1);
    grid->addWidget(label("A&vailable commands:", CommandList), 0, 3);
    grid->addWidget(ToolbarList, 1, 0);
    grid->addWidget(ItemList, 1, 1);
    grid->addLayout(buttons, 1, 2);
    grid->addWidget(CommandList, 1, 3);
    // The toolbar names are short; the two command lists share the width.
    ToolbarList->setMaximumWidth(ToolbarList->fontMetrics().horizontalAdvance(QLatin1Char('M')) *
                                 12);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
    resize(820, 440);

    // The Close button has the reject role, hence this signal; the edits are already applied, so
    // the dialog ends as accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::accept);
    connect(ToolbarList, &QListWidget::currentRowChanged, this, [this] { FillToolbarItems(); });
    // Connected after the list was filled, so setting the first ticks does not show or hide
    // anything.
    connect(ToolbarList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = ToolbarList->row(item);
        if (row >= 0 && row < FToolbars.size())
            FToolbars[row]->setVisible(item->checkState() == Qt::Checked);
    });
    connect(ItemList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(CommandList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(CommandList, &QListWidget::itemDoubleClicked, this, [this] { AddCommand(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddCommand(); });
    connect(SeparatorButton, &QPushButton::clicked, this, [this] { AddSeparator(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveCommand(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveCommand(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveCommand(1); });
    // Going from row -1 to 0 emits currentRowChanged, which fills ItemList; the connections must
    // therefore exist by now. Without toolbars no signal comes, so the buttons get their first
    // state from the call below.
    ToolbarList->setCurrentRow(FToolbars.isEmpty() ? -1 : 0);
    UpdateButtons();
}

// The new item belongs to no list yet: the caller must insert it, which hands over the ownership.
QListWidgetItem *TToolbarCustomizer::ItemFor(QAction *Action)
{
    auto *item = new QListWidgetItem;
    if (Action) {
        item->setText(CaptionOf(Action));
        item->setIcon(Action->icon());
    } else {
        item->setText(QStringLiteral("---- separator ----"));
    }
    item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(Action));
    return item;
}

QToolBar *TToolbarCustomizer::CurrentToolbar() const
{
    // Row i stands for FToolbars[i], in the order the constructor added them; sorting ToolbarList
    // would break this.
    const int row = ToolbarList->currentRow();
    return row >= 0 && row < FToolbars.size() ? FToolbars[row] : nullptr;
}

void TToolbarCustomizer::FillToolbarItems()
{
    ItemList->clear();
    // A separator is loaded as null, not as its action, since ApplyItems has the toolbar make new
    // separators.
    if (QToolBar *bar = CurrentToolbar())
        for (QAction *a : bar->actions())
            ItemList->addItem(ItemFor(a->isSeparator() ? nullptr : a));
    UpdateButtons();
}

void TToolbarCustomizer::ApplyItems()
{
    QToolBar *bar = CurrentToolbar();
    if (!bar)
        return;
    // Passes on the whole list, not just the change, so the toolbar ends up in exactly the order
    // shown.
    QList<QAction *> items;
    for (int i = 0; i < ItemList->count(); ++i)
        items << ActionOf(ItemList->item(i));
    SetToolbarItems(bar, items);
}

void TToolbarCustomizer::UpdateButtons()
{
    const bool bar = CurrentToolbar() != nullptr;
    const int row = ItemList->currentRow();
    AddButton->setEnabled(bar && CommandList->currentRow() >= 0);
    SeparatorButton->setEnabled(bar);
    RemoveButton->setEnabled(bar && row >= 0);
    UpButton->setEnabled(bar && row > 0);
    // Of three rows, row 0 can only go down and row 2 only up; with no row selected (-1) neither
    // button works.
    DownButton->setEnabled(bar && row >= 0 && row < ItemList->count() - 1);
}

void TToolbarCustomizer::AddCommand()
{
    const QListWidgetItem *chosen = CommandList->currentItem();
    // A double click in CommandList gets here without the Add button, so its enabled state is no
    // protection.
    if (!CurrentToolbar() || !chosen)
        return;
    QAction *a = ActionOf(chosen);
    // A command appears once on a toolbar.
    for (int i = 0; i < ItemList->count(); ++i)
        if (ActionOf(ItemList->item(i)) == a) {
            // Adding a command that is already there selects its row and leaves the toolbar alone.
            ItemList->setCurrentRow(i);
            return;
        }
    // Goes after the selected row; with none selected, -1 + 1 puts it first.
    const int at = ItemList->currentRow() + 1;
    ItemList->insertItem(at, ItemFor(a));
    // Selecting after the insertion makes UpdateButtons run with the new count.
    ItemList->setCurrentRow(at);
    ApplyItems();
}

void TToolbarCustomizer::AddSeparator()
{
    if (!CurrentToolbar())
        return;
    const int at = ItemList->currentRow() + 1;
    // Separators are not checked for duplicates: a toolbar may have several.
    ItemList->insertItem(at, ItemFor(nullptr));
    ItemList->setCurrentRow(at);
    ApplyItems();
}

void TToolbarCustomizer::RemoveCommand()
{
    const int row = ItemList->currentRow();
    if (row < 0)
        return;
    // takeItem() gives up the list's ownership, so the item has to be deleted here.
    delete ItemList->takeItem(row);
    ApplyItems();
    // Move Down depends on the count too, so the buttons are worked out again once the row is
    // gone, even if the current row number is unchanged.
    UpdateButtons();
}

void TToolbarCustomizer::MoveCommand(int Delta)
{
    const int row = ItemList->currentRow();
    const int to = row + Delta;
    if (row < 0 || to < 0 || to >= ItemList->count())
        return;
    // The target row counts in the list without the item, which suits both directions: in A B C,
    // moving A down leaves B C and inserts at 1, giving B A C; moving C up leaves A B and inserts
    // at 1, giving A C B.
    QListWidgetItem *item = ItemList->takeItem(row);
    ItemList->insertItem(to, item);
    // Taking the item out moved the selection to another row; this brings it back, so repeated
    // clicks move the same command.
    ItemList->setCurrentRow(to);
    ApplyItems();
}

void TToolbarCustomizer::SetToolbarItems(QToolBar *Toolbar, const QList<QAction *> &Items)
{
    // actions() returns a list of its own, so removing from the toolbar does not disturb the loop.
    for (QAction *old : Toolbar->actions()) {
        Toolbar->removeAction(old);
        // removeAction() deletes nothing. Commands may be in use elsewhere and are only taken off;
        // separators the toolbar made itself would pile up with every edit, so they go.
        if (old->isSeparator() && old->parent() == Toolbar)
            old->deleteLater();
    }
    for (QAction *a : Items) {
        if (!a) {
            Toolbar->addSeparator();
            continue;
        }
        Toolbar->addAction(a);
        // The toolbar makes a new button each time an action is added, so the popup mode must be
        // set again after every rebuild. InstantPopup opens the menu on a press anywhere on the
        // button.
        if (a->menu())
            if (auto *button = qobject_cast<QToolButton *>(Toolbar->widgetForAction(a)))
                button->setPopupMode(QToolButton::InstantPopup);
    }
}
