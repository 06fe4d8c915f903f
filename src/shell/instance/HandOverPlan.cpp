/*
 * Sorts the names in a hand-over into files to open, a script and missing names, without opening
 * anything itself. Plain files come first in their given order, then the "-a" script.
 */
#include "HandOverPlan.h"

#include "foundation/cmdline/KVCLManager.h"
#include "platform/files/FileNames.h"

#include <QDir>
#include <QFileInfo>

THandOverPlan PlanHandOver(const TInstanceHandOver &handOver, const QString &workspaceExtension,
                           bool skipInstanceHandler, bool shiftDown)
{
    THandOverPlan plan;
    if (skipInstanceHandler || shiftDown) {
        plan.Declined = true;
        return plan;
    }
    QString extension = workspaceExtension;
    // With the dot in front "HWF" matches "tabs.hwf" but not a file called "myhwf".
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    const QDir folder(handOver.WorkingFolder);
    // The absolute name is filled in even when the answer is false. A folder is not a regular file
    // and so counts as missing; Missing keeps the name as it was sent.
    auto existing = [&](const QString &name, QString &absolute) {
        absolute = folder.absoluteFilePath(name);
        return FileNames::IsRegularFile(absolute);
    };

    const TKVCLManager parsed(handOver.Arguments);
    for (const QString &name : parsed.CLFileList) {
        QString absolute;
        if (!existing(name, absolute)) {
            plan.Missing.append(name);
            continue;
        }
        plan.Open.append({absolute, absolute.endsWith(extension, Qt::CaseInsensitive)});
    }
    if (parsed.CLParamExists(QStringLiteral("a"))) {
        const QString script = parsed.CLParamValue(QStringLiteral("a"));
        QString absolute;
        if (existing(script, absolute))
            plan.Script = absolute;
        else
            plan.Missing.append(script);
    }
    return plan;
}
