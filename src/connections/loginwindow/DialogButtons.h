#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// "&Ok" (default, accepts), "&Cancel" (rejects) and "&Help" (opens HelpTopic, or nothing
// when it is empty) for a dialog of the login windows.
QDialogButtonBox *MakeOkCancelHelp(QDialog *Dialog, const QString &HelpTopic);
