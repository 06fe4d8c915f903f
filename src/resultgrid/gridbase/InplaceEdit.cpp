/*
 * Edits the text of the grid's current cell in place and hands changes back to the grid.
 * LoadContents pulls the mask, text and length limit from the grid while FLoading is set;
 * afterwards a change to the document reaches the grid through StoreToGrid, and Text() supplies
 * the string with its line breaks restored. A key press runs through EditorKeyDown, then
 * EditorKeyPress, then a check for editing shortcuts, and reaches the base text control only if
 * none of them consumed it. SetGrid has to come before LoadContents and the key steps, which use
 * FGrid without a null check.
 */
#include "resultgrid/gridbase/InplaceEdit.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/CustomGridEx.h"
#include "resultgrid/gridbase/GridNavigation.h"
#include "resultgrid/gridbase/LineBreakKeeper.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The two-character break is tested first because it also contains '\r': "a\r\nb" must give
// "\r\n", not "\r". Text without a break, or with '\n' alone, gives "\n".
QString LineBreakOf(const QString &text)
{
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

// Control characters that need no permission to modify the cell. Below 32 this leaves out 8, 9,
// 13, 22, 24 and 27; EditorKeyPress deals with 9, 13 and 27 before it asks here, so 8, 22 and 24
// go on to its EditorCanModify check.
bool PassesUnchanged(ushort c)
{
    return c <= 7 || (c >= 10 && c <= 12) || (c >= 14 && c <= 21) || c == 23 || c == 25 ||
           c == 26 || (c >= 28 && c <= 31);
}

} // namespace

TInplaceEdit::TInplaceEdit(QWidget *owner) : QPlainTextEdit(owner)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    document()->setDocumentMargin(0);
    SetColor(QApplication::palette().color(QPalette::Base));
    hide();
    // FLoading keeps a load from being written straight back to the grid as if the user had typed
    // it.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoading && FGrid)
            GuardedCall([&] { StoreToGrid(); });
    });
}

void TInplaceEdit::SetGrid(TCustomGridEx *grid)
{
    // The viewport becomes the parent, so geometry() is in viewport coordinates; Invalidate, Move
    // and PosEqual rely on that.
    FGrid = grid;
    setParent(grid->viewport());
    hide();
}

// An unmodified document returns the loaded string itself, because setPlainText turns every kind
// of line break into a block boundary and a mix of breaks could not be read back from the
// document.
QString TInplaceEdit::Text() const
{
    if (!document()->isModified())
        return FLoadedText;
    // The raw text keeps no-break spaces, which toPlainText would turn into ordinary ones. Blocks
    // are separated by U+2029 there, hence the replacement before the breaks are restored.
    QString raw = document()->toRawText();
    raw.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return TLineBreakKeeper::Restore(FLoadedText, raw, FLineBreak);
}

void TInplaceEdit::SetText(const QString &text)
{
    // LoadContents calls this with FLoading already set, so the former value is put back instead
    // of false; otherwise storing would be switched on again before the load has ended.
    const bool wasLoading = FLoading;
    FLoading = true;
    FLoadedText = text;
    FLineBreak = LineBreakOf(text);
    setPlainText(text);
    document()->setModified(false);
    FLoading = wasLoading;
}

// FLoadedText stays as it was, so RestoreContents can still go back to it and Text() still takes
// the line breaks from it. The flag is set after the replacement, since setPlainText leaves the
// document unmodified.
void TInplaceEdit::ReplaceText(const QString &text)
{
    setPlainText(text);
    document()->setModified(true);
}

bool TInplaceEdit::Modified() const
{
    return document()->isModified();
}

void TInplaceEdit::SetModified(bool value)
{
    document()->setModified(value);
}

QColor TInplaceEdit::Color() const
{
    return palette().color(QPalette::Base);
}

void TInplaceEdit::SetColor(const QColor &value)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, value);
    setPalette(pal);
}

