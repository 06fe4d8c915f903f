#pragma once

#include "foundation/dialogs/DialogProvider.h"

#include <functional>

// The dialogs of a run no one can answer: a "-x" run on a display no person sees. Nothing
// waits. Every window ends the run with a failing status and its text on stderr, once the
// caller has had the answer that changes nothing:
// - a box with nothing to choose (a notice, an error) answers OK;
// - a question answers Cancel, else No, else Abort (Stop), else No to all, else Close;
// - a one-line prompt, a file choice and any other modal window are cancelled; a window says
//   its unattended reason, else its title and texts, unless the run already ends.
// The one exception is a prompt whose caller offers its value as a default the run may take
// (ACCEPT ... DEFAULT): it takes the value and the run goes on.
class TUnattendedDialogProvider : public IDialogProvider
{
public:
    // Ends the run; by default the application quits once its event loop has the control
    // back, so the caller first unwinds with its answer.
    explicit TUnattendedDialogProvider(std::function<void()> endRun = {});

    // False on the platforms that show nothing to a person ("offscreen", "minimal").
    static bool DisplayIsVisible();
    // The button that changes nothing; mbOK for a box with nothing to choose.
    static TMsgDlgBtn NoChangeButton(TMsgDlgButtons buttons);

    int MessageDialog(const TMessageDialogRequest &request) override;
    bool InputQuery(const TInputQueryRequest &request, QString &value) override;
    TFileDialogResult FileDialog(const TFileDialogRequest &request) override;
    int ExecModal(QDialog &dialog) override;

    // A window came: the run is ending. A window before the event loop runs ends the program
    // before it starts the loop (an exit asked for before then would be lost).
    bool Ending() const { return FEnding; }
    // A question's line said what follows its answer (its caller's unattended outcome).
    bool OutcomeSaid() const { return FOutcomeSaid; }

private:
    // Writes the reason to stderr, sets the failing status and ends the run (once).
    void Fail(const QString &reason);

    std::function<void()> FEndRun;
    bool FEnding = false;
    bool FOutcomeSaid = false;
};
