#pragma once

#include <QString>

// The version information of a module. The program's own version is compiled in (this
// platform keeps no version resources in executables), so only the program's own file has
// version information; for any other module Execute leaves every field as it was.
class TInfoVersion
{
public:
    TInfoVersion() = default;

    void Execute();

    QString CompanyName() const { return FCompanyName; }
    QString FileDescription() const { return FFileDescription; }
    QString FileVersion() const { return FFileVersion; }
    QString InternalName() const { return FInternalName; }
    QString LegalCopyright() const { return FLegalCopyright; }
    QString OriginalFilename() const { return FOriginalFilename; }
    QString ProductName() const { return FProductName; }
    QString ProductVersion() const { return FProductVersion; }
    QString MajorMinor() const { return FMajorMinor; }
    QString Major() const { return FMajor; }
    QString Minor() const { return FMinor; }
    QString Release() const { return FRelease; }
    QString Build() const { return FBuild; }
    QString BitnessString() const { return FBitnessString; }
    QString ReleaseDate() const { return FReleaseDate; }
    QString FileDate() const { return FFileDate; }
    QString FileSize() const { return FFileSize; }
    QString ModuleName() const { return FModuleName; }
    void SetModuleName(const QString &value) { FModuleName = value; }

    // Fills the version parts from a file version text: the first four dot-separated parts,
    // "0" for each missing one.
    void SetFileVersionParts(const QString &fileVersion);

private:
    QString FCompanyName;
    QString FFileDescription;
    QString FFileVersion;
    QString FInternalName;
    QString FLegalCopyright;
    QString FOriginalFilename;
    QString FProductName;
    QString FProductVersion;
    QString FMajorMinor;
    QString FMajor;
    QString FMinor;
    QString FRelease;
    QString FBuild;
    QString FBitnessString;
    QString FReleaseDate;
    QString FFileDate;
    QString FFileSize;
    QString FModuleName;
};
