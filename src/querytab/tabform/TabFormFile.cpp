// Saving a query tab's script.
#include "TabForm.h"

#include "ScriptFileEncoding.h"
#include "TabInfoInterface.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"

#include <QFileInfo>

int TTabForm::SaveFile()
{
    if (FileInfo.Filename.isEmpty())
        return SaveFileAs();
    const QString text = ScriptText->Text();
    TEncoding encoding = ScriptFileEncoding::EncodingForSave(FileInfo.Encoding);
    // A character the file's encoding has no place for would be written as "?": ask first.
    if (ScriptFileEncoding::LosesText(encoding, text)) {
        const int answer = ShowCustomMessageDialog(
            QStringLiteral("Some characters of the script cannot be saved in the file's "
                           "encoding (%1); they would be written as \"?\".\n\n"
                           "Save the file as UTF-8 instead?")
                .arg(EncodingManager.GetEncodingDisplayName(encoding)),
            mtWarning, {mbYes, mbNo, mbCancel},
            {QStringLiteral("Save as UTF-8"),
             QStringLiteral("Save as %1").arg(EncodingManager.GetEncodingDisplayName(encoding)),
             QString()},
            mbYes, QString(), this);
        if (answer == mrYes)
            encoding = UTF8WithoutBOMEncoding;
        else if (answer != mrNo)
            return 2;
    }
    SaveTextFile(text, FileInfo.Filename, encoding);
    FileInfo.Encoding = encoding;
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
    FileInfo.IsReadonly = false;
    TabInfoInterface.AddToRecentFiles(FileInfo.Filename);
    return 1;
}
