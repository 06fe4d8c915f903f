/*
 * Gives a tab a main window made of public fields: state queries return what a test or an earlier
 * setter stored, and notifications leave a count, a list entry or the last value. Widget arguments
 * are ignored, so one instance describes a single tab. There is no current editor or grid manager,
 * and both getters return null.
 */
#pragma once

#include "querytab/tabform/TabInfoInterface.h"

#include <QStringList>
#include <QWidget>

// The main window as a query tab sees it, recording every call.
class FakeTabInfo : public ITabInfoInterface
{
public:
    bool GetStopEnabled() const override { return stopEnabled; }
    void SetStopEnabled(bool Value) override { stopEnabled = Value; }
    bool IsAnyTabBusy() const override { return anyTabBusy; }
    bool IsAnyTabEditing() const override { return false; }
    SqlEditor *GetCurrentEditor(bool) override { return nullptr; }
    TGridMgr *GetCurrentGridManager() override { return nullptr; }
    QList<QIcon> GetToolbarImages(int) override { return {}; }
    void ShowOptionsPage(bool) override {}
    void NoteEditorModified(SqlEditor &) override { ++editorModifiedNotes; }
    // Hands the text back unchanged, so a test of the calling code does not depend on formatting
    // rules.
    QString FormatSQLText(const QString &SQL) override { return SQL; }
    void AddToRecentFiles(const QString &FileName) override { recentFiles << FileName; }
    int ThemeKind() const override { return themeKind; }
    void SetTabImage(QWidget *, int ImageIndex) override
    {
        tabImage = ImageIndex;
        ++tabImageCalls;
    }
    QString TabCaption(const QWidget *) const override { return caption; }
    bool IsActiveTab(const QWidget *) const override { return activeTab; }
    void MakeActiveTab(QWidget *) override { activeTab = true; }
    void Beep() override { ++beeps; }

    bool stopEnabled = false, anyTabBusy = false, activeTab = true;
    // tabImage starts at -1 so that an image index of 0 can be told from no call at all.
    int themeKind = 0, tabImage = -1, tabImageCalls = 0, editorModifiedNotes = 0, beeps = 0;
    QString caption = QStringLiteral("Query1");
    QStringList recentFiles;
};
