/*
 * Opens files, folders and links through the desktop, starts programs, and works out the paths for
 * this. ShellOpenFile leaves the choice to openFile, which tries a link, then an existing path,
 * then a program on the search path. The helpers report failure by number; only ShellOpenFile
 * turns one into an exception.
 */
#include "ShellRoutines.h"

#include "platform/Exception.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString reasonText(int result)
{
    switch (result) {
    case SHELL_FILE_NOT_FOUND:
        return QStringLiteral("The file was not found");
    case SHELL_ACCESS_DENIED:
        return QStringLiteral("Access is denied");
    case SHELL_NO_ASSOCIATION:
        return QStringLiteral("No program is set up to open this file");
    default:
        return QStringLiteral("Error %1").arg(result);
    }
}

// An empty folder would become "/", so openFile tests for that before calling.
QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The desktop answers only yes or no, so any failure is reported as a missing association.
int openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url) ? SHELL_OK : SHELL_NO_ASSOCIATION;
}

int startProgram(const QString &program, const QString &parameters, const QString &folder)
{
    const QFileInfo info(program);
    if (!info.isExecutable())
        return SHELL_ACCESS_DENIED;
    // The parameters are split without a shell: -a "b c" gives two arguments, -a and b c. Success
    // means the program started, not how it ended.
    return QProcess::startDetached(program, QProcess::splitCommand(parameters), folder)
               ? SHELL_OK
               : SHELL_ACCESS_DENIED;
}

int openFile(const QString &fileName, const QString &parameters, const QString &folder)
{
    // Links go first: they do not start with "/", so the next step would put the folder in front
    // of them.
    if (IsPathURL(fileName))
        return openWithDesktop(QUrl(fileName));
    QString path = fileName;
    if (IsPathRelative(path) && !folder.isEmpty())
        path = withSlash(folder) + path;
    const QFileInfo info(path);
    if (info.exists()) {
        // Folders usually carry the execute permission too, so isFile keeps them from being
        // started as programs.
        if (info.isFile() && info.isExecutable())
            return startProgram(info.absoluteFilePath(), parameters, folder);
        return openWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    // Only a bare name is looked up on the search path; "tools/run" is not.
    if (!fileName.contains(u'/')) {
        const QString program = QStandardPaths::findExecutable(fileName);
        if (!program.isEmpty())
            return startProgram(program, parameters, folder);
    }
    return SHELL_FILE_NOT_FOUND;
}

} // namespace

int ShellOpenFile(const QString &FileName, const QString &Parameters, const QString &Folder,
                  const QString &Verb, bool RaiseOnError)
{
    Q_UNUSED(Verb);
    const int result = openFile(FileName, Parameters, Folder);
    // The path keeps its letter case: on a case-sensitive file system a lower-cased name is
    // another file.
    if (RaiseOnError && result <= 32)
        throw Exception(
            QStringLiteral("Error starting: %1\r\n%2.").arg(Folder + FileName, reasonText(result)));
    return result;
}

bool IsPathURL(const QString &Text)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:\\S"));
    return url.match(Text).hasMatch();
}

bool IsPathRelative(const QString &Path)
{
    return !Path.startsWith(u'/');
}

QString MakeAbsolutePath(const QString &Path, const QString &BaseFolder)
{
    const QString full = IsPathRelative(Path) ? withSlash(BaseFolder) + Path : Path;
    QString clean = QDir::cleanPath(full);
    // cleanPath drops the trailing slash, so it is put back: "../b/" against "/x/a" gives "/x/b",
    // then "/x/b/". The root "/" keeps its own and must not get a second.
    if (full.endsWith(u'/') && !clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}
