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

} // namespace

void TTabForm::SetStatusBarMessageText(const QString &Value, bool LogIt)
{
    QLabel *pane = StatusBar->ScriptMessagePanel;
    pane->setText(TabPaneTexts::MessagePane(Value, State.IgnoringErrors()));
    pane->repaint();
    if (LogIt)
        AddLogLine(Value);
}

void TTabForm::SetStatusbarAffectedText(const QString &Value, bool Limited)
{
    QLabel *pane = StatusBar->ScriptRecordsAffectedPanel;
    QPalette p = pane->palette();
    p.setColor(QPalette::WindowText,
               Limited ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    pane->setPalette(p);
    TTabStatusBar::SetPane(pane, {Value, pane->toolTip()}, !Value.isEmpty());
    pane->repaint();
}

void TTabForm::SetStatusbarTimeText(const QString &Value, const QString &Hint)
{
    QLabel *pane = StatusBar->ScriptTimePanel;
    TTabStatusBar::SetPane(pane, {Value, Hint}, !Value.isEmpty());
    pane->repaint();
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

void TTabForm::AddLogLine(const QString &Text)
{
    if (FLogLines.AddLogLine(Text) > 0) {
        QTextCursor first(LogMemo->document()->firstBlock());
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    LogMemo->appendPlainText(Text);
    ScrollToEnd(LogMemo);
}

void TTabForm::ClearLog()
{
    FLogLines.Clear();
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
