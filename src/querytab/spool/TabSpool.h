#pragma once

#include "LogFile.h"
#include "SpoolDataSource.h"

#include "platform/Exception.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// Raised by SPOOL when the file cannot be made; the runner treats it as a script-command
// error that stops the run.
TAVRIMOOR_EXCEPTION(ESpoolCommandError, Exception);

// A tab's spooling: the SPOOL and TTITLE commands, the open spool file and the writers that
// lay out a result as text columns for the spool file and the text page. Main thread only.
//
// A spool write that fails after a good open (disk full, file removed, a character the
// file's encoding cannot hold) is reported once on the log page and ends the spooling.
class TTabSpool
{
public:
    TTabSpool();
    ~TTabSpool();
    TTabSpool(const TTabSpool &) = delete;
    TTabSpool &operator=(const TTabSpool &) = delete;

    // The open spool file, none when not spooling.
    std::unique_ptr<TLogFile> LogFile;
    QString CurrentSpoolFilename;
    QString SpoolTitle;
    QString SpoolTitleAlignment; // "LEFT", "CENTER", "RIGHT" or empty
    bool SpoolToText = false;
    // The SET flags the writers follow; the tab keeps them current. SetEncodingName holds the
    // standard name SET ENCODING stored (SetEncoding checks it).
    QString SetEncodingName;
    bool HeadingFlag = true;
    bool EmbeddedFlag = false;
    bool NoSeparators = false;
    bool FeedbackFlag = true;

    // Where reports go: the tab's log page and its text page.
    std::function<void(const QString &)> OnLogLine;
    std::function<void(const QString &)> OnTextViewLine;
    // The folder of names without one; by default the option "DefaultSpoolDir", else the
    // current folder.
    std::function<QString()> DefaultSpoolDir;
    // The bytes a file name written in the command stands for (see
    // TScriptCommands::FileNameAsWritten); unset: the name as it is.
    std::function<QString(const QString &)> NameAsWritten;
    // The application's display name for the spool file's first line.
    std::function<QString()> AppDisplayName;
    // Called now and then while a long result is written (each time LongWriteSliceMs have
    // passed), so that the window can paint meanwhile.
    std::function<void()> OnLongWrite;
    int LongWriteSliceMs = 15;

    // SET ENCODING: stores the standard spelling of Name; an unknown name raises
    // "Encoding <name> not found." and changes nothing.
    void SetEncoding(const QString &Name);
    void RunSpoolCommand(const QString &Statement);
    void RunTTitleCommand(const QString &Statement);
    // Closes the spool file when one is open.
    void CloseSpool();
    bool IsSpooling() const { return LogFile != nullptr; }

    // A line to the spool file (when one is open); false when nothing was written.
    bool SpoolLine(const QString &Text, bool ShowTime = false);

    void SpoolDataSetToFile(ISpoolDataSource &DataSet);

    // The report of the last spool failure since the previous call, emptied by the call.
    QString TakeFailure() { return std::exchange(FFailure, QString()); }
    void SpoolDataSetToTextView(ISpoolDataSource &DataSet);

    // The file a SPOOL argument names: quotes removed, ".lst" added without an extension,
    // DefaultDir (else the current folder) put before a name without a folder.
    static QString SpoolFileName(const QString &Argument, const QString &DefaultDir);
    // The text lines of a result as the writers lay them out; WithTitle adds the title lines.
    QStringList DataSetLines(ISpoolDataSource &DataSet, bool WithTitle) const;

private:
    // Lays the result out line by line; stops when Emit returns false.
    void WriteDataSet(ISpoolDataSource &DataSet, bool WithTitle,
                      const std::function<bool(const QString &)> &Emit) const;
    // Message by value: it is often the error text of the file this closes.
    void ReportSpoolFailure(QString Message);

    QString FFailure;
};
