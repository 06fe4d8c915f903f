/*
 * Compares a file with its last known state and turns the outcome into one of two warnings, or
 * into none when the save can go straight on.
 */
#include "SaveOverChanged.h"

#include "Dialogs.h"

#include "foundation/encoding/FileInfo.h"

bool ConfirmSaveOverDisk(TFileInfo &Info, const QString &Since, const QString &Content,
                         QWidget *Parent)
{
    using TDiskChange = TFileInfo::TDiskChange;
    // This value survives when DiskChange throws, so such a file gets the changed-on-disk
    // question.
    TDiskChange change = TDiskChange::Changed;
    try {
        change = Info.DiskChange();
    } catch (...) {
        // Its state cannot be read: asking is the safe side.
    }
    QString question;
    if (change == TDiskChange::Changed)
        question = QStringLiteral("The file \"%1\" has been changed on disk since %2.\n\n"
                                  "Overwrite it with %3? The other changes will be lost.");
    else if (change == TDiskChange::Gone)
        question = QStringLiteral("The file \"%1\" is no longer on disk: it has been renamed, "
                                  "moved or deleted since %2.\n\nSave %3 as a new file under "
                                  "that name?");
    else
        return true;
    // A single arg call fills all three places at once, so a "%2" within a file name stays as it
    // is. Any result but mrYes stops the save.
    return ShowMessageDialog(question.arg(Info.Filename, Since, Content), mtWarning, {mbYes, mbNo},
                             mbNo, Parent) == mrYes;
}
