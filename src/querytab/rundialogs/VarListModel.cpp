/*
 * Keeps the dialog's rows as plain strings and moves them to and from the variable manager. In
 * substitution mode edits are written through at once, so the manager itself can build the
 * preview, and saved copies allow an undo. In define mode edits stay in the cells until Accept
 * rebuilds the defined variables from them. A mode method must run first, because it decides the
 * columns and what Accept and Reject do.
 */
#include "VarListModel.h"

namespace {

// Finds an earlier answer among "name=value" entries, ignoring case. The first equals sign splits,
// so "A=b=c" gives "b=c" for "a"; no match gives an empty string.
QString PromptValue(const QStringList &List, const QString &Name)
{
    for (const QString &item : List) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && item.left(eq).compare(Name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return QString();
}

} // namespace

TVarListModel::TVarListModel(TVarManager &aVarManager) : FVarManager(aVarManager) {}

// A position outside the cells reads as empty, and SetCell ignores it.
QString TVarListModel::Cell(int Col, int Row) const
{
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= FColCount)
        return QString();
    return FCells[Row][Col];
}

void TVarListModel::SetCell(int Col, int Row, const QString &Text)
{
    if (Row >= 0 && Row < RowCount() && Col >= 0 && Col < FColCount)
        FCells[Row][Col] = Text;
}

void TVarListModel::SetStatementSubstitutionMode()
{
    FDefineEditMode = false;
    FColCount = 2;
    TempVarList.clear();
    FSavedValues.clear();
    for (const auto &item : FVarManager.VarList) {
        // Saved per occurrence, before repeated names are merged: a, b, a gives three saved values
        // but two rows. Reject relies on the positions matching VarList.
        FSavedValues.push_back(item.second->FValue);
        bool known = false;
        for (const auto &row : TempVarList)
            known = known || row.first == item.first;
        if (!known)
            TempVarList.emplace_back(item.first, item.second.get());
    }
    FSavedAfterText = FVarManager.AfterText;
    FCells.assign(TempVarList.size() + 1, QStringList(FColCount, QString()));
    FCells[0] = {QStringLiteral("Variable Name  "), QStringLiteral("Value to use")};
    for (size_t i = 0; i < TempVarList.size(); ++i) {
        const TVarObj *v = TempVarList[i].second;
        FCells[i + 1][0] = (v->FDouble ? QStringLiteral("&&") : QStringLiteral("&")) + v->FName +
                           QStringLiteral(": ");
        // The variable's own value comes first; only when that is empty is the last prompted
        // answer offered.
        FCells[i + 1][1] = !v->FValue.isEmpty()
                               ? v->FValue
                               : PromptValue(FVarManager.VarCachePromptList, v->FName);
    }
    Preview();
}

void TVarListModel::SetDefineEditorMode()
{
    FDefineEditMode = true;
    FColCount = 3;
    FHiddenNames.clear();
    // Captions plus one row per variable, but at least 2, so an empty list still offers a blank
    // row to type in.
    const int rows = std::max<int>(int(FVarManager.VarCacheList.size()) + 1, 2);
    FCells.assign(rows, QStringList(FColCount, QString()));
    FCells[0] = {QString(), QStringLiteral("Name"), QStringLiteral("Value")};
    for (int r = 1; r < rows; ++r)
        FCells[r][0] = QString::number(r);
    int r = 1;
    for (const auto &item : FVarManager.VarCacheList) {
        FCells[r][1] = item.second->FName;
        FCells[r][2] = item.second->DisplayValue();
        if (item.second->FHidden)
            FHiddenNames << item.first;
        ++r;
    }
}

// A failure to build the text is not passed on, so an unfinished answer merely blanks the preview.
void TVarListModel::Preview()
{
    try {
        FSqlAfter = FVarManager.MaskedAfterText();
    } catch (const Exception &) {
        FSqlAfter.clear();
    }
}

