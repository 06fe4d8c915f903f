/*
 * Turns the parsed command line into a plan of plain values that a caller can carry out. Plan
 * fills it in a fixed order: quote error, login, start script, files, empty tabs. It asks about
 * files only through the callbacks of the input, while the message builders supply the texts.
 * NotAScriptReason probes the file system itself and returns text in the form NotAScriptMessage
 * puts after the name.
 */
#include "PostStartupPlan.h"

#include "foundation/platformutils/ShellRoutines.h"
#include "foundation/strings/LiteralRoutines.h"
#include "platform/files/FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

TPostStartupPlan TPostStartupPlanner::Plan(const TPostStartupInput &In)
{
    TPostStartupPlan P;
    // Returns before anything else is filled, so login, files and tabs keep their empty defaults.
    if (In.UnmatchedQuote) {
        P.Terminate = true;
        P.TerminateMessage =
            QStringLiteral("Unmatched quote in commandline arguments.  Please fix and restart.");
        return P;
    }
    P.Minimise = In.Minimise;
    if (In.HasUser) {
        P.LoginKey = In.User;
        // The encrypted password wins over the plain one, but only when a Decrypt callback is set.
        P.LoginPw =
            !In.EncryptedPw.isEmpty() && In.Decrypt ? In.Decrypt(In.EncryptedPw) : In.PlainPw;
    }
    // Without a FileExists callback every name counts as missing.
    const auto exists = [&](const QString &f) { return In.FileExists ? In.FileExists(f) : false; };
    const auto absolute = [&](const QString &f) { return MakeAbsolutePath(f, In.BaseFolder); };

    QStringList files = In.Files;
    QString start = In.HasStartFile ? In.StartFile : QString();
    // A first argument such as @b.sql takes the place of the -a value. It is removed from the
    // list, so only the arguments after it remain as script arguments.
    if (!files.isEmpty() && files.first().startsWith(QLatin1Char('@'))) {
        start = DequoteString(files.takeFirst().mid(1));
    }
    // An empty -a is reported only when no @ argument has supplied a name.
    if (In.HasStartFile && In.StartFile.isEmpty() && start.isEmpty())
        P.StartMessages << MissingStartFileNameMessage();
    if (!start.isEmpty()) {
        QStringList args;
        for (const QString &f : files)
            args << DequoteString(f);
        const QString name = absolute(start);
        if (exists(name)) {
            P.StartFile = name;
            P.StartArgs = args;
            // The arguments now belong to the script; left in the list they would also be opened
            // as files.
            files.clear();
        } else {
            // The script is reported; what followed it still opens as files, never dropped.
            const QString reason = In.NotAScript ? In.NotAScript(name) : QString();
            // An empty reason means nothing stands at that name, hence the plain "could not be
            // found" text.
            P.StartMessages << (reason.isEmpty()
                                    ? MissingStartFileMessage(name, In.OneLineMessages)
                                    : NotAScriptMessage(name, reason, In.OneLineMessages));
            files = args;
        }
    }
    for (const QString &f : files) {
        TPostStartupOpen o;
        o.FileName = absolute(f);
        o.Exists = exists(o.FileName);
        const QString suffix = QFileInfo(o.FileName).suffix();
        // QFileInfo gives the last suffix without its dot, so "a.b.sql" is compared as ".SQL". An
        // empty suffix or extension never matches.
        o.Workspace = !In.WorkspaceExtension.isEmpty() && !suffix.isEmpty() &&
                      (QLatin1Char('.') + suffix.toUpper()) == In.WorkspaceExtension;
        P.Opens << o;
    }
    // One existing file is enough to suppress the empty tabs. Missing files stay in Opens with
    // Exists false, and a negative tab count becomes 0.
    bool opened = false;
    for (const TPostStartupOpen &o : P.Opens)
        opened = opened || o.Exists;
    if (P.StartFile.isEmpty() && !opened)
        P.StartupTabs = qMax(0, In.StartupTabs);
    return P;
}

QString TPostStartupPlanner::ArgsText(const QStringList &Args)
{
    QString text;
    // Taken by value because replace changes the string in place: say "hi" becomes "say ""hi""".
    // The blank after the last argument is trimmed below.
    for (QString a : Args)
        text += QLatin1Char('"') + a.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                QStringLiteral("\" ");
    return text.trimmed();
}

QString TPostStartupPlanner::MissingStartFileMessage(const QString &FileName, bool OneLine)
{
    return QStringLiteral("Commandline Start file: ") + FileName +
           (OneLine ? QStringLiteral(" could not be found.")
                    : QStringLiteral("\nCould not be found."));
}

QString TPostStartupPlanner::NotAScriptMessage(const QString &Name, const QString &Reason,
                                               bool OneLine)
{
    if (OneLine)
        return QStringLiteral("Commandline Start file: ") + Name + QLatin1Char(' ') + Reason;
    return QStringLiteral("Commandline Start file: ") + Name + QLatin1Char('\n') +
           Reason.left(1).toUpper() + Reason.mid(1);
}

QString TPostStartupPlanner::NotAScriptReason(const QString &Name)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file passes as a script, and a dangling
    // link counts as nothing there.
    if (::stat(FileNames::NativeName(Name).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return QStringLiteral("could not be opened: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // A null pointer marks a regular file and an empty string an unknown kind, so the null test
    // must come before the dereference.
    const char *what = S_ISREG(info.st_mode)    ? nullptr
                       : S_ISDIR(info.st_mode)  ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISCHR(info.st_mode)  ? "a character device"
                       : S_ISBLK(info.st_mode)  ? "a block device"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "";
    if (!what)
        return {};
    if (!*what)
        return QStringLiteral("is not a regular file.");
    return QStringLiteral("is %1, not a script file.").arg(QLatin1String(what));
}

QString TPostStartupPlanner::MissingStartFileNameMessage()
{
    return QStringLiteral("Commandline Start file: no file name follows -a.");
}

QString TPostStartupPlanner::NoStartFileMessage()
{
    return QStringLiteral("Nothing to run: -x ends the program after a script run, and no script "
                          "was named (-a).");
}

QString TPostStartupPlanner::MissingFileMessage(const QString &FileName)
{
    return QStringLiteral("Couldn't load file: ") + FileName;
}
