/*
 * Holds the choices for save dialogs, which can be preset by encoding name or file name before a
 * request is filled from them.
 */
#include "foundation/dialogs/SaveFileDialogManager.h"

#include "foundation/CommaText.h"
#include "foundation/dialogs/FileDialogRoutines.h"
#include "foundation/encoding/EncodingManager.h"

TSaveFileDialogManager::TSaveFileDialogManager()
{
    EncodingList = SplitStrictCommaText(EncodingManager.GetSaveEncodingsCSVList());
}

void TSaveFileDialogManager::SetEncodingIndexFromName(const QString &EncodingName)
{
    for (qsizetype i = 0; i < EncodingList.size(); ++i) {
        // The first match wins; its position, counted from 0, becomes the index.
        if (EncodingList[i].compare(EncodingName, Qt::CaseInsensitive) == 0) {
            FEncodingIndex = int(i);
            return;
        }
    }
}

quint32 TSaveFileDialogManager::SetFileTypeIndexFromExtension(const QString &AFilename)
{
    FFileTypeIndex = quint32(FileTypeIndexForFile(FFileTypeList, AFilename));
    return FFileTypeIndex;
}

void TSaveFileDialogManager::PrepareRequest(TFileDialogRequest &request) const
{
    request.kind = TFileDialogRequest::Save;
    request.overwriteWarning = OverwriteWarning;
}

TSaveFileDialogManager &SaveFileDialogManager()
{
    // Built on first use, so the encoding list is fetched then, and settings made by one caller
    // stay for the next.
    static TSaveFileDialogManager manager;
    return manager;
}