bool TInplaceEdit::AllSelected() const
{
    const QTextCursor c = textCursor();
    // characterCount() includes the closing paragraph separator, so an empty document counts 1 and
    // has length 0. Empty text therefore counts as all selected.
    const int len = document()->characterCount() - 1;
    return c.selectionStart() == 0 && c.selectionEnd() == len;
}

void TInplaceEdit::Deselect()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
    ensureCursorVisible();
}

void TInplaceEdit::Hide()
{
    if (!isVisible())
        return;
    Invalidate();
    // The focus moves before the widget is hidden, so that Qt does not choose a successor itself.
    // The resulting focusOutEvent finds the grid as the new focus widget and does not run the
    // grid's exit steps.
    if (hasFocus() && FGrid) {
        FGrid->FFocusFromEditor = true;
        FGrid->setFocus(Qt::OtherFocusReason);
    }
    hide();
}

// The grid's viewport is repainted under the editor as well, so the cell is redrawn when the
// editor moves away or disappears.
void TInplaceEdit::Invalidate()
{
    update();
    viewport()->update();
    if (FGrid)
        FGrid->viewport()->update(geometry());
}

// An empty rectangle means the cell is not to be shown and hides the editor. Invalidate runs on
// both sides of setGeometry because it works on the current geometry: first the old place, then
// the new one.
void TInplaceEdit::Move(const QRect &Loc)
{
    if (Loc.isEmpty()) {
        Hide();
        return;
    }
    Invalidate();
    setGeometry(Loc);
    show();
    raise();
    AdjustTextRect();
    Invalidate();
    if (FGrid && FGrid->GridHasFocus())
        setFocus(Qt::OtherFocusReason);
}

// Like Move, but without raising the editor or repainting the place it leaves.
void TInplaceEdit::UpdateLoc(const QRect &Loc)
{
    if (Loc.isEmpty()) {
        Hide();
        return;
    }
    setGeometry(Loc);
    show();
    AdjustTextRect();
    // The editor takes the focus only from a grid that has it, so repositioning does not pull the
    // focus away from another control.
    if (FGrid && FGrid->GridHasFocus())
        setFocus(Qt::OtherFocusReason);
}

bool TInplaceEdit::PosEqual(const QRect &Rect) const
{
    return geometry() == Rect;
}

void TInplaceEdit::SetFocus()
{
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    const Qt::Alignment horz = Value == taRightJustify ? Qt::AlignRight
                               : Value == taCenter     ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    QTextOption option = document()->defaultTextOption();
    // Setting the option lays the whole document out again, so an unchanged alignment returns
    // early.
    if (option.alignment() == (horz | Qt::AlignAbsolute))
        return;
    // Absolute: a right-aligned number stays right in a right-to-left layout too, as drawn.
    option.setAlignment(horz | Qt::AlignAbsolute);
    document()->setDefaultTextOption(option);
}

void TInplaceEdit::SetMargins(int Horz, int Vert)
{
    FMarginHorz = Horz;
    FMarginVert = Vert;
}

// SetText suppresses the store while it loads, so the grid has to be told explicitly that the old
// text is back.
void TInplaceEdit::RestoreContents()
{
    SetText(FLoadedText);
    if (FGrid)
        FGrid->StoreEditorText();
}

void TInplaceEdit::AdjustTextRect()
{
    // The right margin grows by what a descendant reserves for its button: a ButtonSpace() of 19
    // gives 21 pixels.
    setViewportMargins(2, 2, 2 + ButtonSpace(), 0);
    ensureCursorVisible();
}

void TInplaceEdit::LoadContents()
{
    // Set before clear(), which would otherwise store an empty text in the cell that is about to
    // be loaded.
    FLoading = true;
    clear();
    FEditMask = FGrid->GetEditMask(FGrid->Col(), FGrid->Row());
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    FMaxLength = FGrid->EditLimit();
    // Without Tab navigation in the grid, Tab leaves the control as it would from the grid.
    setTabChangesFocus(!FGrid->Options().testFlag(goTabs));
    FLoading = false;
}

