/*
 * Puts the completion engine on screen and carries the editor's keys to it. SetupFill passes the
 * editor's selection to Engine, and once a list is ready LoadRows brings the widgets up to date;
 * level and list-type changes reach the same point through SwitchTo. Keys come in two stages,
 * KeyDownHandler and then KeyPressHandler, and both act on the engine's verdict. Set-up for an
 * editor, switches and hiding raise FSwitchSerial, so a list that arrives late can be matched
 * against the latest request. The free functions at the end share one instance.
 */
#include "TypingPopupForm.h"

#include "ArgPopupForm.h"
#include "CompletionListModel.h"
#include "ConnCompletionSource.h"

#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Becomes null by itself when the pop-up is deleted, for instance along with its parent window;
// GetTypingPopupForm then makes a new one.
QPointer<TTypingPopupForm> gTypingPopup;
}

TTypingPopupForm::TTypingPopupForm(QWidget *parent, ICompletionSource *Source)
    : TPopupFrame(parent, QSize(192, 200), QSize(500, 400)),
      Engine(Source ? *Source
                    : *(FOwnSource = std::make_unique<TConnCompletionSource>(ConnManager(),
                                                                             GetAliasManager())))
{
    setObjectName(QStringLiteral("TypingPopupForm"));
    // Assigned here because FSource is declared after Engine: its own null initializer would
    // overwrite anything set while Engine was being built.
    FSource = Source ? Source : FOwnSource.get();
    resize(228, 221);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    PopupVTree = new QListView(this);
    FModel = new TCompletionListModel(this);
    PopupVTree->setModel(FModel);
    PopupVTree->setObjectName(QStringLiteral("PopupVTree"));
    PopupVTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PopupVTree->setUniformItemSizes(true);
    // The editor keeps the focus; clicks in the list select without taking it.
    PopupVTree->setFocusPolicy(Qt::NoFocus);
    PopupVTree->installEventFilter(this);
    layout->addWidget(PopupVTree, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 2, 0);
    SchemaStatusPane = new QLabel(this);
    SchemaStatusPane->setObjectName(QStringLiteral("SchemaStatusPane"));
    ObjectStatusPane = new QLabel(this);
    ObjectStatusPane->setObjectName(QStringLiteral("ObjectStatusPane"));
    ListTypeButton = new QToolButton(this);
    ListTypeButton->setObjectName(QStringLiteral("ListTypeButton"));
    ListTypeButton->setPopupMode(QToolButton::InstantPopup);
    ListTypeButton->setFocusPolicy(Qt::NoFocus);
    ListTypeButton->setText(PopupListTypeCaption(pltTables));
    ListTypePopupMenu = new QMenu(ListTypeButton);
    ListTypeButton->setMenu(ListTypePopupMenu);
    bar->addWidget(SchemaStatusPane);
    bar->addWidget(ObjectStatusPane, 1);
    bar->addWidget(ListTypeButton);
    layout->addLayout(bar);
    BuildListTypeMenu();

    connect(PopupVTree, &QListView::doubleClicked, this, [this] { AcceptPopupText(); });
}

TTypingPopupForm::~TTypingPopupForm() = default;

// Form and engine hold separate pointers, so both must change together; ownership stays with the
// caller.
void TTypingPopupForm::SetSource(ICompletionSource &Source)
{
    FSource = &Source;
    Engine.SetSource(Source);
}

void TTypingPopupForm::BuildListTypeMenu()
{
    ListTypePopupMenu->clear();
    for (TPopupListType type :
         {pltCatalogs, pltSchemas, pltTables, pltStoredProcedures, pltKeywords}) {
        QAction *item = ListTypePopupMenu->addAction(PopupListTypeCaption(type));
        item->setData(int(type));
        connect(item, &QAction::triggered, this,
                [this, type] { SwitchTo([this, type] { return Engine.SwitchList(type); }); });
    }
}

TPopupFill TTypingPopupForm::SetupFill(SqlEditor *AEditor, bool AIsForcedPopup)
{
    if (!AEditor)
        return TPopupFill::NoPopup;
    CallingEditor = AEditor;
    // Makes a list still awaited by an earlier SwitchTo stale, so it cannot overwrite this set-up.
    ++FSwitchSerial;
    // Copied before Setup runs, so OnSetupListArrived must be assigned beforehand; it replaces the
    // callback a SwitchTo may have left.
    Engine.OnListArrived = OnSetupListArrived;
    // Lists come from memory only: no busy cursor, nothing waits here.
    const TPopupFill fill = Engine.Setup(AEditor->SelText(), AIsForcedPopup);
    if (fill == TPopupFill::Show)
        LoadRows();
    return fill;
}

