#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>

class IFindResultsLine;
class QWidget;
class SqlEditor;

// How a Replace All runs beside its editor.
struct TReplaceAllRun
{
    // The find dialog when it started the run: disabled meanwhile, and Esc, Pause or
    // Ctrl+Break pressed anywhere in the program cancel the run. Null: no cancel keys.
    QWidget *Dialog = nullptr;
    // How often the progress text is shown and pending events are processed.
    int ProgressIntervalMs = 500;
    // Set when the user cancelled.
    bool Canceled = false;
};

// Replaces every match from the caret on (from the top with Wrap, which Choices then lose in
// favour of Down) with the replacement taken literally, as one undoable change. Returns the
// number of replacements. A read-only editor gives 0. The outcome ("Replaced all: ...",
// "Canceled after ...") goes to the results line, else a message box; across tabs only the
// count is returned (a cancel is still reported, and Run.Canceled tells the caller to stop).
int ReplaceAllInEditor(SqlEditor &Editor, IFindResultsLine *Results, const QString &SearchText,
                       const QString &ReplaceText, TFindUserChoices &Choices,
                       TReplaceAllRun *Run = nullptr);

// "Canceled after 1,234 replacements." with the program's thousands separator.
QString CanceledAfterText(int count);
