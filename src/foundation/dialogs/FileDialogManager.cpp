/*
 * Runs one file dialog from the stored settings and stores the outcome in the same fields. Execute
 * fills a request, lets the subclass complete it in PrepareRequest and passes it to the dialog
 * provider. An accepted result updates the fields before TakeResult hands it to the subclass, and
 * the folder of the first file becomes the current and the remembered one.
 */
#include "foundation/dialogs/FileDialogManager.h"

#include "foundation/dialogs/FileDialogRoutines.h"

#include <QDir>
#include <QFileInfo>

TFileDialogManager::TFileDialogManager()
    : FFileTypeList(QStringLiteral("Text Files|*.txt|All Files|*.*"))
{}

QString TFileDialogManager::EncodingName() const
{
    if (FEncodingIndex < 0 || FEncodingIndex >= EncodingList.size())
        return {};
    return EncodingList[FEncodingIndex];
}

bool TFileDialogManager::Execute(QWidget *ParentHWND, const QString &aGUID)
{
    TFileDialogRequest request;
    request.parent = ParentHWND;
    request.clientGuid = aGUID;
    request.filters = ParseFileTypeList(FFileTypeList);
    request.filterIndex = int(FFileTypeIndex);
    request.defaultExtension = FDefaultExtension;
    request.useEncoding = UseEncoding;
    request.encodings = EncodingList;
    request.encodingIndex = FEncodingIndex;

    // A proposed name with a folder opens in that folder and proposes only the name.
    request.folder = FDefaultFolder;
    request.fileName = FFileName;
    // After an OK the name holds a full path, so the next Execute opens in that file's folder even
    // when a default folder is set.
    if (FFileName.contains(QLatin1Char('/'))) {
        const QFileInfo proposed(FFileName);
        request.folder = proposed.path();
        request.fileName = proposed.fileName();
    }
    if (request.folder.isEmpty())
        request.folder = RememberedFolder(aGUID);
    // Runs last, so the subclass sees the finished common part and can replace it.
    PrepareRequest(request);

    const TFileDialogResult result = GetDialogProvider().FileDialog(request);
    if (!result.accepted || result.files.isEmpty())
        return false;

    // A dialog opened on "." may answer "./name": fixed now, while the current folder is
    // still the one "." meant.
    FFiles.clear();
    for (const QString &file : result.files)
        FFiles << QFileInfo(file).absoluteFilePath();
    FFileName = FFiles.first();
    // The lower bound also keeps a negative index from wrapping to a huge unsigned number.
    FFileTypeIndex = quint32(std::max(1, result.filterIndex));
    if (UseEncoding)
        FEncodingIndex = result.encodingIndex;
    TakeResult(result);

    const QString folder = QFileInfo(FFileName).absolutePath();
    QDir::setCurrent(folder);
    RememberFolder(aGUID, folder);
    return true;
}

void TFileDialogManager::TakeResult(const TFileDialogResult &) {}
