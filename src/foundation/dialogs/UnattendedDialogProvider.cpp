#include "foundation/dialogs/UnattendedDialogProvider.h"

#include "platform/ProcessExitStatus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const QString kNoOne = QStringLiteral("no one is there to answer");

QString plainCaption(const QString &caption)
{
    QString text = caption;
    return text.remove(QLatin1Char('&'));
}

// The texts a window shows: its title, its labels and its read-only text boxes (an error
// dialog's message), in the order they were made.
QString windowText(const QDialog &dialog)
{
    QStringList parts;
    if (!dialog.windowTitle().isEmpty())
        parts << dialog.windowTitle();
    for (const QWidget *child : dialog.findChildren<QWidget *>()) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(child))
            text = label->text();
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(child);
                 plain && plain->isReadOnly())
            text = plain->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(child);
                 rich && rich->isReadOnly())
            text = rich->toPlainText();
        text = text.trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    QString text;
    for (const QString &part : parts) {
        if (!text.isEmpty())
            text += text.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(": ");
        text += part;
    }
    return text;
}

} // namespace

TUnattendedDialogProvider::TUnattendedDialogProvider(std::function<void()> endRun)
    : FEndRun(std::move(endRun))
{
    if (!FEndRun)
        // exit(), not quit(): quitting asks the windows to close, and a busy tab or an open
        // transaction would ask a question or refuse.
        FEndRun = [] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(ProcessExitStatus()); }, Qt::QueuedConnection);
        };
}

bool TUnattendedDialogProvider::DisplayIsVisible()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

TMsgDlgBtn TUnattendedDialogProvider::NoChangeButton(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbNoToAll, mbClose})
        if (buttons.contains(b))
            return b;
    return mbOK;
}

void TUnattendedDialogProvider::Fail(const QString &reason)
{
    QString text = reason;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetProcessFailure(text);
    if (!FEnding) {
        FEnding = true;
        FEndRun();
    }
}

int TUnattendedDialogProvider::MessageDialog(const TMessageDialogRequest &request)
{
    const TMsgDlgBtn answer = NoChangeButton(request.buttons);
    if (answer == mbOK) {
        // A notice while the run already ends (no script runs without the login that failed)
        // is a consequence of the failure said, not a reason of its own.
        if (!FEnding)
            Fail(request.text);
        return mrOk;
    }
    // A relabelled box names its buttons in button order.
    QString caption = StandardButtonCaption(answer);
    if (request.custom) {
        int index = 0;
        for (int b = 0; b < answer; ++b)
            index += request.buttons.contains(TMsgDlgBtn(b)) ? 1 : 0;
        if (!request.captions.value(index).isEmpty())
            caption = request.captions.at(index);
    }
    QString line =
        QStringLiteral("%1 (answered %2: %3)").arg(request.text, plainCaption(caption), kNoOne);
    if (!request.unattendedOutcome.isEmpty()) {
        line += QStringLiteral(": ") + request.unattendedOutcome;
        FOutcomeSaid = true;
    }
    Fail(line);
    return ModalResultOf(answer);
}

bool TUnattendedDialogProvider::InputQuery(const TInputQueryRequest &request, QString &value)
{
    if (request.valueIsDefault) {
        value = request.value;
        return true;
    }
    Fail(QStringLiteral("%1: %2 (cancelled: %3)").arg(request.caption, request.prompt, kNoOne));
    return false;
}

TFileDialogResult TUnattendedDialogProvider::FileDialog(const TFileDialogRequest &request)
{
    Fail(QStringLiteral("%1 a file (cancelled: %2)")
             .arg(request.kind == TFileDialogRequest::Save ? QStringLiteral("Save")
                                                           : QStringLiteral("Open"),
                  kNoOne));
    return {};
}

int TUnattendedDialogProvider::ExecModal(QDialog &dialog)
{
    if (const std::optional<int> result = UnattendedResultOf(dialog))
        return *result;
    // A window that follows a failure already said (the login window after a login that
    // failed) adds nothing to it.
    if (FEnding)
        return QDialog::Rejected;
    const QString reason = UnattendedReasonOf(dialog);
    Fail(QStringLiteral("%1 (cancelled: %2)").arg(reason.isEmpty() ? windowText(dialog) : reason,
                                                   kNoOne));
    return QDialog::Rejected;
}
