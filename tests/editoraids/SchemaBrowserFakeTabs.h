/*
 * Hands out real editors and records what it is asked to format, so that a test can look at both
 * afterwards. Callers reach it through ITabInfoInterface; the tests read its public lists. The
 * other methods return fixed answers or do nothing.
 */
#pragma once

#include "editoraids/editor/SqlEditor.h"
#include "querytab/tabform/TabInfoInterface.h"

#include <QStringList>

#include <memory>
#include <vector>

// The main window as the browser sees it: editors it hands out, each "new tab" a new one.
class FakeTabs : public ITabInfoInterface
{
public:
    bool GetStopEnabled() const override { return false; }
    void SetStopEnabled(bool) override {}
    bool IsAnyTabBusy() const override { return false; }
    bool IsAnyTabEditing() const override { return false; }
    SqlEditor *GetCurrentEditor(bool NewTab) override
    {
        // The first call makes an editor even without NewTab, since back() on an empty vector is
        // undefined. The fake owns the editors, and their addresses hold while the vector grows.
        if (NewTab || editors.empty())
            editors.push_back(std::make_unique<SqlEditor>());
        return editors.back().get();
    }
    TGridMgr *GetCurrentGridManager() override { return nullptr; }
    QList<QIcon> GetToolbarImages(int) override { return {}; }
    void ShowOptionsPage(bool) override {}
    void NoteEditorModified(SqlEditor &) override {}
    QString FormatSQLText(const QString &SQL) override
    {
        // The text comes back unchanged, so only this list shows that formatting was asked for.
        formatted << SQL;
        return SQL;
    }
    void AddToRecentFiles(const QString &) override {}
    int ThemeKind() const override { return 0; }
    void SetTabImage(QWidget *, int) override {}
    QString TabCaption(const QWidget *) const override { return {}; }
    bool IsActiveTab(const QWidget *) const override { return true; }
    void MakeActiveTab(QWidget *) override {}
    void Beep() override {}

    std::vector<std::unique_ptr<SqlEditor>> editors;
    QStringList formatted;
};
