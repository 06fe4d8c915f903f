#pragma once

#include "InstanceHandOver.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the main window's hand-over procedure does with a hand-over, decided without windows:
// the files to open (workspaces by their extension, anything else in a new tab), the "-a"
// script to open and run, and the names to report as missing ("Couldn't load file: " and the
// name, one box each). Unlike at start-up every plain argument is a file: "@" and script
// arguments mean nothing here.
struct THandOverPlan
{
    struct TFile
    {
        QString FileName;
        bool Workspace = false;
        bool operator==(const TFile &) const = default;
    };

    bool Declined = false; // "SkipInstanceHandler" set or Shift held: answer 0, open nothing
    QList<TFile> Open;
    QString Script; // the "-a" file, open in a new tab and run as a script
    QStringList Missing;

    // The answer to give once everything planned was opened.
    bool Handled() const { return !Declined && (!Open.isEmpty() || !Script.isEmpty()); }
};

// workspaceExtension: the option "WorkspaceExtension" ("HWF" or ".hwf"; compared without
// case). Relative names, which a sender of this program never sends, are taken against the
// sender's folder.
THandOverPlan PlanHandOver(const TInstanceHandOver &handOver, const QString &workspaceExtension,
                           bool skipInstanceHandler, bool shiftDown);
