#pragma once

#include "foundation/dialogs/DialogProvider.h"

#include <QList>

#include <functional>
#include <optional>

// A dialog provider for tests: it records every question and answers from a script, at once
// and without a modal loop.
//
//     TScriptedDialogProvider dialogs;
//     TDialogProviderScope scope(dialogs);        // every dialog now goes to `dialogs`
//     dialogs.AnswerMessage(mrYes);                // next message box: Yes
//     dialogs.AnswerInput("scott");                // next input query: OK with "scott"
//     dialogs.AnswerInput(std::nullopt);           // the one after: Cancel
//     dialogs.AnswerFile("/tmp/x/a.sql", 2);       // next file dialog: a.sql, encoding item 2
//     dialogs.AnswerModal([](QDialog &d) {         // next other modal window: fill it in, OK
//         d.findChild<QLineEdit *>("NameEdit")->setText("t1");
//         return int(QDialog::Accepted);
//     });
//     ... run the code under test ...
//     EXPECT_EQ(dialogs.Messages().at(0).text, "...");
//
// Answers are consumed in order, separately per kind of dialog. A question without a scripted
// answer is answered as a user pressing Escape would (a message box gives the result of its
// Cancel, No or OK button, in that order of preference, else mrCancel; input and file dialogs
// are cancelled; other modal windows give QDialog::Rejected) and counted in Unscripted().
class TScriptedDialogProvider : public IDialogProvider
{
public:
    using ModalHandler = std::function<int(QDialog &)>;

    void AnswerMessage(int modalResult);
    void AnswerInput(std::optional<QString> value);
    void AnswerFile(const TFileDialogResult &result);
    // Accepts `path` (with any further `files`); an encoding, filter or open-mode index of -1
    // keeps the one the dialog was opened with.
    void AnswerFile(const QString &path, int encodingIndex = -1, int filterIndex = -1,
                    int tabTypeIndex = -1);
    void CancelFile();
    void AnswerModal(ModalHandler handler);

    // What was asked, in order.
    const QList<TMessageDialogRequest> &Messages() const { return m_messages; }
    const QList<TInputQueryRequest> &Inputs() const { return m_inputs; }
    const QList<TFileDialogRequest> &FileDialogs() const { return m_files; }
    // Object names of the other modal windows run (the class name when a window has none).
    const QStringList &ModalDialogs() const { return m_modals; }
    // Questions that found no scripted answer, and answers not used yet.
    int Unscripted() const { return m_unscripted; }
    int PendingAnswers() const;
    // Texts of all message boxes shown, in order.
    QStringList MessageTexts() const;

    int MessageDialog(const TMessageDialogRequest &request) override;
    bool InputQuery(const TInputQueryRequest &request, QString &value) override;
    TFileDialogResult FileDialog(const TFileDialogRequest &request) override;
    int ExecModal(QDialog &dialog) override;

private:
    struct FileAnswer
    {
        bool accepted = false;
        QStringList files;
        int encodingIndex = -1, filterIndex = -1, tabTypeIndex = -1;
    };
    QList<int> m_messageAnswers;
    QList<std::optional<QString>> m_inputAnswers;
    QList<FileAnswer> m_fileAnswers;
    QList<ModalHandler> m_modalAnswers;
    QList<TMessageDialogRequest> m_messages;
    QList<TInputQueryRequest> m_inputs;
    QList<TFileDialogRequest> m_files;
    QStringList m_modals;
    int m_unscripted = 0;
};
