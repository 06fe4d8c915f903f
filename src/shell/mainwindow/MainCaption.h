#pragma once

#include <QString>

// The main window's caption (also the application title), from the connection, the open
// workspace and the current tab's file.
struct TMainCaptionInput
{
    bool Connected = false;
    QString KeyName;        // the saved login's key name; empty without one
    QString ProtocolName;   // the protocol's display name
    QString User, Database; // used without a key name
    QString WorkspaceFile;  // empty: no workspace
    QString AppName = QStringLiteral("Tavrimoor");
    QString AppDisplayName = QStringLiteral("Tavrimoor");
    QString TabFile; // the current tab's file; empty: none or no tab
    bool AllowEditing = true;
};

class TMainCaption
{
public:
    static QString ConnectionPart(const TMainCaptionInput &In);
    static QString Build(const TMainCaptionInput &In);
};
