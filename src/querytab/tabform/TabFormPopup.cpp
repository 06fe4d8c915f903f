// A query tab's typing pop-ups: the delayed request, the checks before a pop-up opens, its
// place under the word and the editor's keys while it shows.
#include "TabForm.h"

#include "EditorClickWatcher.h"
#include "PopupActivationThread.h"
#include "TabInfoInterface.h"

#include "editoraids/completion/ArgPopupForm.h"
#include "editoraids/completion/CompletionWordScan.h"
#include "editoraids/completion/TypingPopupForm.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/sqllex/SqlStatementTests.h"

#include <QKeyEvent>

#include <cstdlib>

// Carries a pop-up request from the editor to the screen. A request starts a thread that only
// waits; when it reports back, the pop-up opens if the editor still has the focus and the caret is
// where it was expected. While a pop-up shows, the editor's keys are offered to it first, and a
// click closes it. KThreadList holds the waiting threads, and FPopupRequestSerial marks the newest
// request, so that a list arriving late cannot open an outdated pop-up. DisconnectPopups must run
// before the editor goes, as it removes the key hook and ends the threads.
void TTabForm::ConnectPopups()
{
    IsCompletionPopupVisible = [] { return IsTypingPopupVisible(); };
    IsArgPopupVisible = [] { return ::IsArgPopupVisible(); };
    StartPopupThread = [this](const QString &Kind, const QString &Trigger, bool Delayed) {
        // An empty trigger becomes a null character, which RequestEditorPopup takes as a request
        // made by the user.
        RequestEditorPopup(Kind, Trigger.isEmpty() ? QChar() : Trigger.at(0), Delayed);
    };
    PopupKeyDown = [this](int &Key, Qt::KeyboardModifiers Modifiers) {
        EditorKeyToPopup(Key, Modifiers);
    };
    // The character a key types, for the completion pop-up's filter and delimiters.
    FPopupKeyHook = ScriptText->AddKeyPressHook([this](QKeyEvent *event) {
        // Kept because PopupKeyDown passes on a key code but no text; EditorKeyToPopup reads it
        // for the same key press.
        FPopupKeyText = event->text();
        return false;
    });
    new TEditorClickWatcher(ScriptText->viewport(), [this] { ScriptTextClick(); });
}

void TTabForm::DisconnectPopups()
{
    ScriptText->RemoveKeyHook(FPopupKeyHook);
    // Last to first, as they were started.
    while (!KThreadList.isEmpty()) {
        // Taken off the list before it is stopped, so WMPopupThreadDone would ignore a report from
        // it.
        TPopupActivationThread *thread = KThreadList.takeLast();
        thread->stop();
        delete thread;
    }
}

// Both the request and the check after the delay measure the position with this, so the two
// numbers can be compared.
int TTabForm::EditorSelStart() const
{
    return ScriptText->RowColToCharIndex(ScriptText->BlockBegin());
}