void TInplaceEdit::StoreToGrid()
{
    FGrid->StoreEditorText();
}

void TInplaceEdit::SendToGrid(int &Key, Qt::KeyboardModifiers Shift)
{
    FGrid->KeyDown(Key, Shift);
    // A zero key tells the callers that nothing is left for the editor to do.
    Key = 0;
}

// Decides whether a key belongs to the grid or to the text; false means consumed. Keys kept for
// the text are offered to the grid's OnKeyDown handler, which can cancel them by setting Key to 0.
bool TInplaceEdit::EditorKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    const QTextCursor c = textCursor();
    const int len = document()->characterCount() - 1;
    const int selStart = c.selectionStart();
    const int selEnd = c.selectionEnd();
    // Left and Right leave the cell only from the text's edge or with everything selected. With
    // length 5, a caret at 0 is at the start, a selection 0 to 5 is at both ends, and 0 to 3 or 2
    // to 5 is at neither, so the arrow acts on the text.
    const bool atStart = selStart == 0 && (selEnd == 0 || selEnd == len);
    const bool atEnd = selEnd == len && (selStart == selEnd || selStart == 0);
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const bool alt = Shift.testFlag(Qt::AltModifier);
    const bool always = FGrid->Options().testFlag(goAlwaysShowEditor);
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (Key) {
    case Qt::Key_Tab:
        if (alt)
            break;
        [[fallthrough]];
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        SendToGrid(Key, Shift);
        return false;
    case Qt::Key_End:
        // Home and End move within the text unless the editor is permanently shown; then Ctrl, or
        // a caret already at that edge, passes them to the grid.
        if (always && (ctrl || atEnd)) {
            SendToGrid(Key, Shift);
            return false;
        }
        break;
    case Qt::Key_Home:
        if (always && (ctrl || atStart)) {
            SendToGrid(Key, Shift);
            return false;
        }
        break;
    case Qt::Key_Left:
        if (atStart) {
            SendToGrid(Key, Shift);
            return false;
        }
        break;
    case Qt::Key_Right:
        if (atEnd) {
            SendToGrid(Key, Shift);
            return false;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            SendToGrid(Key, Shift);
            return false;
        }
        if (mods == Qt::ShiftModifier && !FGrid->EditorCanModify())
            return false;
        break;
    case Qt::Key_Delete:
        if (ctrl) {
            SendToGrid(Key, Shift);
            return false;
        }
        if (!FGrid->EditorCanModify())
            return false;
        break;
    case Qt::Key_F2:
        if (FGrid->OnKeyDown)
            FGrid->OnKeyDown(FGrid, Key, Shift);
        // The handler may have changed or cleared the key; the selection is dropped only if it is
        // still F2.
        if (Key == Qt::Key_F2)
            Deselect();
        return false;
    default:
        break;
    }
    if (Key != 0 && FGrid->OnKeyDown)
        FGrid->OnKeyDown(FGrid, Key, Shift);
    return Key != 0;
}

// Filters one character; false keeps it out of the text. The grid's KeyPress sees it first and may
// replace it or set it to null to consume it.
bool TInplaceEdit::EditorKeyPress(QChar &Key)
{
    FGrid->KeyPress(Key);
    const ushort c = Key.unicode();
    if (c == 0)
        return false;
    if (c >= 32 && !FGrid->EditorAcceptsKey(Key)) {
        QApplication::beep();
        return false;
    }
    // Return toggles between selecting the whole text and placing the caret at its end.
    if (c == 13) {
        if (AllSelected())
            Deselect();
        else
            selectAll();
        return false;
    }
    if (c == 9 || c == 27)
        return false;
    if (PassesUnchanged(c))
        return true;
    if (!FGrid->EditorCanModify())
        return false;
    if (c >= 32 && FMaxLength > 0) {
        const QTextCursor cur = textCursor();
        const int len = document()->characterCount() - 1;
        // The selection is replaced by the new character, so it does not count. With a limit of 5
        // and 5 characters, 2 of them selected, 5 - 2 + 1 = 4 is accepted; with none selected, 6
        // is refused. A limit of 0 means no limit.
        if (len - (cur.selectionEnd() - cur.selectionStart()) + 1 > FMaxLength)
            return false;
    }
    return true;
}

