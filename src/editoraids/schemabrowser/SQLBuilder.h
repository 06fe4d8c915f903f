#pragma once

#include "SchemaListBuilder.h"
#include "SchemaObjectLists.h"

#include "platform/sync/ManualResetEvent.h"
#include "shared/tasks/TaskResultMetaData.h"

#include <QWidget>

#include <functional>
#include <memory>

class ISchemaBrowserHost;
class ITabInfoInterface;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SqlEditor;
class TDBBaseMetaInfo;
class TDBSProcInfo;
class TDBTableInfo;
class TSchemaObjectModel;

// The schema browser panel: the objects of the one connection by kind, the columns of the
// selected table or the parameters of the selected procedure, a table alias, and the names
// and statements it hands to the current query tab. Every list loads on the query worker and
// is turned into objects off the main thread; each request has its own cancel token and a
// serial, so a stopped or stale result never lands. Main thread only.
class TSQLBuilder : public QWidget
{
    Q_OBJECT
public:
    TSQLBuilder(ISchemaBrowserHost &Host, ITabInfoInterface &TabInfo, QWidget *parent = nullptr);
    ~TSQLBuilder() override;

    // Empties the lists and, when connected, fills the schema box and loads the objects.
    void RefreshSQLBuilder();
    // Empties the lists; loads still under way are dropped when they arrive.
    void Disconnect();
    // Signals the running and pending loads; the next load starts clean.
    void StopLoading();
    // The main window's copy command while one of the lists has the focus.
    void copySelection();
    // The object menu as it opens now (rebuilt while an object is selected; otherwise the
    // items of the last opening, disabled).
    QMenu *ObjectPopupMenu();
    // The object menu's command with this tag (1 to 6).
    void PopupQueryClick(int Tag);
    // The detail menu's commands.
    void CopyColumnToClip();
    void PasteColumnListToTab();
    void PasteFormattedColumnsToTab();
    void CopyColumnsToClip();
    void TableSearch();

    // --- What tests and the benchmark look at ---
    QComboBox *SchemaBox() const { return ShowSchemaComboBox; }
    QComboBox *TypeBox() const { return ShowTypeComboBox; }
    QCheckBox *SysCheckBox() const { return ShowSysTablesCheckBox; }
    QCheckBox *SchemaCheckBox() const { return UseSchemaCheckBox; }
    QCheckBox *AliasCheckBox() const { return UseAliasCheckBox; }
    QLineEdit *AliasBox() const { return AliasEdit; }
    QLineEdit *SearchBox() const { return TableSearchEdit; }
    QTableView *ObjectList() const { return ObjVListView; }
    QTreeWidget *DetailList() const { return DetailsListView; }
    QMenu *OptionsMenu() const { return SBMenuPopupMenu; }
    QStringList ObjectHeaders() const;
    QStringList DetailHeaders() const;
    int ObjectCount() const { return int(DisplayList.size()); }
    QString ObjectCaption(int Row) const;
    QString ObjectTip(int Row) const;
    void SelectObject(int Row);
    int SelectedObjectRow() const;
    QStringList GetColumnNames() const;
    const TDBBaseMetaInfo *CurrentObject() const { return CurrentObj.get(); }
    TKvMetaType GetSelectedMetaType() const;
    // Names pasted from the lists (double click, Space, Enter, Ctrl+click).
    void PasteSelectedObject();
    void PasteSelectedColumnName();
    // Keyboard modifiers the handlers read; tests set them.
    std::function<Qt::KeyboardModifiers()> KeyState;

signals:
    // The object list holds the objects of a finished load (or its error).
    void ObjectListSettled();
    // The detail list shows a result (details, an error or "Pending...").
    void DetailsSettled();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWidgets();
    void BuildMenus();
    void FillTypeBox();
    void CheckCaseItem();
    void ClearLists();
    void ClearSchemaBox();
    void ClearListContents();
    void RefreshObjectView();
    void ObjectListLoaded(TTaskResultMetaData &R, quint64 Serial, const TCancelEvent &Cancel);
    void ObjectListBuilt(TSchemaListBuilder::TBuilt &Built, const TCancelEvent &Cancel);
    void FillObjectListView();
    void FillDatabaseDetails(const TDbDatabaseInfo &Info);
    void RefreshDetailView();
    void TableDetailsLoaded(TTaskResultMetaData &R, quint64 Serial, const TCancelEvent &Cancel);
    void ProcDetailsLoaded(TTaskResultMetaData &R, quint64 Serial, const TCancelEvent &Cancel);
    // The error text of a details or list result; empty when it loaded.
    QString LoadError(const TTaskResultMetaData &R, const TCancelEvent &Cancel) const;
    // True when the details came; otherwise the detail list shows why not.
    bool DetailsArrived(const TTaskResultMetaData &R, const TCancelEvent &Cancel, bool HasObject);
    void ShowTableDetails();
    void ShowProcDetails();
    void ShowObjectListMessage(const QString &Text);
    void ShowDetailMessage(const QString &Text);
    void SetDetailColumns(const QStringList &Headers);
    void AutoSizeObjectColumns();
    void AutoSizeDetailColumns();
    void SortDetails(int Column);
    void IdentCaseClick(int Tag);
    void ShowDiagnostics();
    void AliasEditChange();
    void AliasEditButtonClick();
    QString GetObjectAlias(const TSchemaObject &Obj) const;
    QString TypedAlias() const;
    TSchemaObject *SelectedObject() const;
    QString CellText(int Row, int Column) const;
    void ObjectListClick(int Row);
    void DetailsListClick(QTreeWidgetItem *Item);
    void ShowDetailMenu(const QPoint &Pos);
    void ShowObjectMenu(const QPoint &Pos);

