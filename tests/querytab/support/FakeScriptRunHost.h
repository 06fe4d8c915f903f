/*
 * Answers the runner's host calls from plain public members, so a test can set the state first and
 * check the outcome afterwards without reading widgets. Queries return a flag the test may preset,
 * while notifications overwrite the last value, append to a list or raise a counter. Status
 * messages and log lines share one list and keep the order in which they arrived. Scrolling,
 * cursor changes and a few other effects are not recorded or not carried through.
 */
#pragma once

#include "editoraids/editor/SqlEditor.h"
#include "querytab/runner/ScriptRunHost.h"
#include "resultgrid/grid/DataGrid.h"

#include <QStringList>
#include <QWidget>

// A query tab's host for runner and command tests: a real editor and grid on an offscreen
// window, and every page, pane and main-window call recorded.
class FakeScriptRunHost : public IScriptRunHost
{
public:
    FakeScriptRunHost() : editor(&window), grid(&window) {}

    QWidget *DialogParent() override { return &window; }
    SqlEditor &Editor() override { return editor; }
    TDataGrid &ResultsGrid() override { return grid; }

    void AddLogLine(const QString &Text) override { log << Text; }
    void ClearLog() override { log.clear(); }
    void AddTextViewLine(const QString &Text) override { textView << Text; }
    void ScrollTextViewToEnd() override {}
    bool SpoolToTextView() const override { return spoolToTextView; }

    void SetStatusBarMessageText(const QString &Value, bool LogIt) override
    {
        // The message is replaced whether or not it is logged; a logged one also joins the
        // AddLogLine entries, so ClearLog removes it from there but leaves message standing.
        message = Value;
        if (LogIt)
            log << Value;
    }
    void SetStatusbarAffectedText(const QString &Value, bool Limited) override
    {
        affected = Value;
        affectedLimited = Limited;
    }
    void SetStatusbarTimeText(const QString &Value, const QString &Hint) override
    {
        timeText = Value;
        timeHint = Hint;
    }
    void ShowRunningStatus(bool Visible) override { runningVisible = Visible; }
    void SetSessionInfoText(const QString &Text) override { sessionInfo = Text; }
    void UpdateTabIcon() override { ++tabIconUpdates; }
    void SetBusyCursor(bool) override {}

    void AutoSizeResultsGrid() override { ++autoSizes; }
    void ShowResultsPage(const QString &PageName, bool Force) override
    {
        // The log page is sticky: with page at "LogPage" an unforced request for another page is
        // ignored, and a forced one wins.
        if (Force || page != QLatin1String("LogPage"))
            page = PageName;
    }
    void ClearSpreadsheet() override { ++spreadsheetClears; }
    bool IsGridInEditMode() const override { return gridInEditMode; }
    void FinishEditingClick() override { gridInEditMode = false; }
    // Only the statement is kept; gridInEditMode stays as it was, so a test that needs the grid in
    // edit mode sets the flag itself.
    void StartEditMode(const QString &Statement) override { editModeStatements << Statement; }

    bool IsActiveTab() const override { return activeTab; }
    void MakeActiveTab() override { activeTab = true; }
    bool IsAnyTabBusy() const override { return anyTabBusy; }
    void SetStopEnabled(bool Enabled) override { stopEnabled = Enabled; }
    void Beep() override { ++beeps; }
    bool FileIsReadOnly() const override { return fileReadOnly; }

    // Declared before editor and grid, which receive its address while they are built. Members are
    // destroyed in reverse order, so the window outlives both and never deletes them as its
    // children.
    QWidget window;
    SqlEditor editor;
    TDataGrid grid;

    QStringList log, textView, editModeStatements;
    QString message, affected, timeText, timeHint, sessionInfo;
    QString page = QStringLiteral("ShowPage");
    bool affectedLimited = false, runningVisible = false, spoolToTextView = false;
    bool gridInEditMode = false, activeTab = true, anyTabBusy = false, stopEnabled = false;
    bool fileReadOnly = false;
    int tabIconUpdates = 0, autoSizes = 0, spreadsheetClears = 0, beeps = 0;
};
