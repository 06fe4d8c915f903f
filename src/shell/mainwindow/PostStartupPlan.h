#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the one-time post-start-up step does with the command line, worked out without any
// window: the login, the start script with its arguments, the files to open and the messages
// to show, in the order the main window carries them out.
struct TPostStartupInput
{
    bool UnmatchedQuote = false;
    bool Minimise = false;      // "-m"
    bool HasUser = false;       // "-u"
    QString User;               // its value
    QString EncryptedPw;        // "-e", hexadecimal (decrypted by Decrypt)
    QString PlainPw;            // "-p"
    bool HasStartFile = false;  // "-a"
    QString StartFile;          // its value
    QStringList Files;          // the plain arguments in order
    QString WorkspaceExtension; // upper case with its dot
    QString BaseFolder;         // where relative names are resolved
    int StartupTabs = 1;
    std::function<bool(const QString &)> FileExists;
    // What stands at a name that is no script file: "is a folder, not a script file.", "could
    // not be opened: <the system's reason>." (empty: nothing is there).
    std::function<QString(const QString &)> NotAScript;
    // Messages for stderr, one line each (a run no one watches).
    bool OneLineMessages = false;
    std::function<QString(const QString &)> Decrypt;
};

struct TPostStartupOpen
{
    QString FileName; // absolute
    bool Exists = false;
    bool Workspace = false;
};

struct TPostStartupPlan
{
    // Unmatched quotes: the error box, then the program ends; nothing else happens.
    bool Terminate = false;
    QString TerminateMessage;
    bool Minimise = false;
    QString LoginKey, LoginPw;
    // The script to run in a new tab (absolute; empty: none) and its arguments.
    QString StartFile;
    QStringList StartArgs;
    // Shown before the files open ("Commandline Start file: ..." for a missing script).
    QStringList StartMessages;
    QList<TPostStartupOpen> Opens;
    // Empty tabs made when no script runs and no file opened.
    int StartupTabs = 0;
};

class TPostStartupPlanner
{
public:
    static TPostStartupPlan Plan(const TPostStartupInput &In);
    // The script arguments as the variable manager defines them: each in double quotes with
    // inner quotes doubled, separated by blanks.
    static QString ArgsText(const QStringList &Args);
    static QString MissingStartFileMessage(const QString &FileName, bool OneLine = false);
    // "-a" names something other than a script file; Reason as NotAScriptReason gives it.
    static QString NotAScriptMessage(const QString &Name, const QString &Reason,
                                     bool OneLine = false);
    // What stands at Name when it is no regular file: a folder, a FIFO, a device, a socket, a
    // name the system cannot follow (a loop of symbolic links); empty for a regular file or
    // nothing at all.
    static QString NotAScriptReason(const QString &Name);
    static QString MissingStartFileNameMessage();
    // A "-x" start that no one watches and that names no script.
    static QString NoStartFileMessage();
    static QString MissingFileMessage(const QString &FileName);
};
