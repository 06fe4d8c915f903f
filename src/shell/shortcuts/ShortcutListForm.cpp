/*
 * Lists the commands with their shortcuts and lets the user edit, clear or reset them. Initialize
 * fills the list from ActionList, which must be set before, and each row keeps its action pointer
 * under Qt::UserRole, where SelectedAction finds it for the edit and clear handlers. Changes go to
 * the actions at once and set FChanged; storing them waits until the dialog closes through done.
 */
#include "shell/shortcuts/ShortcutListForm.h"

#include "foundation/dialogs/Dialogs.h"
#include "shell/actions/MainActionList.h"
#include "shell/shortcuts/ActionListRoutines.h"
#include "shell/shortcuts/HotKeyEdit.h"
#include "shell/shortcuts/KVListView.h"
#include "shell/shortcuts/ShortCutKeys.h"
#include "shell/shortcuts/ShortcutEditForm.h"
#include "shell/shortcuts/ShortcutStore.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString SelectFirst = QStringLiteral("Please select an item from the list.");

} // namespace

TShortcutListForm::TShortcutListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShortcutListForm"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setMinimumSize(400, 400);
    auto *label = new QLabel(QStringLiteral("Shortcut List:"), this);
    ShortcutListView = new TKVListView(this);
    ShortcutListView->setObjectName(QStringLiteral("ShortcutListView"));
    ShortcutListView->setColumnCount(2);
    ShortcutListView->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    ShortcutListView->header()->setStretchLastSection(true);
    ShortcutListView->setColumnWidth(0, 300);
    label->setBuddy(ShortcutListView);
    EditShortcutButton = new QPushButton(QStringLiteral("Edit..."), this);
    EditShortcutButton->setToolTip(QStringLiteral("Edit selected shortcut"));
    ClearShortcutButton = new QPushButton(QStringLiteral("Clear"), this);
    ClearShortcutButton->setToolTip(QStringLiteral("Remove shortcut"));
    ResetButton = new QPushButton(QStringLiteral("Reset all Shortcuts"), this);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setDefault(true);
    // A push button in a dialog is auto-default and would take Enter over from Ok while it has the
    // focus.
    for (QPushButton *b : {EditShortcutButton, ClearShortcutButton, ResetButton})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(EditShortcutButton);
    buttons->addWidget(ClearShortcutButton);
    buttons->addWidget(ResetButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ShortcutListView, 1);
    layout->addLayout(buttons);
    resize(560, 520);

    ExecEditor = [](TShortcutEditForm &f) { return f.exec(); };
    connect(EditShortcutButton, &QPushButton::clicked, this, [this] { EditShortcutButtonClick(); });
    connect(ClearShortcutButton, &QPushButton::clicked, this,
            [this] { ClearShortcutButtonClick(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    // The column clicked becomes the sort column; a second click on it sorts in the same direction
    // again.
    connect(ShortcutListView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Initialize(column); });
    connect(ShortcutListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { EditShortcutButtonClick(); });
    // Enter on the list edits the row, as a double click does, instead of closing the window.
    ShortcutListView->installEventFilter(this);
}

bool TShortcutListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ShortcutListView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Enter with Ctrl,
        // Alt or Shift passes on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            EditShortcutButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QAction *TShortcutListForm::SelectedAction() const
{
    const QTreeWidgetItem *item = ShortcutListView->currentItem();
    // An item can be current without being selected, and the buttons must then not act on it.
    if (!item || !item->isSelected())
        return nullptr;
    return item->data(0, Qt::UserRole).value<QAction *>();
}

void TShortcutListForm::Initialize(int sortColumn)
{
    if (!ActionList)
        return;
    // This has to be read before clear() deletes the items. The action does not belong to its row,
    // so the pointer can be matched against the new rows.
    QAction *remembered = SelectedAction();
    FCurrentSortColumn = sortColumn;
    ShortcutListView->setUpdatesEnabled(false);
    ShortcutListView->clear();

    struct TRow
    {
        QAction *Action;
        QString Key;
    };
    std::vector<TRow> rows;
    for (QAction *a : ActionList->Actions()) {
        const QString category = ActionList->Category(a);
        // Commands left out here still hold their shortcuts and count in the conflict search,
        // which walks the whole action list.
        if (a->objectName().isEmpty() || !a->isVisible() || category == QLatin1String("Focus") ||
            category == QLatin1String("Favorites"))
            continue;
        QString key;
        if (sortColumn == 0) {
            key = ActionListRoutines::ActionDisplayText(*ActionList, a);
        } else if (sortColumn == 1) {
            const quint16 sc = ActionListRoutines::ShortCut(*ActionList, a);
            // Commands without a shortcut sort last.
            key = sc ? ShortCutKeys::ToText(sc) : QStringLiteral("ZZZ");
        }
        rows.push_back({a, key});
    }
    // A negative column keeps the order of the action list. The stable sort does the same among
    // equal keys, such as the commands without a shortcut, which share the key "ZZZ".
    if (sortColumn >= 0)
        std::stable_sort(rows.begin(), rows.end(), [](const TRow &x, const TRow &y) {
            return x.Key.compare(y.Key, Qt::CaseInsensitive) < 0;
        });

    QTreeWidgetItem *select = nullptr;
    for (const TRow &r : rows) {
        // The constructor appends the item to the list, which then owns it.
        auto *item = new QTreeWidgetItem(ShortcutListView);
        item->setText(0, ActionListRoutines::ActionDisplayText(*ActionList, r.Action));
        item->setText(1, ShortCutKeys::ToText(ActionListRoutines::ShortCut(*ActionList, r.Action)));
        item->setData(0, Qt::UserRole, QVariant::fromValue(r.Action));
        if (r.Action == remembered)
            select = item;
    }
    ShortcutListView->SetSortColumn(sortColumn);
    ShortcutListView->SetSortOrder(sortColumn >= 0 ? TKVListView::soUp : TKVListView::soNone);
    ShortcutListView->setUpdatesEnabled(true);
    // Nothing is reselected when no row was selected before or the remembered command is now
    // filtered out.
    if (select) {
        ShortcutListView->setCurrentItem(select);
        ShortcutListView->scrollToItem(select);
    }
}

void TShortcutListForm::ClearShortcutButtonClick()
{
    QAction *action = SelectedAction();
    if (!action) {
        ShowMessageDialog(SelectFirst, mtInformation, {mbOK}, mbOK, this);
        return;
    }
    // The stored 0 keeps the built-in shortcut from coming back. If another command holds the same
    // shortcut, ApplyShortCutKeys can now give it the key.
    ActionListRoutines::SetShortCut(action, 0);
    ActionListRoutines::ApplyShortCutKeys(*ActionList);
    FChanged = true;
    ShortcutListView->currentItem()->setText(1, QString());
}

void TShortcutListForm::EditShortcutButtonClick()
{
    QAction *action = SelectedAction();
    if (!action) {
        ShowMessageDialog(SelectFirst, mtInformation, {mbOK}, mbOK, this);
        return;
    }
    TShortcutEditForm editor(this);
    // Setup reads both pointers and does nothing while either is null, so they are set first.
    editor.ActionList = ActionList;
    editor.ActionItem = action;
    editor.Setup();
    if (ExecEditor(editor) != QDialog::Accepted)
        return;
    const quint16 sc = editor.CommandHotKey->ShortCut();
    // The editor only shows a warning and still closes with Ok, so the value is tested again here,
    // before anything is changed.
    if (!ActionListRoutines::IsValidShortCut(sc)) {
        ShowMessageDialog(QStringLiteral("Invalid Hotkey, please use Ctrl or Alt."), mtInformation,
                          {mbOK}, mbOK, this);
        return;
    }
    // A command that holds the shortcut loses it without a question: giving Ctrl+S (0x4053) to one
    // command sets its former holder to 0.
    ActionListRoutines::AssignShortCut(*ActionList, action, sc);
    FChanged = true;
    // The row of a command that lost the shortcut shows that too.
    for (int i = 0; i < ShortcutListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ShortcutListView->topLevelItem(i);
        const auto *a = item->data(0, Qt::UserRole).value<QAction *>();
        // Only the texts are renewed; the rows keep their places, even in a list sorted by
        // shortcut, until Initialize runs again.
        item->setText(1, ShortCutKeys::ToText(ActionListRoutines::ShortCut(*ActionList, a)));
    }
}

void TShortcutListForm::ResetButtonClick()
{
    if (!ActionList)
        return;
    ShortcutStore::ResetShortcuts(*ActionList);
    FChanged = true;
    // Refills the list in the order of the action list, with no sort arrow and the selected
    // command kept.
    Initialize(-1);
}

// Accept and reject both end here, and Escape or the window's close button arrives as reject. Ok
// stores the shortcuts even when nothing was changed, the other ways only after a change.
void TShortcutListForm::done(int result)
{
    // The changes already act on the menus: whichever way the window closes, they are stored
    // too, so that the next start shows what this run shows.
    if (ActionList && (result == QDialog::Accepted || FChanged))
        ShortcutStore::SaveShortcuts(*ActionList);
    QDialog::done(result);
}

void TShortcutListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}