void TTabForm::RequestEditorPopup(const QString &PopupType, QChar TriggerChar, bool UseDelay)
{
    // Open pop-ups are closed before the checks below, so even a request that is then turned down
    // leaves none showing.
    if (IsTypingPopupVisible())
        GetTypingPopupForm(this)->HidePopupForm(QStringLiteral("Start Popup Thread"));
    if (::IsArgPopupVisible())
        GetArgPopupForm(this)->HidePopupForm(QString());
    if (ScriptText->ReadOnly())
        return;
    const bool typing = PopupType == QLatin1String("TYPING");
    if (typing) {
        const TKVCLManager *cl = CLManager();
        // The option and the command line switch stop the completion pop-up even when the user
        // asks for it; the argument pop-up is not affected.
        if (GetOptionHandler()->GetBooleanOption(QStringLiteral("NoBuilder")) ||
            (cl && cl->CLParamExists(QStringLiteral("npu"))))
            return;
        TTypingPopupForm *popup = GetTypingPopupForm(this);
        popup->Engine.ContextTriggerChar = TriggerChar;
        if (!UseDelay)
            popup->Engine.CurrentListType = pltTables;
    } else {
        GetArgPopupForm(this)->ContextTriggerChar = TriggerChar;
    }

    auto *thread = new TPopupActivationThread(this);
    KThreadList.append(thread);
    thread->PopupType = PopupType;
    thread->WasUserRequested = TriggerChar.isNull();
    // A stored text that is not a whole number gives 250.
    thread->PopupDelay =
        UseDelay ? GetOptionHandler()->GetIntegerOption(QStringLiteral("TypingPopupDelay"), 250)
                 : 20;
    // A trigger character is typed after the request and moves the caret by one.
    thread->SelStart = EditorSelStart() + (TriggerChar.isNull() ? 0 : 1);
    connect(thread, &TPopupActivationThread::Done, this,
            [this](TPopupActivationThread *done) { WMPopupThreadDone(done); });
    thread->Start();
}

void TTabForm::WMPopupThreadDone(TPopupActivationThread *Thread)
{
    // A thread no longer on the list has been dealt with already; the list is checked before the
    // pointer is used.
    if (!Thread || !KThreadList.contains(Thread))
        return;
    const bool allowed = ScriptText->hasFocus() && EditorSelStart() == Thread->SelStart;
    const QString type = Thread->PopupType;
    const bool userRequested = Thread->WasUserRequested;
    KThreadList.removeOne(Thread);
    // The thread is the sender of the signal that led here, so its deletion is left to the event
    // loop.
    Thread->deleteLater();
    if (allowed)
        ShowPopupAtCaret(type, userRequested);
}

void TTabForm::ShowPopupAtCaret(const QString &PopupType, bool WasUserRequested)
{
    const bool typing = PopupType == QLatin1String("TYPING");
    TBufferCoord caret = ScriptText->CaretXY();
    const QString lineText = ScriptText->LineText(caret.Line);
    const int charIndex = caret.Char;
    int startIndex = caret.Char;
    int stopIndex = caret.Char;

    // On a user's request the word around the caret is selected, so that the pop-up works on the
    // whole word. An existing selection is respected instead.
    if (typing && WasUserRequested && !ScriptText->SelAvail()) {
        const TCompletionWord word = ScanCompletionWord(lineText, caret.Char);
        if (word.AfterDot)
            GetTypingPopupForm(this)->Engine.ContextTriggerChar = QLatin1Char('.');
        ScriptText->SetCaretAndSelection(TBufferCoord{word.Start, caret.Line},
                                         TBufferCoord{word.Start, caret.Line},
                                         TBufferCoord{word.End, caret.Line});
        startIndex = word.Start;
        stopIndex = word.End;
    }
    if (!typing) {
        // Columns count from 1: with the caret at column 6, the 5 characters before it are
        // searched. The result is used as a column too, so 0 can mean that no parenthesis is open,
        // and then there are no arguments to show.
        const int paren = FindUnmatchedOpenParen(lineText.left(std::max(caret.Char - 1, 0)));
        if (paren == 0)
            return;
        startIndex = paren;
    }

    TBufferCoord at{startIndex, caret.Line};
    // A selection, including the word selected above, decides both the place and the range.
    if (ScriptText->SelAvail()) {
        at = ScriptText->BlockBegin();
        startIndex = at.Char;
        stopIndex = ScriptText->BlockEnd().Char;
    }
    QWidget *main = window();
    // The pop-up becomes a child of the main window, so the place is mapped to that window. A line
    // top at 200 with a font height of 16 puts it at 221; the line's top goes along as a second
    // position.
    const QPoint lineTop = ScriptText->viewport()->mapTo(main, ScriptText->RowColumnToPixels(at));
    const int fontHeight = std::abs(QFontMetrics(ScriptText->font()).height());
    const QPoint below = lineTop + QPoint(0, fontHeight + 5);

    if (!typing) {
        TArgPopupForm *arg = GetArgPopupForm(this);
        arg->AdoptParent(main);
        arg->PlaceAt(below, lineTop.y());
        return;
    }

    TTypingPopupForm *popup = GetTypingPopupForm(this);
    popup->AdoptParent(main);
    popup->PlaceAt(below, lineTop.y());
    popup->Engine.EditorLineNumber = caret.Line;
    popup->Engine.EditorLineText = lineText;
    popup->Engine.EditorCharIndex = charIndex;
    popup->Engine.EditorStartIndex = startIndex;
    popup->Engine.EditorStopIndex = stopIndex;
    if (TabInfoInterface.IsAnyTabBusy())
        return;

    // A list the worker still reads: the request is set up again when it arrives, and shows
    // only when nothing moved meanwhile (same editor with the focus, same selection, same
    // login).
    const int serial = ++FPopupRequestSerial;
    const TBufferCoord selBegin = ScriptText->BlockBegin(), selEnd = ScriptText->BlockEnd();
    const int login = popup->Source().LoginCounter();
    QPointer<TTabForm> self(this);
    // Set before Setup is called, so it is in place when the list arrives. The tab pointer is
    // tested first because the tab may have been closed in the meantime. The repeated call finds
    // the word still selected and does not scan for it again.
    popup->OnSetupListArrived = [self, serial, selBegin, selEnd, login, WasUserRequested] {
        if (!self || self->FPopupRequestSerial != serial)
            return;
        TTypingPopupForm *form = GetTypingPopupForm(self);
        if (form->Source().LoginCounter() != login || !self->ScriptText->hasFocus() ||
            self->ScriptText->BlockBegin() != selBegin || self->ScriptText->BlockEnd() != selEnd)
            return;
        self->ShowPopupAtCaret(QStringLiteral("TYPING"), WasUserRequested);
    };
    if (popup->Setup(ScriptText, WasUserRequested))
        popup->ShowPopup();
}

