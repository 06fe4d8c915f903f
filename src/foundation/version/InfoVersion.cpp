/*
 * Fills a version record from compiled-in values, but only when the module asked about is the
 * running program. The module name has to be set before Execute; left empty, it stands for the
 * program itself.
 */
#include "foundation/version/InfoVersion.h"

#include "foundation/version/ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

static bool isProgramFile(const QString &moduleName)
{
    const QString program = QCoreApplication::applicationFilePath();
    if (moduleName == program)
        return true;
    // Canonical paths let a symbolic link or a relative path to the program match. A file that
    // does not exist has an empty one, so without the check two missing files would count as
    // equal.
    const QString canonical = QFileInfo(moduleName).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(program).canonicalFilePath();
}

void TInfoVersion::Execute()
{
    if (FModuleName.isEmpty()) {
        FModuleName = QCoreApplication::applicationFilePath();
        if (FModuleName.isEmpty())
            FModuleName = QCoreApplication::applicationName();
    }
    if (!isProgramFile(FModuleName))
        return;

    FCompanyName = QStringLiteral("Korvane");
    FFileDescription = QStringLiteral("Tavrimoor");
    FFileVersion = ProgramFileVersion();
    FInternalName = QStringLiteral("Tavrimoor");
    FLegalCopyright = QStringLiteral("Korvane");
    FOriginalFilename = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    FProductName = QStringLiteral("Tavrimoor");
    FProductVersion = ProgramVersion();
    FReleaseDate = ProgramReleaseDate();
    // Reads FFileVersion, so it has to follow the assignment above.
    SetFileVersionParts(FFileVersion);
    FBitnessString = QStringLiteral("64bit");
}

void TInfoVersion::SetFileVersionParts(const QString &fileVersion)
{
    QString *parts[] = {&FMajor, &FMinor, &FRelease, &FBuild};
    // Zeroing first removes parts left from an earlier call: "2.5" gives 2, 5, 0, 0 and "2.5" as
    // major and minor. Pieces after the fourth are ignored.
    for (QString *p : parts)
        *p = QStringLiteral("0");
    const QStringList pieces = fileVersion.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < pieces.size() && i < 4; ++i)
        *parts[i] = pieces[i];
    FMajorMinor = FMajor + QLatin1Char('.') + FMinor;
}