    // --- 6.110's side: pastes and statements ---
    SqlEditor *WritableEditor(bool NewTab) const;
    void PasteText(bool FromList, const QString &Text);
    void InsertText(const QString &Text);
    // Replaces the editor's selection with the formatted statement; the caret goes to the end.
    void InsertStatement(SqlEditor &Editor, const QString &Statement);
    void SetClipboardText(const QString &Text) const;
    QStringList GetColumnNamesWithoutAlias() const;

    ISchemaBrowserHost &FHost;
    ITabInfoInterface &TabInfoInterface;
    SchemaObjectLists::TObjectList FullList;
    SchemaObjectLists::TDisplayList DisplayList;
    QStringList FListCaptions; // catalogs and schemas
    std::shared_ptr<TDBBaseMetaInfo> CurrentObj;
    int FDetailsSortColumn = 0;
    bool IgnoreClick = false;
    QString LastObjCatalog, LastObjName, LastObjSchema;
    // Each request's own cancel token and serial: a result whose serial is not the latest is
    // stale and dropped.
    TCancelEvent FListCancel, FDetailCancel;
    quint64 FListSerial = 0, FDetailSerial = 0;
    TSchemaListBuilder *FBuilder;
    bool FShownOnce = false;

    QSplitter *BuilderSplitter;
    QLabel *Label2;
    QComboBox *ShowSchemaComboBox;
    QComboBox *ShowTypeComboBox;
    QToolButton *OptionsButton;
    QCheckBox *ShowSysTablesCheckBox;
    QTableView *ObjVListView;
    TSchemaObjectModel *FModel;
    QCheckBox *UseSchemaCheckBox;
    QLineEdit *TableSearchEdit;
    QTreeWidget *DetailsListView;
    QWidget *AliasPanel;
    QCheckBox *UseAliasCheckBox;
    QLineEdit *AliasEdit;
    QMenu *SBMenuPopupMenu;
    QActionGroup *FCaseGroup;
    QMenu *DetailPopupMenu;
    QMenu *FObjectMenu;
};
