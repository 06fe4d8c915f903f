#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;
class SqlEditor;
class TGridMgr;

// The main window as the query tabs, the schema browser and the scratch window see it. The
// main window implements it and outlives every holder; holders never free it. Main thread only.
class ITabInfoInterface
{
public:
    virtual ~ITabInfoInterface() = default;

    virtual bool GetStopEnabled() const = 0;
    // Tabs enable Stop when a run starts and disable it when it ends.
    virtual void SetStopEnabled(bool Value) = 0;
    virtual bool IsAnyTabBusy() const = 0;
    virtual bool IsAnyTabEditing() const = 0;
    // The current tab's editor; with NewTab a new empty tab is made first. Null when there is
    // no tab or it is busy.
    virtual SqlEditor *GetCurrentEditor(bool NewTab) = 0;
    virtual TGridMgr *GetCurrentGridManager() = 0;
    // The toolbar images: 32 and 24 give those sizes, anything else the 16-pixel set.
    virtual QList<QIcon> GetToolbarImages(int Size) = 0;
    virtual void ShowOptionsPage(bool SQLBuilderPage) = 0;
    // A tab's editor changed its modified state (an open workspace becomes changed).
    virtual void NoteEditorModified(SqlEditor &Editor) = 0;
    // The text laid out by the SQL formatter, or unchanged when it cannot be.
    virtual QString FormatSQLText(const QString &SQL) = 0;

    // The recent-files list of the main window.
    virtual void AddToRecentFiles(const QString &FileName) = 0;
    // The visual style: 0 the default, 1 light, 2 dark.
    virtual int ThemeKind() const = 0;
    // The tab sheet that holds Tab: its image (an index into the main window's tab image
    // list, -1 for none), its caption, and whether it is the active page.
    virtual void SetTabImage(QWidget *Tab, int ImageIndex) = 0;
    virtual QString TabCaption(const QWidget *Tab) const = 0;
    virtual bool IsActiveTab(const QWidget *Tab) const = 0;
    virtual void MakeActiveTab(QWidget *Tab) = 0;
    // BEEP: the system beep, then the main window's caption back to normal.
    virtual void Beep() = 0;
};
