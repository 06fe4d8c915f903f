// Saving a query tab's script.
#include "TabForm.h"

#include "ScriptFileEncoding.h"
#include "TabInfoInterface.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/dialogs/SaveOverChanged.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"

#include <QFileInfo>

// Writes the tab's script to its file and keeps the tab's record of that file (name, encoding,
// attributes) in step with what was written. Saving an unnamed tab goes through the save-as path,
// which puts the chosen name and encoding into FileInfo and then runs the plain save, so the disk
// check and the encoding questions apply to both. Both methods return 1 once the text is written
// and 2 when the user backs out. A save-as that ends in any other way than 1, or throws, puts the
// old name and encoding back.
int TTabForm::SaveFile()
{
    if (FileInfo.Filename.isEmpty())
        return SaveFileAs();
    // Nothing is written over another writer's change, nor a file made where the tab's file
    // was renamed away, without a yes.
    if (!ConfirmSaveOverDisk(FileInfo, QStringLiteral("this tab opened or saved it"),
                             QStringLiteral("the text of this tab"), this))
        return 2;
    const QString text = ScriptText->Text();
    TEncoding encoding = ScriptFileEncoding::EncodingForSave(FileInfo.Encoding);
    // A file that would not read back as the text it holds: ask first.
    const ScriptFileEncoding::TSaveRisk risk = ScriptFileEncoding::SaveRisk(encoding, text);
    if (risk != ScriptFileEncoding::TSaveRisk::None) {
        using ScriptFileEncoding::TSaveRisk;
        const QString name = EncodingManager.GetEncodingDisplayName(encoding);
        const QString why =
            risk == TSaveRisk::LosesCharacters
                ? QStringLiteral("Some characters of the script cannot be saved in the file's "
                                 "encoding (%1); they would be written as \"?\".")
                : risk == TSaveRisk::ReadsBackAsUtf8
                ? QStringLiteral("Saved in the file's encoding (%1), the script's bytes would "
                                 "also read as UTF-8, and the file would open as other text.")
                : QStringLiteral("The script holds bytes that are not text, which the file's "
                                 "encoding (%1) cannot hold.");
        // Bytes that are no text would make malformed UTF-16: that is no choice to offer.
        const bool keepOffered = risk != TSaveRisk::StrayBytesInUtf16;
        // The No button exists only when keeping the encoding is offered, so the button list and
        // the caption list have to be shortened together: captions match buttons by position.
        const int answer = ShowCustomMessageDialog(
            why.arg(name) + QStringLiteral("\n\nSave the file as UTF-8 instead?"), mtWarning,
            keepOffered ? TMsgDlgButtons{mbYes, mbNo, mbCancel} : TMsgDlgButtons{mbYes, mbCancel},
            keepOffered ? QStringList{QStringLiteral("Save as UTF-8"),
                                      QStringLiteral("Save as %1").arg(name), QString()}
                        : QStringList{QStringLiteral("Save as UTF-8"), QString()},
            mbYes, QString(), this);
        // No counts only if it was offered; any other answer leaves before the file is touched.
        if (answer == mrYes)
            encoding = UTF8WithoutBOMEncoding;
        else if (answer != mrNo || !keepOffered)
            return 2;
    }
    // The write comes before the bookkeeping: if it throws, the recorded encoding stays as it was
    // and the editor still counts as modified.
    SaveTextFile(text, FileInfo.Filename, encoding);
    FileInfo.Encoding = encoding;
    // The text is already on disk here, so a failure to read the attributes must not turn the save
    // into a failed one.
    try {
        // Our own write is no change on disk.
        FileInfo.LoadFileAttributes();
    } catch (...) {
    }
    ScriptText->SetModified(false);
    UpdateTabIcon();
    UpdateScriptStatusPanel();
    return 1;
}

int TTabForm::SaveFileAs()
{
    const TOptionHandler &o = *GetOptionHandler();
    TSaveFileDialogManager &dialog = SaveFileDialogManager();
    const QFileInfo file(FileInfo.Filename);
    // A bare name has no folder of its own: "q.sql" starts the dialog in ".", while "/work/q.sql"
    // starts it in "/work".
    const bool hasFolder = FileInfo.Filename.contains(QLatin1Char('/'));
    dialog.SetDefaultFolder(hasFolder ? file.absolutePath() : QStringLiteral("."));
    dialog.SetFileName(file.fileName());
    if (!o.GetOption(QStringLiteral("FileFilterList")).isEmpty())
        dialog.SetFileTypeList(
            o.GetMultiLineOptionWithSep(QStringLiteral("FileFilterList"), QStringLiteral("|")));
    dialog.SetFileTypeIndex(quint32(o.GetIntegerOption(QStringLiteral("FilterDefaultSpinner"), 1)));
    dialog.SetDefaultExtension(o.GetOption(QStringLiteral("FilterFileExtension")));
    dialog.UseEncoding = true;
    dialog.EncodingList = CommaTextSplit(EncodingManager.GetSaveEncodingsCSVList());
    dialog.SetEncodingIndexFromName(
        ScriptFileEncoding::SaveAsEncodingName(FileInfo.Encoding, ScriptText->Text()));
    if (!dialog.Execute(this))
        return 2;

    // SaveFile works on FileInfo, so the new name and encoding must be in place before the call,
    // and the old ones kept for a way back.
    const QString oldName = FileInfo.Filename;
    const TEncoding oldEncoding = FileInfo.Encoding;
    FileInfo.Filename = dialog.FileName();
    TEncoding chosen;
    EncodingManager.GetEncodingInfoFromSaveDialogEncodingChoice(dialog.EncodingName(), chosen);
    FileInfo.Encoding = chosen;
    int result = 2;
    try {
        result = SaveFile();
    } catch (...) {
        FileInfo.Filename = oldName;
        FileInfo.Encoding = oldEncoding;
        throw;
    }
    if (result != 1) {
        // Not saved: the tab stays with its old file.
        FileInfo.Filename = oldName;
        FileInfo.Encoding = oldEncoding;
        return result;
    }
    // Reached only after a successful write to this file. PullOptions may pass this flag on to the
    // editor, which would otherwise stay locked for the old file's sake.
    FileInfo.IsReadonly = false;
    TabInfoInterface.AddToRecentFiles(FileInfo.Filename);
    return 1;
}