void TTypingPopupForm::LoadRows()
{
    ListTypeButton->setText(PopupListTypeCaption(Engine.CurrentListType));
    SchemaStatusPane->setText(Engine.CurrentSchema);
    // The pane is as wide as the schema name plus one W, which leaves a gap before the object
    // name.
    SchemaStatusPane->setFixedWidth(
        SchemaStatusPane->fontMetrics().horizontalAdvance(Engine.CurrentSchema + u'W'));
    ObjectStatusPane->setText(Engine.CurrentObject);
    FModel->SetEntries(&Engine.MatchingItems());
    const int row = Engine.InitialRow();
    if (row >= 0) {
        const QModelIndex index = FModel->index(row);
        PopupVTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        PopupVTree->scrollTo(index);
    }
}

void TTypingPopupForm::ShowPopup()
{
    show();
    raise();
}

void TTypingPopupForm::showEvent(QShowEvent *event)
{
    TPopupFrame::showEvent(event);
}

// Runs one list change and ties its late answer to it. If a table switch takes serial 5 and a
// keyword switch then takes 6, tables arriving afterwards compare 6 with 5 and are ignored. The
// callback is installed before Change runs, because a Pending result relies on it.
void TTypingPopupForm::SwitchTo(std::function<TPopupFill()> Change)
{
    const int serial = ++FSwitchSerial;
    QPointer<TTypingPopupForm> self(this);
    // Every change names its list before filling it: a list read later refills that list,
    // when this switch is still the last one and the pop-up shows.
    Engine.OnListArrived = [self, serial] {
        // Goes straight to ShowLists rather than SwitchTo, so the serial stays and this callback
        // still counts if the refill is Pending again.
        if (self && self->FSwitchSerial == serial && self->isVisible())
            self->ShowLists(self->Engine.SwitchList(self->Engine.CurrentListType));
    };
    ShowLists(Change());
}

void TTypingPopupForm::ShowLists(TPopupFill Fill)
{
    if (Fill == TPopupFill::Show)
        LoadRows();
}

QString TTypingPopupForm::SelectedText() const
{
    const QStringList items = SelectedItems();
    return items.isEmpty() ? QString() : items.first();
}

QStringList TTypingPopupForm::SelectedItems() const
{
    QModelIndexList rows = PopupVTree->selectionModel()->selectedRows();
    // Selection order can differ from list order: rows picked as 4, then 1, must reach AcceptText
    // as 1, 4.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList items;
    for (const QModelIndex &index : rows)
        items << Engine.MatchingItems().value(index.row());
    return items;
}

void TTypingPopupForm::KeyDownHandler(int &Key, Qt::KeyboardModifiers Shift)
{
    const int caret = CallingEditor ? CallingEditor->CaretX() : 0;
    switch (Engine.KeyDownAction(Key, caret)) {
    case TPopupKeyDownAction::None:
        return;
    case TPopupKeyDownAction::Hide:
        HidePopupForm(Key == Qt::Key_Escape ? QStringLiteral("Tabform Escape")
                                            : QStringLiteral("Backspace"));
        return;
    case TPopupKeyDownAction::Accept: {
        // KeyPressHandler may clear the character it gets, so it works on a local one; Key stays
        // Tab and the editor still handles it.
        QChar tab(u'\t');
        KeyPressHandler(tab);
        return;
    }
    case TPopupKeyDownAction::ToList: {
        // The list does not hold the focus, so the key is delivered to it directly. Being a
        // KeyPress, it passes eventFilter, which acts on releases.
        QKeyEvent press(QEvent::KeyPress, Key, Shift);
        QApplication::sendEvent(PopupVTree, &press);
        Key = 0;
        return;
    }
    case TPopupKeyDownAction::Swallow:
        Key = 0;
        return;
    case TPopupKeyDownAction::LevelUp:
        Key = 0;
        SwitchTo([this] { return Engine.LevelUp(); });
        return;
    case TPopupKeyDownAction::LevelDown: {
        Key = 0;
        // Read before the switch, while the rows still show the level being left.
        const QString selected = SelectedText();
        SwitchTo([this, selected] { return Engine.LevelDown(selected); });
        return;
    }
    }
}

