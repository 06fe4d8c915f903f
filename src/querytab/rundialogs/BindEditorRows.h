#pragma once

#include "GridStrings.h"

class IBindParams;
class TVarManager;

// The rows of the bind editor, free of widgets: one per parameter the user may give a value
// (name, direction text, type text, value), and the step that writes them back.
class TBindEditorRows
{
public:
    enum TCol
    {
        colName = 0,
        colParamType = 1,
        colDataType = 2,
        colValue = 3
    };

    TBindEditorRows() : Rows(4) {}

    // A row per parameter, in order: a declared variable of unknown, input or input/output
    // direction gives its direction, type and value; output and result variables give none;
    // an undeclared name gives "In", "String" and the parameter's current value.
    void Fill(IBindParams &Params, const TVarManager &Vars);
    // For each row: the parameter of that name takes the direction and data type; the bind
    // variable is declared again with them and takes the row's value.
    void Apply(IBindParams &Params, TVarManager &Vars) const;

    TGridStrings Rows;
};
