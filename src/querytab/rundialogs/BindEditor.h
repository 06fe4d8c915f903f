#pragma once

#include "BindEditorExForm.h"

class IBindParams;
class QWidget;
class TVarManager;

// Asks for the values of a statement's parameters before it runs: 1 when there was nothing
// to ask or the user chose OK (the variables and the parameters' directions and types are
// then set from the rows), 2 when the user cancelled (nothing changed).
int ShowBindEditor(IBindParams &Params, TVarManager &Vars, TValidateFunction Check,
                   QWidget *Parent = nullptr);
