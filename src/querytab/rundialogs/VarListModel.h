#pragma once

#include "querytab/variables/VarManager.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the substitution-variable dialog shows and does, free of widgets: the cells of its grid
// (row 0 holds the captions), the statement before and after substitution, and the steps on
// an edit, on OK and on Cancel. The same model edits the defined variables.
class TVarListModel
{
public:
    explicit TVarListModel(TVarManager &aVarManager);

    // Substitution mode: one row per name of the statement's variables.
    void SetStatementSubstitutionMode();
    // Define mode: the defined variables, numbered rows, at least one row.
    void SetDefineEditorMode();

    bool DefineEditMode() const { return FDefineEditMode; }
    int ColCount() const { return FColCount; }
    int RowCount() const { return int(FCells.size()); }
    QString Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QString &Text);

    // The grid's edit event: in substitution mode a value typed in row Row (from 1) goes to
    // every occurrence of that name and the preview is rebuilt.
    void SetEditText(int Col, int Row, const QString &Text);
    // The statement as typed, and after the answers given so far (hidden values masked); the
    // preview is empty while it cannot be built.
    QString SqlBefore() const { return FVarManager.BeforeText; }
    QString SqlAfter() const { return FSqlAfter; }

    // Define mode rows.
    void NewVar();
    // Removes the row (from 1), renumbering those below; the only row is emptied instead.
    void DeleteVar(int Row);

    // OK: writes the answers or the defined variables back. Raises "Promptvar error." when a
    // variable of the statement has no row.
    void Accept();
    // Cancel: undoes what the live preview changed; no variable keeps a typed value.
    void Reject();

private:
    void Preview();

    TVarManager &FVarManager;
    bool FDefineEditMode = false;
    int FColCount = 2;
    std::vector<QStringList> FCells; // row by row, FColCount cells each
    // Substitution mode: one variable per row (row - 1), by upper-cased name.
    std::vector<std::pair<QString, TVarObj *>> TempVarList;
    // Values before the dialog, restored on Cancel.
    std::vector<QString> FSavedValues;
    QString FSavedAfterText;
    QString FSqlAfter;
    // Define mode: names whose hidden value is shown masked.
    QStringList FHiddenNames;
};
