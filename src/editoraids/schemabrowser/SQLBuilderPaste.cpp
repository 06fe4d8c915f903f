// What the schema browser writes into query tabs and onto the clipboard: pasted names and
// column lists, and the object menu's statements.
#include "SQLBuilder.h"
#include "SchemaSqlSamples.h"

#include "connections/metadata/DBTableInfo.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/CsvRoutines.h"
#include "foundation/strings/StringSearch.h"
#include "querytab/tabform/TabInfoInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Reads as off when there is no option handler, so pasting works without one.
bool OptionSet(const char *Name)
{
    const TOptionHandler *o = GetOptionHandler();
    return o && o->GetBooleanOption(QString::fromLatin1(Name));
}

void TakeFocusIfAsked(SqlEditor &Editor)
{
    if (OptionSet("MoveFocusOnPaste"))
        Editor.setFocus();
}

} // namespace

// Null stands both for no editor and for a read-only one, so one test is enough before a caller
// writes.
SqlEditor *TSQLBuilder::WritableEditor(bool NewTab) const
{
    SqlEditor *editor = TabInfoInterface.GetCurrentEditor(NewTab);
    return editor && !editor->ReadOnly() ? editor : nullptr;
}

void TSQLBuilder::PasteText(bool FromList, const QString &Text)
{
    SqlEditor *editor = WritableEditor(false);
    if (!editor)
        return;
    // The caret, the selection and the character before the caret are read before SetSelText,
    // which changes them.
    SchemaSqlSamples::TPasteContext at;
    at.SmartFormat = OptionSet("SmartFormatPastes");
    at.FromList = FromList;
    // Coordinates count from 1, so {1, 1} is the very start of the text.
    at.CaretAtStart = editor->CaretXY() == TBufferCoord{1, 1};
    at.HasSelection = editor->SelAvail();
    at.Before = GetCharNearCaret(*editor, -1);
    editor->SetSelText(SchemaSqlSamples::PasteSeparator(at, Text) + Text);
    EnsureCaretVisible(*editor);
    TakeFocusIfAsked(*editor);
}

// Puts the text in exactly as given, with none of the separator that PasteText may add.
void TSQLBuilder::InsertText(const QString &Text)
{
    SqlEditor *editor = WritableEditor(false);
    if (!editor)
        return;
    editor->SetSelText(Text);
    EnsureCaretVisible(*editor);
    TakeFocusIfAsked(*editor);
}

// Takes a reference, so the caller must have done the null test. The caret goes to the end of the
// whole text, which is also the end of the statement when the tab was new and empty or its whole
// text was selected, as in PopupQueryClick.
void TSQLBuilder::InsertStatement(SqlEditor &Editor, const QString &Statement)
{
    Editor.SetSelText(TabInfoInterface.FormatSQLText(Statement));
    Editor.SetCaretXY(GetTextEndCoord(Editor));
    TakeFocusIfAsked(Editor);
}

void TSQLBuilder::SetClipboardText(const QString &Text) const
{
    QApplication::clipboard()->setText(Text);
}

// Names come from cell 1 of each details row. Rows where it is empty are skipped, so the list can
// be shorter than the view.
QStringList TSQLBuilder::GetColumnNames() const
{
    QStringList names;
    for (int i = 0; i < DetailsListView->topLevelItemCount(); ++i)
        if (const QString n = DetailsListView->topLevelItem(i)->text(1); !n.isEmpty())
            names << n;
    return names;
}

// Serves the insert and update samples. The select sample takes GetColumnNames as it is and passes
// the alias beside it.
QStringList TSQLBuilder::GetColumnNamesWithoutAlias() const
{
    return SchemaSqlSamples::NamesWithoutAlias(GetColumnNames(), UseAliasCheckBox->isChecked(),
                                               AliasEdit->text());
}

void TSQLBuilder::PasteSelectedObject()
{
    const int row = SelectedObjectRow();
    if (row >= 0)
        PasteText(true, ObjectCaption(row));
}

// Only the first selected row counts. The column test matters because a details list with a single
// column has no cell 1 to read.
void TSQLBuilder::PasteSelectedColumnName()
{
    const QList<QTreeWidgetItem *> sel = DetailsListView->selectedItems();
    if (!sel.isEmpty() && DetailsListView->columnCount() > 1)
        PasteText(true, sel.first()->text(1));
}

// With nothing selected the clipboard keeps what it held.
void TSQLBuilder::CopyColumnToClip()
{
    const QList<QTreeWidgetItem *> sel = DetailsListView->selectedItems();
    if (!sel.isEmpty() && DetailsListView->columnCount() > 1)
        SetClipboardText(sel.first()->text(1));
}

void TSQLBuilder::PasteColumnListToTab()
{
    PasteText(false, JoinStrings(QStringLiteral(", "), GetColumnNames(), false));
}

