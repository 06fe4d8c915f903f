// A query tab's editor: keys, commands, read-only handling and reformatting.
#include "TabForm.h"

#include "ReadOnlyFileRule.h"
#include "ScriptReformatter.h"
#include "TabInfoInterface.h"
#include "TabKeyRule.h"
#include "TabPaneTexts.h"
#include "TabStatusBar.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/formatter/SQLFormatterOptionHand.h"
#include "editoraids/routines/EditorBracketRoutines.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "editoraids/routines/EditorLineRoutines.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/KeyState.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

// Key works both ways: set to 0 it tells the caller the key is used up. The action is settled
// first, from the tab's state; then come dropped keys, smart Home and End, the action itself, and
// last the characters that open a pop-up.
void TTabForm::ScriptTextKeyDown(int &Key, Qt::KeyboardModifiers Modifiers)
{
    TTabKeyState keyState;
    keyState.Busy = isBusy();
    keyState.DisableShiftEnterHotkey =
        GetOptionHandler()->GetBooleanOption(QStringLiteral("DisableShiftEnterHotkey"));
    // The pop-up callbacks may be unset; an unset one counts as a pop-up that is not visible.
    keyState.CompletionPopupVisible = IsCompletionPopupVisible && IsCompletionPopupVisible();
    keyState.ArgPopupVisible = IsArgPopupVisible && IsArgPopupVisible();
    const TTabKeyAction action = TabKeyAction(Key, Modifiers, keyState);

    if (action == TTabKeyAction::Drop) {
        // Enter accepts the completion: the pop-up sees it, the editor never does.
        if (keyState.CompletionPopupVisible && PopupKeyDown) {
            // A copy is handed over, so nothing the pop-up does to it matters; the editor's Key is
            // cleared below in any case.
            int popupKey = Key;
            PopupKeyDown(popupKey, Modifiers);
        }
        Key = 0;
        return;
    }
    // Runs after the action was worked out but before it is carried out, so a key used up here
    // starts nothing else.
    HandleSmartHomeEndKey(*ScriptText, Key, Modifiers);
    if (Key == 0)
        return;

    switch (action) {
    case TTabKeyAction::BlockComment:
    case TTabKeyAction::BlockUnComment:
        // In a read-only editor the text stays as it is, but the key is still taken.
        if (!ScriptText->ReadOnly()) {
            if (action == TTabKeyAction::BlockComment)
                PrefixSelectedLines(*ScriptText, QStringLiteral("--"));
            else
                UnprefixSelectedLines(*ScriptText, QStringLiteral("--"));
        }
        Key = 0;
        return;
    case TTabKeyAction::RunStatementNoCaretMove:
        // Cleared before the run starts, so the key counts as used even if StartRun throws.
        Key = 0;
        StartRun(rtSingleStatement, soNoCaretMove);
        return;
    case TTabKeyAction::RunStatement:
        Key = 0;
        StartRun(rtSingleStatement, {});
        return;
    case TTabKeyAction::RunScript:
        Key = 0;
        StartRun(rtScript, {});
        return;
    case TTabKeyAction::ArgPopup:
    case TTabKeyAction::TypingPopup:
        Key = 0;
        // The last argument is false here, for a pop-up asked for by key; the typed "." and "("
        // below pass true and wait for the typing delay.
        if (StartPopupThread)
            StartPopupThread(action == TTabKeyAction::ArgPopup ? QStringLiteral("ARG")
                                                               : QStringLiteral("TYPING"),
                             QString(), false);
        return;
    case TTabKeyAction::ToPopup:
        // The pop-up gets the real Key by reference, so it can keep it from the editor by clearing
        // it.
        if (PopupKeyDown)
            PopupKeyDown(Key, Modifiers);
        return;
    // Drop has already returned above; it is named to complete the switch. PassOn goes on to the
    // typing check.
    case TTabKeyAction::Drop:
    case TTabKeyAction::PassOn:
        break;
    }

    // "." and "(" open the typing pop-ups after the typing delay, outside comments and strings.
    if ((Key == Qt::Key_Period || Key == Qt::Key_ParenLeft) && StartPopupThread &&
        !(Modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
        GetOptionHandler()->GetBooleanOption(QStringLiteral("UseTypingPopup"))) {
        // The typed character is not in the text yet, so the position before the caret is tested.
        // With the caret after "-- a" that position lies in a comment, and a "." opens nothing.
        // When MoveCoordBack gives 0 the comment test is skipped.
        TBufferCoord before = ScriptText->CaretXY();
        if (MoveCoordBack(*ScriptText, before) == 0 || !IsCommentOrStringAt(*ScriptText, before)) {
            if (Key == Qt::Key_Period)
                StartPopupThread(QStringLiteral("TYPING"), QStringLiteral("."), true);
            else
                StartPopupThread(QStringLiteral("ARG"), QStringLiteral("("), true);
        }
    }
}

void TTabForm::EditRedo()
{
    // A focused memo has no redo of its own: it gets undo.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(focusWidget()))
        memo->undo();
    else
        ScriptText->Redo();
}

// Acts only when the editor has the focus, so the command leaves the text alone while another
// control is in use.
void TTabForm::BlockIndent()
{
    if (ScriptText->hasFocus())
        IndentSelection(*ScriptText);
}

void TTabForm::BlockUnindent()
{
    if (ScriptText->hasFocus())
        UnindentSelection(*ScriptText);
}

// Same work as the BlockComment key action, with a focus check in addition.
void TTabForm::BlockComment()
{
    if (ScriptText->hasFocus() && !ScriptText->ReadOnly())
        PrefixSelectedLines(*ScriptText, QStringLiteral("--"));
}

void TTabForm::BlockUnComment()
{
    if (ScriptText->hasFocus() && !ScriptText->ReadOnly())
        UnprefixSelectedLines(*ScriptText, QStringLiteral("--"));
}

void TTabForm::ToggleLinenumbers1Click()
{
    ScriptText->SetLineNumbersVisible(!ScriptText->LineNumbersVisible());
}

void TTabForm::ToggleViewWhitespace()
{
    // The exclusive or flips this one option and leaves the others as they are.
    ScriptText->SetOptions(ScriptText->Options() ^ eoShowSpecialChars);
}

void TTabForm::ToggleSelectedCase()
{
    CycleSelectionCase(*ScriptText);
}

void TTabForm::FindNextCharMatch()
{
    GotoMatchingBracket(*ScriptText);
}

// Same call as FindNextCharMatch, since the jump takes no direction.
void TTabForm::FindPrevCharMatch()
{
    GotoMatchingBracket(*ScriptText);
}

void TTabForm::FindMatchingBracket()
{
    SelectEnclosingBrackets(*ScriptText);
}

void TTabForm::PaintBrackets()
{
    // With highlighting off an empty list is set, which removes brackets marked earlier; otherwise
    // they would stay after the option changes.
    if (LocalBraceHighlighting)
        PaintMatchingBrackets(*ScriptText, BraceFGColor);
    else
        ScriptText->SetHighlightedChars({}, BraceFGColor);
}

// Changes is a set of flags, so one call may run both parts. CheckIsReadOnly can call back into
// this method with scReadOnlyChange.
void TTabForm::ScriptTextStatusChange(int Changes)
{
    if (Changes & (SqlEditor::scModified | scReadOnlyChange)) {
        UpdateTabIcon();
        UpdateScriptStatusPanel();
        TabInfoInterface.NoteEditorModified(*ScriptText);
        // Only its side effects matter here: the message, or the editor turning read-only.
        if (ScriptText->Modified())
            CheckIsReadOnly();
    }
    if (Changes & (SqlEditor::scCaretX | SqlEditor::scCaretY | SqlEditor::scSelection)) {
        UpdateCaretPosPanel();
        PaintBrackets();
    }
}

bool TTabForm::CheckIsReadOnly()
{
    // The decision rests on three things: the editor's present state, the file's read-only mark
    // and the user's option for such files.
    const TReadOnlyCheck check =
        CheckReadOnlyFile(ScriptText->ReadOnly(), FileInfo.IsReadonly,
                          GetOptionHandler()->GetOption(QStringLiteral("ReadOnlyFileHandling")));
    // The editor is made read-only before the change is announced, because the announcement may
    // lead back here. CheckReadOnlyFile must not ask for this again once the editor is read-only,
    // or the two methods would call each other without end.
    if (check.MakeEditorReadOnly) {
        ScriptText->SetReadOnly(true);
        ScriptTextStatusChange(scReadOnlyChange);
    }
    if (check.ShowMessage)
        ShowMessageDialog(QString::fromLatin1(ReadOnlyFileMessage), mtInformation, {mbOK}, mbOK,
                          this);
    return check.Result;
}

void TTabForm::UpdateCaretPosPanel()
{
    const TBufferCoord caret = ScriptText->CaretXY();
    // SelLength is asked only when there is a selection; otherwise the pane gets 0.
    const int selLength = ScriptText->SelAvail() ? ScriptText->SelLength() : 0;
    TTabStatusBar::SetPane(StatusBar->CaretPosPanel,
                           TabPaneTexts::CaretPane(caret.Line, ScriptText->DisplayColumn(caret),
                                                   selLength),
                           true);
}

void TTabForm::ScriptTextContextPopup(QPoint MousePos, bool &Handled)
{
    // Set before the menu is looked for, so the request counts as handled even when no menu opens.
    Handled = true;
    QMenu *menu = GetOptionHandler()->EditorPopupMenu;
    if (!menu)
        return;
    // An x of -1 stands for a request without a mouse position, and the menu then opens 10 pixels
    // inside the editor's corner. A click with Ctrl held opens no menu.
    if (MousePos.x() == -1)
        menu->popup(ScriptText->mapToGlobal(QPoint(10, 10)));
    else if (!IsCtrlDown())
        menu->popup(ScriptText->viewport()->mapToGlobal(MousePos));
}

void TTabForm::ReformatSQL()
{
    // The check can itself show a message or turn the editor read-only, so this is more than a
    // question.
    if (CheckIsReadOnly()) {
        ShowMessageDialog(QStringLiteral("Tab is read-only and can't be reformatted."),
                          mtInformation, {mbOK}, mbOK, this);
        return;
    }
    // The main window's formatter options; a handler of our own until it has made one.
    std::unique_ptr<SQLFormatterOptionHand::TOptionHandler> ownOptions;
    SQLFormatterOptionHand::TOptionHandler *options = SQLFormatterOptionHand::FormatterOptions();
    if (!options) {
        // ownOptions is declared outside this branch, so the handler that options points to lives
        // until the function returns.
        ownOptions =
            std::make_unique<SQLFormatterOptionHand::TOptionHandler>(GetOptionHandler()->RegKey());
        ownOptions->SetupOptions();
        options = ownOptions.get();
    }
    TKSQLFormatter formatter;
    // The protocol is passed only from a live connection; without one the formatter options are
    // applied with an empty name.
    options->ApplyTo(formatter, *GetOptionHandler(),
                     ConnManager && ConnManager->Connected() ? ConnManager->GetProtocol()
                                                             : QString());
    const TScriptReformatter reformatter(formatter, options->GetBooleanOption(QStringLiteral(
                                                        "SQLFormatterEmptyLineBetweenStatements")));

    // With a selection only that part is formatted. If nothing was formatted no message appears,
    // and the whole script is not tried instead.
    if (ScriptText->SelAvail()) {
        if (reformatter.FormatSelection(*ScriptText, ScriptParser))
            SetStatusBarMessageText(
                QStringLiteral(
                    "SQL has been formatted, use Undo to go back to old version if needed."),
                false);
        return;
    }
    {
        // The block ends the wait cursor before the status text is written.
        TTempCursor busy(Qt::WaitCursor);
        reformatter.FormatAllStatements(*ScriptText, ScriptParser);
    }
    SetStatusBarMessageText(QStringLiteral("SQL has been formatted, use Undo (once for each "
                                           "statement) to go back to old version if needed."),
                            false);
}
