#pragma once

#include "foundation/encoding/Encoding.h"

#include <QString>

class QWidget;
class SqlEditor;
class TDataGrid;

// What the script runner and the script commands need of the query tab that holds them: its
// pages, panes and the main window's callbacks. TTabForm implements it; tests put in a fake.
// Main thread only.
class IScriptRunHost
{
public:
    virtual ~IScriptRunHost() = default;

    // The tab's window: owner of the run's dialogs.
    virtual QWidget *DialogParent() = 0;
    virtual SqlEditor &Editor() = 0;
    virtual TDataGrid &ResultsGrid() = 0;

    // Log page (at most LogLineLimit + 1 lines) and text page.
    virtual void AddLogLine(const QString &Text) = 0;
    virtual void ClearLog() = 0;
    virtual void AddTextViewLine(const QString &Text) = 0;
    virtual void ScrollTextViewToEnd() = 0;
    // The check box "Spool data to text view".
    virtual bool SpoolToTextView() const = 0;

    // Status panes. The message pane adds " Ignoring Errors." while errors are ignored.
    virtual void SetStatusBarMessageText(const QString &Value, bool LogIt) = 0;
    virtual void SetStatusbarAffectedText(const QString &Value, bool Limited) = 0;
    virtual void SetStatusbarTimeText(const QString &Value, const QString &Hint) = 0;
    // The running-time pane: shown with "00:00:00" at the start of a run, hidden at its end.
    virtual void ShowRunningStatus(bool Visible) = 0;
    // The information pane above the editor (PROMPT).
    virtual void SetSessionInfoText(const QString &Text) = 0;
    virtual void UpdateTabIcon() = 0;
    virtual void SetBusyCursor(bool Busy) = 0;

    // Result pages and grid.
    virtual void AutoSizeResultsGrid() = 0;
    // "ShowPage", "TextPage" or "LogPage"; without Force the log page, and the text page while
    // spooling to it, are not left.
    virtual void ShowResultsPage(const QString &PageName, bool Force) = 0;
    virtual void ClearSpreadsheet() = 0; // CLEAR SCREEN, CONNECT
    virtual bool IsGridInEditMode() const = 0;
    virtual void FinishEditingClick() = 0;
    virtual void StartEditMode(const QString &Statement) = 0;

    // The tab among the main window's tabs.
    virtual bool IsActiveTab() const = 0;
    virtual void MakeActiveTab() = 0;
    virtual bool IsAnyTabBusy() const = 0;
    virtual void SetStopEnabled(bool Enabled) = 0;
    // BEEP: the system beep, then the main window's caption flash back to normal.
    virtual void Beep() = 0;
    // The tab's file is marked read-only (the editor stays read-only after a run when the
    // option "ReadOnlyFileHandling" is "1").
    virtual bool FileIsReadOnly() const = 0;
    // The encoding the tab's text goes to the server in, as its file holds it: the file's when
    // read as UTF-8 or when the file declares its character set; none (the session's
    // character set) otherwise and for a tab without a file.
    virtual TEncoding FileEncoding() const { return {}; }
    // The tab's file was read as Windows-1252 and its text goes out in the session's character
    // set (it declares none).
    virtual bool FileReadAsAnsi() const { return false; }
    // The path of the tab's file and the encoding it was read in; empty and none for a tab
    // without one.
    virtual QString FileName() const { return {}; }
    virtual TEncoding FileReadEncoding() const { return {}; }
};
