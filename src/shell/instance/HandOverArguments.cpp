/*
 * Answers from a copy's arguments whether they may go to a running copy, and rewrites file names
 * so that they still hold in another folder. Apart from the "-s" test, which compares the raw
 * text, the arguments are read through TKVCLManager.
 */
#include "HandOverArguments.h"

#include "foundation/cmdline/KVCLManager.h"

#include <QDir>

namespace HandOverArguments {

bool HasSkipSwitch(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // This is a plain prefix test, so a file argument named "-sales.txt" counts as the switch
        // too.
        if (argument.startsWith(QLatin1String("-s"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RunsItsOwnScript(const QStringList &arguments)
{
    const TKVCLManager parsed(arguments);
    return parsed.CLParamExists(QStringLiteral("x")) ||
           (parsed.CLParamExists(QStringLiteral("u")) && parsed.CLParamExists(QStringLiteral("a")));
}

bool EndsWithItsScript(const QStringList &arguments)
{
    return TKVCLManager(arguments).CLParamExists(QStringLiteral("x"));
}

QStringList MakeAbsolute(const QStringList &arguments, const QString &workingFolder)
{
    const QDir folder(workingFolder);
    QStringList result;
    result.reserve(arguments.size());
    for (const QString &argument : arguments) {
        // The parser classifies one argument exactly as it will on the receiving side.
        const TKVCLManager parsed(QStringList{argument});
        // From the folder /home/u, q.sql becomes /home/u/q.sql and an "-a" value of run.sql
        // becomes "-a:/home/u/run.sql". An "-a" without a value falls through unchanged.
        if (parsed.CLFileList.size() == 1) {
            result.append(folder.absoluteFilePath(parsed.CLFileList.first()));
        } else if (parsed.ParamDict.size() == 1 && parsed.ParamDict.contains(QStringLiteral("A")) &&
                   !parsed.ParamDict.value(QStringLiteral("A")).isEmpty()) {
            result.append(QStringLiteral("-a:") +
                          folder.absoluteFilePath(parsed.ParamDict.value(QStringLiteral("A"))));
        } else {
            result.append(argument);
        }
    }
    return result;
}

} // namespace HandOverArguments
