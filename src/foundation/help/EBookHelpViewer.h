#pragma once

#include "foundation/help/HelpViewer.h"
#include "platform/Exception.h"

#include <functional>

class THelpManager;

TAVRIMOOR_EXCEPTION(EHelpError, Exception);

// Starts a program detached with its arguments; returns an empty text on success, else the
// system's description of the failure.
using THelpLauncher = std::function<QString(const QString &program, const QStringList &arguments)>;

// The help viewer: each request starts the help program (the application's help file, the
// "Tavrimoor_Help" program beside the executable) with at most one argument naming the page:
// "index.html?<keyword>.htm" for a keyword or topic, "index.html?contextid=<n>" for a context
// number, none for the contents, index and search. It shows nothing itself.
class TEBookHelpViewer : public IHelpViewer
{
public:
    TEBookHelpViewer();

    QString GetViewerName() override;
    int UnderstandsKeyword(const QString &HelpString) override;
    QStringList GetHelpStrings(const QString &HelpString) override;
    bool CanShowTableOfContents() override;
    void ShowTableOfContents() override;
    void ShowHelp(const QString &HelpString) override;
    void NotifyID(int ViewerID) override;
    void SoftShutDown() override;
    void ShutDown() override;
    bool UnderstandsTopic(const QString &Topic) override;
    void DisplayTopic(const QString &Topic) override;
    bool UnderstandsContext(int ContextID, const QString &HelpFileName) override;
    void DisplayHelpByContext(int ContextID, const QString &HelpFileName) override;
    void DisplayTopic(const QString &Topic, const QString &Anchor) override;
    bool CallWinHelp(QWidget *Handle, const QString &HelpFile, int Command, qintptr Data) override;

    void DisplayIndex();
    void DisplaySearch();
    // The given name, else the help manager's help file.
    QString GetHelpFile(const QString &Name) const;
    // Registers with the help manager (remembering it) and unregisters again.
    void Register(THelpManager &manager);
    void InternalShutDown();

    bool Initialized() const { return FInitialized; }
    int ViewerID() const { return FViewerID; }

    // Replaces the way the help program is started (tests record the arguments instead);
    // an empty launcher restores the real one.
    void SetLauncher(THelpLauncher launcher);

private:
    // Starts the help program; raises EHelpError when it cannot be started.
    void StartHelpProgram(const QStringList &arguments);

    int FViewerID = 0;
    bool FInitialized = false;
    THelpManager *FHelpManager = nullptr;
    THelpLauncher FLauncher;
};

// Starts `program` detached; the real launcher.
QString StartDetachedProgram(const QString &program, const QStringList &arguments);

// The process-wide viewer, registered with the help manager at first use.
TEBookHelpViewer &EBookHelpViewer();
