#pragma once

#include <QString>
#include <QStringList>

// How a later copy prepares its arguments before handing them over.
namespace HandOverArguments {

// True when an argument begins with "-s" in either case ("-s", "-S", "-sx", "-Skip"): such a
// copy never hands over to a running one.
bool HasSkipSwitch(const QStringList &arguments);

// True for a start whose script must run in this copy: "-x" (its exit status is its own
// script's outcome) or a script ("-a") with a login ("-u"), which the running copy would run
// on its own login. Such a copy neither hands over nor ends here.
bool RunsItsOwnScript(const QStringList &arguments);

// True for a "-x" start: it ends with its script, so it never becomes the copy that later
// starts hand their files to.
bool EndsWithItsScript(const QStringList &arguments);

// The arguments with every file argument, and the value of "-a", made absolute against
// workingFolder (the running copy has a folder of its own). Other switches, one-character
// arguments and names that are already absolute stay as they are; a file argument wholly in
// double quotes loses them, as the command-line parser would take them off.
QStringList MakeAbsolute(const QStringList &arguments, const QString &workingFolder);

} // namespace HandOverArguments
