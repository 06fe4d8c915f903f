#include "editoraids/findreplace/EditorFindRoutines.h"

// Placeholder until the search engines land; callers link against the final signature.
bool FindInEditor(SqlEditor &, IFindResultsLine *, const QString &, TFindUserChoices)
{
    return false;
}
