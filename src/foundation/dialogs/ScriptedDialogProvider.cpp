/*
 * Stands in for the user: the Answer methods fill one queue for each kind of dialog, and the
 * dialog methods record the request, take the oldest answer from their queue and return at once.
 * An empty queue gives a cancel-like result and raises a shared counter, so a test can find both
 * questions it did not expect and answers left over.
 */
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QDialog>
#include <QFileInfo>

void TScriptedDialogProvider::AnswerMessage(int modalResult)
{
    m_messageAnswers.append(modalResult);
}

void TScriptedDialogProvider::AnswerInput(std::optional<QString> value)
{
    m_inputAnswers.append(std::move(value));
}

void TScriptedDialogProvider::AnswerFile(const TFileDialogResult &result)
{
    FileAnswer a;
    a.accepted = result.accepted;
    a.files = result.files;
    a.encodingIndex = result.encodingIndex;
    a.filterIndex = result.filterIndex;
    a.tabTypeIndex = result.tabTypeIndex;
    m_fileAnswers.append(a);
}

void TScriptedDialogProvider::AnswerFile(const QString &path, int encodingIndex, int filterIndex,
                                         int tabTypeIndex)
{
    FileAnswer a;
    a.accepted = true;
    a.files = {path};
    a.encodingIndex = encodingIndex;
    a.filterIndex = filterIndex;
    a.tabTypeIndex = tabTypeIndex;
    m_fileAnswers.append(a);
}

void TScriptedDialogProvider::CancelFile()
{
    // A default FileAnswer is not accepted. It still takes a place in the queue, so this cancel
    // counts as scripted.
    m_fileAnswers.append(FileAnswer{});
}

void TScriptedDialogProvider::AnswerModal(ModalHandler handler)
{
    m_modalAnswers.append(std::move(handler));
}

int TScriptedDialogProvider::PendingAnswers() const
{
    return int(m_messageAnswers.size() + m_inputAnswers.size() + m_fileAnswers.size() +
               m_modalAnswers.size());
}

QStringList TScriptedDialogProvider::MessageTexts() const
{
    QStringList texts;
    for (const TMessageDialogRequest &r : m_messages)
        texts << r.text;
    return texts;
}

int TScriptedDialogProvider::MessageDialog(const TMessageDialogRequest &request)
{
    m_messages.append(request);
    if (!m_messageAnswers.isEmpty())
        return m_messageAnswers.takeFirst();
    ++m_unscripted;
    // mbHelp here means that no button fits Escape. A box with Yes and No gives mrNo; one with
    // only Yes gives mrCancel.
    TMsgDlgBtn escape = EscapeButtonOf(request.buttons);
    return escape == mbHelp ? mrCancel : ModalResultOf(escape);
}

bool TScriptedDialogProvider::InputQuery(const TInputQueryRequest &request, QString &value)
{
    m_inputs.append(request);
    if (m_inputAnswers.isEmpty()) {
        ++m_unscripted;
        return false;
    }
    std::optional<QString> answer = m_inputAnswers.takeFirst();
    // An empty optional is a cancel; an optional holding an empty string is an accepted empty
    // text.
    if (!answer)
        return false;
    value = *answer;
    return true;
}

TFileDialogResult TScriptedDialogProvider::FileDialog(const TFileDialogRequest &request)
{
    m_files.append(request);
    TFileDialogResult result;
    // Starting from the request's indexes lets a cancelled dialog, or an answer of -1, hand back
    // what the dialog was opened with. With encoding 0 and filter 1 requested, an answer of 2 and
    // -1 gives 2 and 1.
    result.filterIndex = request.filterIndex;
    result.encodingIndex = request.encodingIndex;
    result.tabTypeIndex = request.tabTypeIndex;
    if (m_fileAnswers.isEmpty()) {
        ++m_unscripted;
        return result;
    }
    FileAnswer a = m_fileAnswers.takeFirst();
    if (!a.accepted)
        return result;
    result.accepted = true;
    // A relative path is resolved against the current directory.
    for (const QString &f : a.files)
        result.files << QFileInfo(f).absoluteFilePath();
    if (a.encodingIndex >= 0)
        result.encodingIndex = a.encodingIndex;
    if (a.filterIndex >= 0)
        result.filterIndex = a.filterIndex;
    if (a.tabTypeIndex >= 0)
        result.tabTypeIndex = a.tabTypeIndex;
    return result;
}

int TScriptedDialogProvider::ExecModal(QDialog &dialog)
{
    m_modals << (dialog.objectName().isEmpty()
                     ? QString::fromLatin1(dialog.metaObject()->className())
                     : dialog.objectName());
    if (m_modalAnswers.isEmpty()) {
        ++m_unscripted;
        // Sets the result without closing the dialog or sending its signals, so dialog.result()
        // agrees with the returned value.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // The handler leaves the queue before it runs, so a modal window opened from inside it takes
    // the next answer.
    ModalHandler handler = m_modalAnswers.takeFirst();
    int result = handler(dialog);
    dialog.setResult(result);
    return result;
}