void TTypingPopupForm::KeyPressHandler(QChar &Key)
{
    switch (Engine.KeyPressAction(Key)) {
    case TPopupKeyPressAction::Accept:
        AcceptPopupText();
        Key = QChar();
        return;
    case TPopupKeyPressAction::AcceptPassOn:
        AcceptPopupText();
        return;
    case TPopupKeyPressAction::Filter:
        Engine.ApplyFilterKey(Key);
        LoadRows();
        return;
    }
}

// With no entry selected the text is empty: the editor's text stays as it is, but the pop-up still
// closes and the focus still returns.
void TTypingPopupForm::AcceptPopupText()
{
    const QString text = Engine.AcceptText(SelectedItems());
    SqlEditor *editor = CallingEditor;
    if (editor && !text.isEmpty()) {
        // Without a selection, the part already typed is selected first so that the insertion
        // replaces it. For "SELECT cus" with the caret at column 11 and EditorStartIndex 8,
        // columns 8 to 10 are replaced.
        if (!editor->SelAvail()) {
            const TBufferCoord caret = editor->CaretXY();
            editor->SetCaretAndSelection(caret, TBufferCoord{Engine.EditorStartIndex, caret.Line},
                                         caret);
        }
        editor->SetSelText(text);
    }
    HidePopupForm(QStringLiteral("AcceptPopupText"));
    if (editor)
        editor->setFocus();
}

// Raises the serial so that a list still being read for a switch cannot refill the pop-up after it
// is shown again. Neither argument affects the result.
void TTypingPopupForm::HidePopupForm(const QString &, bool)
{
    ++FSwitchSerial;
    hide();
}

bool TTypingPopupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PopupVTree && event->type() == QEvent::KeyRelease) {
        // Keys that reach the list itself (a click gave it the keyboard).
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            AcceptPopupText();
            return true;
        case Qt::Key_Escape:
            HidePopupForm(QStringLiteral("TypingPopupEscape"));
            return true;
        default:
            break;
        }
    }
    return TPopupFrame::eventFilter(watched, event);
}

bool TypingPopupFormExists()
{
    return !gTypingPopup.isNull();
}

bool IsTypingPopupVisible()
{
    return gTypingPopup && gTypingPopup->isVisible();
}

// The single pop-up follows the caller: an existing one is handed to Owner's window instead of
// being made again.
TTypingPopupForm *GetTypingPopupForm(QWidget *Owner)
{
    QWidget *window = Owner ? Owner->window() : nullptr;
    if (!gTypingPopup)
        gTypingPopup = new TTypingPopupForm(window);
    else
        gTypingPopup->AdoptParent(window);
    return gTypingPopup;
}

void DisconnectEditorPopups()
{
    if (gTypingPopup) {
        gTypingPopup->HidePopupForm(QStringLiteral("Login"), true);
        gTypingPopup->Disconnect();
    }
    if (ArgPopupFormExists()) {
        TArgPopupForm *arg = GetArgPopupForm(nullptr);
        arg->HidePopupForm(QStringLiteral("Login"));
        arg->Disconnect();
    }
}

void HideEditorPopups(const QString &Description, bool ForceHide)
{
    // A pop-up that holds the focus itself (its list was clicked) stays unless forced.
    const auto holdsFocus = [](QWidget *popup) {
        // isAncestorOf is false for the widget itself, so focus on the pop-up and focus on one of
        // its children are tested separately.
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == popup || popup->isAncestorOf(focus));
    };
    if (gTypingPopup && gTypingPopup->isVisible() && (ForceHide || !holdsFocus(gTypingPopup)))
        gTypingPopup->HidePopupForm(Description, ForceHide);
    if (IsArgPopupVisible()) {
        TArgPopupForm *arg = GetArgPopupForm(nullptr);
        if (ForceHide || !holdsFocus(arg))
            arg->HidePopupForm(Description);
    }
}

QStringList TTypingPopupForm::Items() const
{
    return Engine.MatchingItems();
}

QString TTypingPopupForm::CurrentText() const
{
    // Without a current index the row is -1, and value() then gives an empty string.
    return Engine.MatchingItems().value(PopupVTree->currentIndex().row());
}
