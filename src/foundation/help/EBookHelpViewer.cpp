/*
 * Answers help requests by starting an external help program with at most one argument naming the
 * page. Every display request ends in StartHelpProgram, which finds the program through
 * GetHelpFile, calls FLauncher and turns a returned error text into EHelpError. EBookHelpViewer()
 * builds the shared viewer and registers it with the help manager, which answers with the viewer's
 * number through NotifyID.
 */
#include "foundation/help/EBookHelpViewer.h"

#include "foundation/help/HelpManager.h"

#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>

TEBookHelpViewer::TEBookHelpViewer() : FLauncher(StartDetachedProgram) {}

QString TEBookHelpViewer::GetViewerName()
{
    return {};
}

int TEBookHelpViewer::UnderstandsKeyword(const QString &)
{
    // No index is consulted: the fixed 1 passes the manager's "> 0" test for any keyword, and
    // finding the page is left to the help program.
    return 1;
}

QStringList TEBookHelpViewer::GetHelpStrings(const QString &HelpString)
{
    return {GetViewerName() + QLatin1String(": ") + HelpString};
}

bool TEBookHelpViewer::CanShowTableOfContents()
{
    return true;
}

void TEBookHelpViewer::ShowTableOfContents()
{
    StartHelpProgram({});
}

void TEBookHelpViewer::ShowHelp(const QString &HelpString)
{
    // The page is one list element, so a blank inside the keyword doesn't split it into two
    // arguments.
    StartHelpProgram({QLatin1String("index.html?") + HelpString + QLatin1String(".htm")});
}

void TEBookHelpViewer::NotifyID(int ViewerID)
{
    FViewerID = ViewerID;
}

void TEBookHelpViewer::SoftShutDown() {}

// Called by the manager after it has emptied its list, so the viewer only drops its pointer;
// InternalShutDown is the way out started from the viewer's side.
void TEBookHelpViewer::ShutDown()
{
    FInitialized = false;
    FHelpManager = nullptr;
}

bool TEBookHelpViewer::UnderstandsTopic(const QString &)
{
    return true;
}

void TEBookHelpViewer::DisplayTopic(const QString &Topic)
{
    ShowHelp(Topic);
}

bool TEBookHelpViewer::UnderstandsContext(int, const QString &)
{
    return true;
}

void TEBookHelpViewer::DisplayHelpByContext(int ContextID, const QString &)
{
    StartHelpProgram({QLatin1String("index.html?contextid=") + QString::number(ContextID)});
}

void TEBookHelpViewer::DisplayTopic(const QString &, const QString &)
{
    ShowTableOfContents();
}

// A failed start surfaces as EHelpError, not as a false result.
bool TEBookHelpViewer::CallWinHelp(QWidget *, const QString &, int, qintptr)
{
    ShowTableOfContents();
    return true;
}

void TEBookHelpViewer::DisplayIndex()
{
    ShowTableOfContents();
}

void TEBookHelpViewer::DisplaySearch()
{
    ShowTableOfContents();
}

QString TEBookHelpViewer::GetHelpFile(const QString &Name) const
{
    if (!Name.isEmpty())
        return Name;
    return FHelpManager ? FHelpManager->GetHelpFile() : THelpManager::Instance().GetHelpFile();
}

void TEBookHelpViewer::Register(THelpManager &manager)
{
    // RegisterViewer calls NotifyID before it returns, so FViewerID already holds the number
    // InternalShutDown needs.
    FHelpManager = &manager;
    manager.RegisterViewer(this);
}

void TEBookHelpViewer::InternalShutDown()
{
    if (!FHelpManager)
        return;
    FHelpManager->UnregisterViewer(FViewerID);
    FHelpManager = nullptr;
}

void TEBookHelpViewer::SetLauncher(THelpLauncher launcher)
{
    // Calling an empty std::function throws std::bad_function_call, so FLauncher must always hold
    // a target.
    FLauncher = launcher ? std::move(launcher) : THelpLauncher(StartDetachedProgram);
}

void TEBookHelpViewer::StartHelpProgram(const QStringList &arguments)
{
    // Set before the launch, so it stays true even when the start fails.
    FInitialized = true;
    const QString program = GetHelpFile(QString());
    // The file's existence is checked only after a failure, to choose the message. A replacement
    // launcher can thus succeed with no help program on disk.
    const QString error = FLauncher(program, arguments);
    if (error.isEmpty())
        return;
    // A copy installed without its help says so, without the folder it was looked for in.
    if (!QFileInfo::exists(program))
        throw EHelpError(QStringLiteral("The help is not installed: \"%1\" was not found in the "
                                        "program's folder.")
                             .arg(QFileInfo(program).fileName()));
    throw EHelpError(QStringLiteral("Error starting: %1\r\n%2.").arg(program, error));
}

QString StartDetachedProgram(const QString &program, const QStringList &arguments)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    // A folder exists but isn't a file, so it ends here with the system's "permission denied"
    // text.
    if (!info.isFile() || !info.isExecutable())
        return QString::fromLocal8Bit(std::strerror(EACCES));
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(info.absolutePath());
    // A detached program outlives the local QProcess object, which is destroyed on return.
    if (!process.startDetached())
        return process.errorString().isEmpty() ? QStringLiteral("The program could not be started")
                                               : process.errorString();
    return {};
}

TEBookHelpViewer &EBookHelpViewer()
{
    // The manager comes first so that it outlives the viewer at exit.
    THelpManager &manager = THelpManager::Instance();
    static TEBookHelpViewer viewer;
    // A local static is initialised once, so the comma expression registers the viewer on the
    // first call only, even if the manager has been shut down since.
    static const bool registered = (viewer.Register(manager), true);
    Q_UNUSED(registered);
    return viewer;
}
