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
    std::function<bool(const QString &)> FolderExists;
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
    // "-a" names a folder.
    static QString StartFolderMessage(const QString &FolderName, bool OneLine = false);
    static QString MissingStartFileNameMessage();
    // A "-x" start that no one watches and that names no script.
    static QString NoStartFileMessage();
    static QString MissingFileMessage(const QString &FileName);
};
