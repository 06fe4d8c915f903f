#pragma once

#include <QString>
#include <QStringList>

// Problems with the settings files (a damaged or cut-short file kept aside under a new name,
// a file that could not be written) are told to the user in a message box, each once.
namespace RegistryWarningsNotice {

// The box's text for the warnings; empty for none.
QString Text(const QStringList &warnings);

// Takes the pending warnings (TakeRegistryWarnings) and shows them in one warning box through
// the dialog provider; nothing when there are none. Returns whether a box was shown.
bool ShowPending();

// At exit, when what the session stored could not be written: says so in a warning box, with
// the reasons of that failure.
void ShowNotSaved(const QStringList &reasons);

// From now on a new warning (a settings write that failed, a value of the wrong type) is shown
// the same way once the event loop has the control; Stop ends that.
void ShowLaterOnes();
void Stop();

} // namespace RegistryWarningsNotice
