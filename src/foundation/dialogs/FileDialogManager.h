#pragma once

#include "foundation/dialogs/DialogProvider.h"

#include <QString>
#include <QStringList>

class QWidget;

// What the open and save file-dialog managers share: the filter, folder, proposed name, the
// encoding choice and the outcome of the last successful Execute.
class TFileDialogManager
{
public:
    virtual ~TFileDialogManager() = default;

    // Shows the dialog through the dialog provider, owned by `ParentHWND`. Dialogs with the same
    // non-empty `aGUID` share a remembered folder, used when no default folder is set. On OK
    // the choice is stored, the process's current folder becomes the chosen file's folder and
    // true is returned; on cancel nothing changes.
    bool Execute(QWidget *ParentHWND = nullptr, const QString &aGUID = QString());

    QString FileTypeList() const { return FFileTypeList; }
    void SetFileTypeList(const QString &value) { FFileTypeList = value; }
    quint32 FileTypeIndex() const { return FFileTypeIndex; }
    void SetFileTypeIndex(quint32 value) { FFileTypeIndex = value; }
    int EncodingIndex() const { return FEncodingIndex; }
    void SetEncodingIndex(int value) { FEncodingIndex = value; }
    // The EncodingList item at EncodingIndex; empty when the index is outside the list.
    QString EncodingName() const;
    QString DefaultExtension() const { return FDefaultExtension; }
    void SetDefaultExtension(const QString &value) { FDefaultExtension = value; }
    QString DefaultFolder() const { return FDefaultFolder; }
    void SetDefaultFolder(const QString &value) { FDefaultFolder = value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    // Every name chosen at the last OK.
    QStringList Files() const { return FFiles; }

    bool UseEncoding = true;
    bool UseTabOptions = false;
    QStringList EncodingList;

protected:
    TFileDialogManager();
    // Fills the parts of the request that differ between opening and saving.
    virtual void PrepareRequest(TFileDialogRequest &request) const = 0;
    // Takes the parts of an accepted result that differ between opening and saving.
    virtual void TakeResult(const TFileDialogResult &result);

    QString FFileTypeList;
    quint32 FFileTypeIndex = 1;
    int FEncodingIndex = 0;
    QString FDefaultExtension;
    QString FDefaultFolder;
    QString FFileName;
    QStringList FFiles;
};
