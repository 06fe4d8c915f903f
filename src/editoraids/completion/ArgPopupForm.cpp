/*
 * Keeps one shared list pop-up for an SQL editor and decides, key by key, whether it stays open.
 * GetArgPopupForm makes or re-parents the instance, and the two query functions look at it without
 * creating it. The key handler reads the caret from CallingEditor and hides the pop-up once the
 * caret is leaving the argument text.
 */
#include "ArgPopupForm.h"

#include "editoraids/editor/SqlEditor.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// A QPointer turns null when the parent window destroys the pop-up, so the next GetArgPopupForm
// makes a new one instead of using a dangling pointer.
QPointer<TArgPopupForm> gArgPopup;
}

TArgPopupForm::TArgPopupForm(QWidget *parent) : TPopupFrame(parent, QSize(200, 51), QSize(600, 400))
{
    setObjectName(QStringLiteral("ArgPopupForm"));
    resize(477, 67);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PopupVTree = new QListWidget(this);
    PopupVTree->setObjectName(QStringLiteral("PopupVTree"));
    PopupVTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without focus, a click on the list leaves the keyboard with the editor.
    PopupVTree->setFocusPolicy(Qt::NoFocus);
    QPalette tip = PopupVTree->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    PopupVTree->setPalette(tip);
    layout->addWidget(PopupVTree);
    connect(PopupVTree, &QListWidget::itemDoubleClicked, this, [this] { AcceptPopupText(); });
}

void TArgPopupForm::KeyDownHandler(int &Key, Qt::KeyboardModifiers)
{
    SqlEditor *editor = CallingEditor;
    const TBufferCoord caret = editor ? editor->CaretXY() : TBufferCoord{0, 0};
    switch (Key) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // With BeginParenPos 5, columns up to 6 close the pop-up; at 7 it stays.
        if (caret.Char <= BeginParenPos + 1)
            HidePopupForm(QString());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Key is a reference: zeroing it tells the caller the key is used up, and the pop-up stays
        // open.
        Key = 0;
        break;
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        HidePopupForm(QString());
        break;
    case Qt::Key_Right: {
        const QString line = editor ? editor->LineText(caret.Line) : QString();
        // Caret columns count from 1, string indexes from 0: in "f(a, b) x", column 7 tests index
        // 6, the ")".
        const bool closing = caret.Char >= 1 && caret.Char <= line.size() &&
                             line.at(caret.Char - 1) == QLatin1Char(')');
        if (closing || caret.Char >= line.size() || caret.Line != EditorLine)
            HidePopupForm(QString());
        break;
    }
    default:
        break;
    }
}

void TArgPopupForm::SelectStep(int Step)
{
    const QList<QListWidgetItem *> selected = PopupVTree->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = PopupVTree->row(selected.first()) + Step;
    // The selection stops at both ends rather than wrapping: in a list of 3, row 2 plus 1 gives 3
    // and is refused.
    if (row < 0 || row >= PopupVTree->count())
        return;
    PopupVTree->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    PopupVTree->scrollToItem(PopupVTree->item(row));
}

void TArgPopupForm::SelectNext()
{
    SelectStep(1);
}

void TArgPopupForm::SelectPrev()
{
    SelectStep(-1);
}

QString TArgPopupForm::GetSelectedText() const
{
    const QList<QListWidgetItem *> selected = PopupVTree->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TArgPopupForm::AcceptPopupText()
{
    if (CallingEditor)
        CallingEditor->setFocus();
    HidePopupForm(QStringLiteral("AcceptPopupText"));
}

void TArgPopupForm::HidePopupForm(const QString &)
{
    hide();
}

bool ArgPopupFormExists()
{
    return !gArgPopup.isNull();
}

bool IsArgPopupVisible()
{
    return gArgPopup && gArgPopup->isVisible();
}

TArgPopupForm *GetArgPopupForm(QWidget *Owner)
{
    QWidget *window = Owner ? Owner->window() : nullptr;
    if (!gArgPopup)
        gArgPopup = new TArgPopupForm(window);
    else if (window)
        gArgPopup->AdoptParent(window);
    return gArgPopup;
}