void TSQLBuilder::PasteFormattedColumnsToTab()
{
    // Without names nothing is pasted, so a selection in the editor is not replaced.
    const QStringList names = GetColumnNames();
    if (!names.isEmpty())
        PasteText(false, SchemaSqlSamples::FormattedColumnList(names));
}

void TSQLBuilder::CopyColumnsToClip()
{
    SetClipboardText(JoinStrings(QStringLiteral(", "), GetColumnNames(), false));
}

// The menu is filled again at each opening, because its captions carry the name of the selected
// object. The caller gets the member menu itself and must not delete it.
QMenu *TSQLBuilder::ObjectPopupMenu()
{
    const int row = SelectedObjectRow();
    if (row < 0) {
        // The items of an earlier opening name an object no longer selected.
        for (QAction *a : FObjectMenu->actions())
            a->setEnabled(false);
        return FObjectMenu;
    }
    FObjectMenu->clear();
    const QString caption = ObjectCaption(row);
    // For the object orders, "Paste | select * from %s" becomes "Paste | select * from orders".
    // The click handler outlives this call, so it copies the tag and takes nothing else from here
    // but this; the object is looked up at the click, not when the menu was built.
    const auto add = [&](const QString &text, const QString &hint, int tag) {
        QAction *a = FObjectMenu->addAction(QString(text).replace(QLatin1String("%s"), caption));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] {
            if (tag == 0) {
                if (SelectedObjectRow() >= 0)
                    SetClipboardText(ObjectCaption(SelectedObjectRow()));
            } else {
                PopupQueryClick(tag);
            }
        });
    };
    add(QStringLiteral("Copy to Clipboard"), QStringLiteral("Copy selection to clipboard."), 0);
    // Other kinds of object get the copy item alone.
    if (GetSelectedMetaType() == zolTables) {
        FObjectMenu->addSeparator();
        add(QStringLiteral("Paste | select * from %s"),
            QStringLiteral("Paste select into current tab."), 1);
        add(QStringLiteral("Replace | select * from %s"),
            QStringLiteral("Replace current tab's text with select."), 2);
        add(QStringLiteral("New Tab | select * from %s"),
            QStringLiteral("Create a new tab with the select text."), 3);
        FObjectMenu->addSeparator();
        add(QStringLiteral("New Tab | Sample full select statement for %s"),
            QStringLiteral("Create a new tab with the full column list select text."), 4);
        add(QStringLiteral("New Tab | Sample insert statement for %s"),
            QStringLiteral("Create a new tab with a sample insert statement."), 5);
        add(QStringLiteral("New Tab | Sample update statement for %s"),
            QStringLiteral("Create a new tab with a sample update statement."), 6);
    }
    return FObjectMenu;
}

void TSQLBuilder::ShowObjectMenu(const QPoint &Pos)
{
    ObjectPopupMenu()->popup(ObjVListView->viewport()->mapToGlobal(Pos));
}

// Tags 1 to 3 write a plain select: at the caret, over the current text, or into a new tab. Tags 4
// to 6 write a sample built from the column names in the details list. Tag 0, the copy item, is
// handled in the menu and is turned away here.
void TSQLBuilder::PopupQueryClick(int Tag)
{
    // A menu opened earlier may outlive the selection: nothing acts on a missing object.
    const int row = SelectedObjectRow();
    if (row < 0 || Tag < 1 || Tag > 6)
        return;
    const QString object = ObjectCaption(row);
    const QString select = QStringLiteral("select * from ") + object;
    switch (Tag) {
    case 1:
        InsertText(TabInfoInterface.FormatSQLText(select));
        return;
    case 2:
        if (SqlEditor *editor = WritableEditor(false)) {
            // Selecting everything first makes SetSelText replace the whole text instead of
            // inserting at the caret.
            editor->SelectAll();
            InsertStatement(*editor, select);
        }
        return;
    case 3:
        if (SqlEditor *editor = WritableEditor(true))
            InsertStatement(*editor, select);
        return;
    default:
        break;
    }
    // Tags 4 to 6: the new tab comes first and stays empty when the details do not fit.
    SqlEditor *editor = WritableEditor(true);
    if (!editor)
        return;
    if (Tag == 4) {
        const QStringList names = GetColumnNames();
        if (names.isEmpty())
            return;
        const QString alias = UseAliasCheckBox->isChecked() ? AliasEdit->text() : QString();
        InsertStatement(*editor, SchemaSqlSamples::SampleSelect(object, names, alias));
        return;
    }
    // The cast gives null when the current object is not a table or there is none. The insert and
    // update samples need both a table with columns and names in the details list.
    auto *table = dynamic_cast<TDBTableInfo *>(CurrentObj.get());
    const QStringList columns = GetColumnNamesWithoutAlias();
    if (!table || table->Columns.Count() == 0 || columns.isEmpty())
        return;
    InsertStatement(*editor, Tag == 5 ? SchemaSqlSamples::SampleInsert(object, columns)
                                      : SchemaSqlSamples::SampleUpdate(object, columns));
}