void TVarListModel::SetEditText(int Col, int Row, const QString &Text)
{
    SetCell(Col, Row, Text);
    // Define mode stops here with only the cell changed; Cancel then has nothing to undo.
    if (FDefineEditMode || Col != 1 || Row < 1 || Row > int(TempVarList.size()))
        return;
    const QString key = TempVarList[Row - 1].first;
    for (auto &item : FVarManager.VarList) {
        if (item.first == key)
            item.second->FValue = Text;
    }
    // Starts again from the original text, so each edit is substituted into the statement as
    // typed, not into the previous result.
    FVarManager.AfterText = FVarManager.BeforeText;
    try {
        FVarManager.MakeAfterText();
    } catch (const Exception &) {
    }
    Preview();
}

void TVarListModel::NewVar()
{
    QStringList row(FColCount, QString());
    // The row count includes the captions, so it is already the next number: captions and two rows
    // give "3".
    row[0] = QString::number(RowCount());
    FCells.push_back(row);
}

void TVarListModel::DeleteVar(int Row)
{
    if (Row < 1 || Row >= RowCount())
        return;
    if (RowCount() == 2) {
        FCells[1] = QStringList(FColCount, QString());
        FCells[1][0] = QStringLiteral("1");
        return;
    }
    FCells.erase(FCells.begin() + Row);
    for (int r = 1; r < RowCount(); ++r)
        FCells[r][0] = QString::number(r);
}

void TVarListModel::Accept()
{
    if (FDefineEditMode) {
        // Hidden values come back as typed only when the user replaced the mask.
        std::map<QString, QString> hidden;
        for (const QString &key : FHiddenNames) {
            if (const TCacheObj *obj = FVarManager.GetCacheVar(key))
                hidden[key] = obj->FValue;
        }
        // The hidden values were copied above because clearing drops them. Rebuilding from the
        // rows is what makes deleted variables disappear; rows without a name are skipped.
        FVarManager.ClearCache();
        for (int r = 1; r < RowCount(); ++r) {
            const QString name = FCells[r][1];
            if (name.isEmpty())
                continue;
            const QString value = FCells[r][2];
            auto it = hidden.find(TVarManager::UpperName(name));
            // An untouched mask stands for the old hidden value, which is put back instead of the
            // mask text.
            if (it != hidden.end() && value == QString::fromUtf16(HiddenValueMask))
                FVarManager.AddCacheVar(name, it->second, true);
            else
                FVarManager.AddCacheVar(name, value);
        }
        return;
    }
    for (auto &item : FVarManager.VarList) {
        int row = -1;
        for (size_t i = 0; i < TempVarList.size(); ++i) {
            if (TempVarList[i].first == item.first)
                row = int(i) + 1;
        }
        if (row < 0)
            throw EVarParseError(QStringLiteral("Promptvar error."));
        TVarObj &v = *item.second;
        const QString value = FCells[row][1];
        // Variables written with a double ampersand are also stored as defined variables.
        if (v.FDouble)
            FVarManager.AddCacheVar(v.FName, value);
        v.FValue = value;
        QStringList &prompts = FVarManager.VarCachePromptList;
        // Goes backwards so that a removal does not shift entries still to be checked. Old answers
        // for this name are dropped, leaving just the new one.
        for (qsizetype i = prompts.size() - 1; i >= 0; --i) {
            const qsizetype eq = prompts[i].indexOf(u'=');
            if (prompts[i].left(eq).compare(v.FName, Qt::CaseInsensitive) == 0)
                prompts.removeAt(i);
        }
        prompts << v.FName + u'=' + value;
    }
    // Runs after all values are in place. Unlike during editing, an exception here reaches the
    // caller.
    FVarManager.MakeAfterText();
}

void TVarListModel::Reject()
{
    if (FDefineEditMode)
        return;
    // Restores by position, occurrence by occurrence, stopping at the shorter list.
    for (size_t i = 0; i < FVarManager.VarList.size() && i < FSavedValues.size(); ++i)
        FVarManager.VarList[i].second->FValue = FSavedValues[i];
    FVarManager.AfterText = FSavedAfterText;
}
