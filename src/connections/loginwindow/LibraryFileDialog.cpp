/*
 * Turns the current library text into a proposal for the open-file dialog and hands back the first
 * file picked, leaving Chosen untouched on cancel.
 */
#include "LibraryFileDialog.h"

#include "foundation/dialogs/DialogProvider.h"

#include <QFileInfo>

bool ChooseLibraryFile(QWidget *Parent, const QString &Current, QString &Chosen)
{
    TFileDialogRequest r;
    r.kind = TFileDialogRequest::Open;
    r.parent = Parent;
    r.clientGuid = QStringLiteral("ClientLibrary");
    r.filters = {{QStringLiteral("Shared libraries"), QStringLiteral("*.so *.so.*")},
                 {QStringLiteral("All files"), QStringLiteral("*")}};
    if (!Current.isEmpty()) {
        const QFileInfo info(Current);
        // "/opt/db/libx.so" proposes folder "/opt/db" and name "libx.so"; a bare "libx.so" sets no
        // folder, since absolutePath() would give the working directory.
        if (Current.contains(QLatin1Char('/')))
            r.folder = info.absolutePath();
        r.fileName = info.fileName();
    }
    const TFileDialogResult result = GetDialogProvider().FileDialog(r);
    if (!result.accepted || result.files.isEmpty())
        return false;
    Chosen = result.files.first();
    return true;
}
