/*
 * Collects the editable rows, lets the user change a copy of them in a modal form, and writes them
 * back only after OK.
 */
#include "BindEditor.h"

#include "BindEditorRows.h"

int ShowBindEditor(IBindParams &Params, TVarManager &Vars, TValidateFunction Check, QWidget *Parent)
{
    TBindEditorRows rows;
    rows.Fill(Params, Vars);
    // With no rows no window opens, and the caller gets the same 1 as after OK.
    if (rows.Rows.RowCount() == 0)
        return 1;
    int result = 1;
    {
        TBindEditorExForm form(Parent);
        for (int r = 0; r < rows.Rows.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.Rows.ColCount(); ++c)
                cells << rows.Rows.GetCell(c, r);
            form.GridStrings().AddRow(cells);
        }
        result = form.ShowModalEx(Parent, {}, std::move(Check));
        if (result != 1)
            return result;
        rows.Rows = form.GridStrings();
    }
    rows.Apply(Params, Vars);
    return result;
}