void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!FGrid) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    GuardedCall([&] {
        int key = event->key();
        Qt::KeyboardModifiers mods = event->modifiers();
        NormalizeGridKey(key, mods);
        if (key != 0 && !EditorKeyDown(key, mods))
            return;
        QString text = event->text();
        // event->text() can differ between platforms for these keys, so fixed codes are supplied
        // for EditorKeyPress.
        if (key == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Escape)
            text = QString(QChar(27));
        else if (key == Qt::Key_Backspace)
            text = QString(QChar(8));
        if (!text.isEmpty() && !mods.testFlag(Qt::AltModifier)) {
            QChar ch = text.at(0);
            if (!EditorKeyPress(ch))
                return;
        }
        // Shortcuts need their own check: Ctrl+Z, for example, can arrive as character 26, which
        // PassesUnchanged lets through even when the cell may not be modified.
        const bool modifies =
            event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
            event->matches(QKeySequence::DeleteStartOfWord) ||
            event->matches(QKeySequence::DeleteEndOfWord);
        if (modifies && !FGrid->EditorCanModify())
            return;
        if (key == Qt::Key_Return)
            return; // never a line break from the keyboard
        QPlainTextEdit::keyPressEvent(event);
    });
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
}

void TInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    // FClickTime holds the time of an earlier click in milliseconds, 0 for none. A press soon
    // enough after it counts as a double click, and clearing it keeps a third press from counting
    // again.
    if (event->button() == Qt::LeftButton && FClickTime != 0 &&
        QDateTime::currentMSecsSinceEpoch() - FClickTime <
            QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        FClickTime = 0;
        GuardedCall([&] { EditorDblClick(); });
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    GuardedCall([&] { EditorDblClick(); });
}

void TInplaceEdit::EditorDblClick()
{
    if (FGrid)
        FGrid->DblClick();
}

void TInplaceEdit::wheelEvent(QWheelEvent *event)
{
    if (FGrid)
        FGrid->wheelEvent(event);
    else
        QPlainTextEdit::wheelEvent(event);
}

void TInplaceEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
}

// Focus going to the grid or to a widget inside it is still inside the control. Any other target,
// including none when the application loses the focus, cancels the grid's current mode and runs
// its exit step.
void TInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!FGrid)
        return;
    GuardedCall([&] {
        QWidget *next = QApplication::focusWidget();
        if (next == FGrid) {
            FGrid->FFocusFromEditor = true;
            return;
        }
        if (next && FGrid->isAncestorOf(next))
            return;
        // The focus left the grid altogether.
        FGrid->CancelMode();
        FGrid->DoExit();
    });
}

void TInplaceEdit::insertFromMimeData(const QMimeData *source)
{
    if (!FGrid || !FGrid->EditorCanModify() || !source)
        return;
    QString text = source->text();
    if (FMaxLength > 0) {
        const QTextCursor cur = textCursor();
        const int len = document()->characterCount() - 1;
        // Pasted text is cut to the room left once the selection is gone: limit 10, length 8 and 3
        // selected leave 5. A loaded text longer than the limit makes this negative, and left()
        // would then return the whole string, hence the clamp to 0.
        const int room = FMaxLength - (len - (cur.selectionEnd() - cur.selectionStart()));
        text = text.left(std::max(0, room));
    }
    textCursor().insertText(text);
}
