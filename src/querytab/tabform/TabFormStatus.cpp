// A query tab's status panes, result pages, log and text view.
#include "TabForm.h"

#include "AutoSizeOption.h"
#include "ResultsPageRule.h"
#include "TabIconRule.h"
#include "TabInfoInterface.h"
#include "TabPaneTexts.h"
#include "TabStatusBar.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/Ticks.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>

namespace {

void ScrollToEnd(QPlainTextEdit *memo)
{
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
    memo->horizontalScrollBar()->setValue(0);
}

// A pane shows a new text at once when the last immediate paint is a while ago (a long parse
// that follows a "Parsing Script..." message); otherwise the change is painted with the next
// frame. Painting the window for each of many quick statements would cost more than the
// statements.
void PaintPane(QWidget *pane)
{
    static QElapsedTimer sinceLastPaint;
    if (!sinceLastPaint.isValid() || sinceLastPaint.elapsed() >= 100) {
        pane->repaint();
        sinceLastPaint.start();
    } else {
        pane->update();
    }
}

} // namespace

void TTabForm::SetStatusBarMessageText(const QString &Value, bool LogIt)
{
    QLabel *pane = StatusBar->ScriptMessagePanel;
    pane->setText(TabPaneTexts::MessagePane(Value, State.IgnoringErrors()));
    PaintPane(pane);
    if (LogIt)
        AddLogLine(Value);
}

void TTabForm::SetStatusbarAffectedText(const QString &Value, bool Limited)
{
    QLabel *pane = StatusBar->ScriptRecordsAffectedPanel;
    const QColor colour = Limited ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    // Each statement of a script says the same, mostly: a pane left as it is costs nothing.
    if (pane->text() == Value && pane->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = pane->palette();
    p.setColor(QPalette::WindowText, colour);
    pane->setPalette(p);
    TTabStatusBar::SetPane(pane, {Value, pane->toolTip()}, !Value.isEmpty());
    PaintPane(pane);
}

void TTabForm::SetStatusbarTimeText(const QString &Value, const QString &Hint)
{
    QLabel *pane = StatusBar->ScriptTimePanel;
    if (pane->text() == Value && pane->toolTip() == Hint)
        return;
    TTabStatusBar::SetPane(pane, {Value, Hint}, !Value.isEmpty());
    PaintPane(pane);
}

void TTabForm::SpreadStatusMessage(void *Sender, const QString &AMessage)
{
    Q_UNUSED(Sender);
    const TabPaneTexts::TSpreadMessage m = TabPaneTexts::SpreadStatusMessage(AMessage);
    SetStatusBarMessageText(m.Shown, m.Logged);
}

void TTabForm::UpdateScriptStatusPanel()
{
    const TPaneText text = TabPaneTexts::ScriptStatusPane(
        EncodingManager.GetEncodingDisplayName(FileInfo.Encoding), ScriptText->Modified(),
        FileInfo.IsReadonly, GetEditorLineBreakFormat(*ScriptText));
    TTabStatusBar::SetPane(StatusBar->ScriptStatusPanel, text, true, 50);
}

void TTabForm::UpdateTabIcon()
{
    // Only a tab that sits in a tab sheet has an image.
    if (!parentWidget())
        return;
    TTabIconState s;
    s.ShowTabIcons = GetOptionHandler()->GetBooleanOption(QStringLiteral("ShowTabIcons"));
    s.Busy = isBusy();
    s.ReadOnly = ScriptText->ReadOnly();
    s.Modified = ScriptText->Modified();
    s.DarkTheme = ThemeKind() == 2;
    FTabImageIndex = TabIconIndex(s);
    TabInfoInterface.SetTabImage(this, FTabImageIndex);
}

void TTabForm::ShowRunningStatus(bool Visible)
{
    if (Visible)
        TTabStatusBar::SetPane(StatusBar->RunningStatus, TabPaneTexts::RunningTimePane(0), false);
    StatusBar->RunningStatus->setVisible(Visible);
}

void TTabForm::UpdateTimer()
{
    if (StatusBar->RunningStatus->isHidden())
        return;
    TTabStatusBar::SetPane(
        StatusBar->RunningStatus,
        TabPaneTexts::RunningTimePane(GetTickDiff(State.ScriptStartTickCount, GetTickCount())),
        false);
}

void TTabForm::RunningStatusClick()
{
    ShowMessageDialog(
        QStringLiteral("Please click the Stop button on the toolbar to cancel a running query."),
        mtInformation, {mbOK}, mbOK, this);
}

void TTabForm::SetSessionInfoText(const QString &Text)
{
    SessionInfoPanel->setText(Text);
    SessionInfoPanel->setVisible(!Text.isEmpty());
}

// --- Pages ---

QString TTabForm::ActiveResultsPage() const
{
    const QWidget *page = ResultsNotebook->currentWidget();
    return page ? page->objectName() : QString();
}

void TTabForm::ShowResultsPage(const QString &PageName, bool Force)
{
    const QString name =
        ResultsPageRule::PageToShow(ActiveResultsPage(), PageName, Force, SpoolToTextView());
    if (auto *page = ResultsNotebook->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        ResultsNotebook->setCurrentWidget(page);
}

void TTabForm::ToggleBottomPaneView()
{
    const QString next = ResultsPageRule::NextPage(ActiveResultsPage());
    if (!next.isEmpty())
        ShowResultsPage(next, true);
}

bool TTabForm::SpoolToTextView() const
{
    return SpoolToTextViewCheckBox->isChecked();
}

void TTabForm::AutoSizeResultsGrid()
{
    const int value =
        AutoSizeOptionValue(GetOptionHandler()->GetOption(QStringLiteral("AutoSize")));
    const std::optional<TAutoSizeType> type = AutoSizeTypeFor(value);
    if (!type)
        return;
    TTempCursor busy(Qt::WaitCursor);
    FResultsGrid->AutoSize(*type, asrVisible, -1);
}

// --- Log and text view ---

// The log keeps its lines at once; the page shows them from the next turn of the event loop,
// all that came in between in one change, so a run of many quick statements does not lay out
// the page once per line.
void TTabForm::AddLogLine(const QString &Text)
{
    FLogDroppedSinceFlush += FLogLines.AddLogLine(Text);
    FLogPending << Text;
    if (!FLogFlushPosted) {
        FLogFlushPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { FlushLogPage(); }, Qt::QueuedConnection);
    }
}

void TTabForm::FlushLogPage()
{
    FLogFlushPosted = false;
    if (FLogPending.isEmpty())
        return;
    if (FLogDroppedSinceFlush >= LogMemo->document()->blockCount()) {
        // Everything shown is gone: the page is the kept lines.
        LogMemo->setPlainText(FLogLines.Lines().join(u'\n'));
    } else {
        if (FLogDroppedSinceFlush > 0) {
            QTextCursor first(LogMemo->document()->firstBlock());
            first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                               FLogDroppedSinceFlush);
            first.removeSelectedText();
        }
        LogMemo->appendPlainText(FLogPending.join(u'\n'));
    }
    FLogPending.clear();
    FLogDroppedSinceFlush = 0;
    ScrollToEnd(LogMemo);
}

void TTabForm::ClearLog()
{
    FLogLines.Clear();
    FLogPending.clear();
    FLogDroppedSinceFlush = 0;
    LogMemo->clear();
}

void TTabForm::AddTextViewLine(const QString &Text)
{
    TextPageMemo->appendPlainText(Text);
    ScrollToEnd(TextPageMemo);
}

void TTabForm::ScrollTextViewToEnd()
{
    ScrollToEnd(TextPageMemo);
}
