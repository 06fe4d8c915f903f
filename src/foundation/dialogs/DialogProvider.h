#pragma once

#include "foundation/dialogs/DialogTypes.h"

#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QDialog;

// Every modal question of the program (message boxes, one-line input, file choice and any
// other modal window) is asked through one replaceable provider. Production uses the real Qt
// dialogs (TQtDialogProvider); tests install a TScriptedDialogProvider that records what was
// asked and answers at once, without a modal loop.

// A message box as the caller asked for it.
struct TMessageDialogRequest
{
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons{mbOK};
    TMsgDlgBtn defaultButton = mbOK;
    QPointer<QWidget> parent;
    int helpContext = 0;
    // Set by ShowCustomMessageDialog only: relabelled buttons (in button order, an empty entry
    // keeps the standard caption) and a title that replaces the type's title when not empty.
    bool custom = false;
    QStringList captions;
    QString title;
    // What follows when no one is there to answer (a run no one watches): said on the line of
    // the answer it took.
    QString unattendedOutcome;
};

// A one-line input prompt.
struct TInputQueryRequest
{
    QString caption;
    QString prompt;
    QString value;
    QPointer<QWidget> formToCenterOn;
    // `value` is a default the caller was given (ACCEPT ... DEFAULT): a run no one can answer
    // takes it instead of ending.
    bool valueIsDefault = false;
};

// A file choice, filled by the file-dialog managers.
struct TFileDialogRequest
{
    enum Kind
    {
        Open,
        Save
    };
    Kind kind = Open;
    QPointer<QWidget> parent;
    QString clientGuid;                     // dialogs with the same id share a remembered folder
    QList<QPair<QString, QString>> filters; // (display name, mask) pairs
    int filterIndex = 1;                    // 1-based
    QString defaultExtension;               // without the dot
    QString folder;                         // folder shown first; empty: the current folder
    QString fileName;                       // name proposed, without a folder
    bool multiSelect = false;
    bool overwriteWarning = true; // save only
    bool useEncoding = false;
    QStringList encodings;
    int encodingIndex = 0;
    bool useTabOptions = false; // open only: the open-mode choice
    int tabTypeIndex = 0;
};

struct TFileDialogResult
{
    bool accepted = false;
    QStringList files;   // absolute paths; the first is the chosen file
    int filterIndex = 1; // 1-based
    int encodingIndex = 0;
    int tabTypeIndex = 0;
};

class IDialogProvider
{
public:
    virtual ~IDialogProvider() = default;

    // Shows a message box; returns the modal result of the button that closed it.
    virtual int MessageDialog(const TMessageDialogRequest &request) = 0;
    // Asks for one line; true and `value` set on OK, false and `value` untouched otherwise.
    virtual bool InputQuery(const TInputQueryRequest &request, QString &value) = 0;
    // Lets the user choose files.
    virtual TFileDialogResult FileDialog(const TFileDialogRequest &request) = 0;
    // Runs any other modal window; returns its result (QDialog::Accepted, a modal result...).
    virtual int ExecModal(QDialog &dialog) = 0;
};

// The provider in use: the one installed last, else the real dialogs.
IDialogProvider &GetDialogProvider();
// Installs a provider (nullptr restores the real dialogs); returns the previous one. The
// provider is not owned.
IDialogProvider *SetDialogProvider(IDialogProvider *provider);

// Runs a modal window through the provider; what every subsystem calls instead of exec().
int ExecDialog(QDialog &dialog);

// Marks a modal window that a run no one can answer may close with `result` as it stands (a
// prompt filled with a default the caller was given). Unmarked windows are cancelled there.
void SetUnattendedResult(QDialog &dialog, int result);
std::optional<int> UnattendedResultOf(const QDialog &dialog);
// What a run no one can answer says on stderr when it cancels the window: one plain line
// (without it the window's title and texts are said).
void SetUnattendedReason(QDialog &dialog, const QString &reason);
QString UnattendedReasonOf(const QDialog &dialog);

// Installs a provider for the lifetime of the scope and restores the previous one after.
class TDialogProviderScope
{
public:
    explicit TDialogProviderScope(IDialogProvider &provider)
        : m_previous(SetDialogProvider(&provider))
    {}
    ~TDialogProviderScope() { SetDialogProvider(m_previous); }
    TDialogProviderScope(const TDialogProviderScope &) = delete;
    TDialogProviderScope &operator=(const TDialogProviderScope &) = delete;

private:
    IDialogProvider *m_previous;
};
