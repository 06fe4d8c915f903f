#pragma once

#include <QString>

class QWidget;
class TFileInfo;

// Asks before a save writes to a file that is no longer as the program last read or wrote it:
// another writer (another program, another copy, another tab) changed it, or it was renamed
// away, moved or deleted, where the save would make a new file. Since says who read or wrote
// it ("this tab opened or saved it"), Content what would be written ("the text of this tab").
// True when the save may go on: nothing changed, or the user said Yes.
bool ConfirmSaveOverDisk(TFileInfo &Info, const QString &Since, const QString &Content,
                         QWidget *Parent);
