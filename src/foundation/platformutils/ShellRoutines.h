#pragma once

#include <QString>

// Result numbers of ShellOpenFile: above 32 is success, as the callers test.
constexpr int SHELL_OK = 42;
constexpr int SHELL_FILE_NOT_FOUND = 2;
constexpr int SHELL_ACCESS_DENIED = 5;
constexpr int SHELL_NO_ASSOCIATION = 31;

// Opens a file, folder or link with the desktop's handler, or starts a program (with the
// parameters, split like a command line, in the working folder). Any verb means "open".
// Returns SHELL_OK or one of the failure numbers; with RaiseOnError a failure raises
// "Error starting: <folder+file>\r\n<reason>.".
int ShellOpenFile(const QString &FileName, const QString &Parameters, const QString &Folder,
                  const QString &Verb, bool RaiseOnError);

// True for a text of the form "scheme:rest" with a scheme of two or more characters.
bool IsPathURL(const QString &Text);
// True unless the path starts with "/".
bool IsPathRelative(const QString &Path);
// Path taken against BaseFolder when relative, with "." and ".." parts removed (a trailing
// "/" stays).
QString MakeAbsolutePath(const QString &Path, const QString &BaseFolder);