void TTabForm::ScriptTextClick()
{
    ++FPopupRequestSerial; // a list still being read shows nothing after a click
    if (IsTypingPopupVisible())
        GetTypingPopupForm(this)->HidePopupForm(QStringLiteral("ScriptClick"));
    if (::IsArgPopupVisible())
        GetArgPopupForm(this)->HidePopupForm(QString());
}

void TTabForm::EditorKeyToPopup(int &Key, Qt::KeyboardModifiers Modifiers)
{
    if (IsTypingPopupVisible()) {
        TTypingPopupForm *popup = GetTypingPopupForm(this);
        // KeyDownHandler may change Key, and Enter must still be recognised afterwards.
        const int original = Key;
        popup->KeyDownHandler(Key, Modifiers);
        // The key closed the pop-up, so there is no character stage left for it.
        if (!popup->isVisible())
            return;
        // The character stage: Enter accepts here, printable text filters or accepts.
        QChar ch;
        if (original == Qt::Key_Return || original == Qt::Key_Enter)
            ch = QLatin1Char('\r');
        else if (Key == Qt::Key_Backspace)
            ch = QChar(8);
        else if (Key != 0 && !(Modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
                 FPopupKeyText.size() == 1 && FPopupKeyText.at(0).isPrint())
            ch = FPopupKeyText.at(0);
        else if (Key == Qt::Key_Tab)
            return; // accepted at key-down
        if (ch.isNull())
            return;
        // The handler clears the character when it has used it; the key is then set to 0 so that
        // the editor does not act on it too.
        popup->KeyPressHandler(ch);
        if (ch.isNull())
            Key = 0;
        return;
    }
    // Reached only without a completion pop-up, which takes the keys first if both show.
    if (::IsArgPopupVisible())
        GetArgPopupForm(this)->KeyDownHandler(Key, Modifiers);
}
