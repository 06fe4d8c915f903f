#pragma once

#include <QString>

class SqlEditor;

// The multi-line replace, free of its window.
class TMultiLineReplace
{
public:
    // Source with every occurrence of Find replaced by With in one pass; a line break of Find
    // matches any of Source's, and With's breaks take those matched (then LineBreak). An empty
    // Find changes nothing.
    static QString ReplaceText(const QString &source, const QString &find, const QString &with,
                               bool caseSensitive,
                               const QString &lineBreak = QStringLiteral("\r\n"));
    // Applies the replace to the editor's selection (OnlySelection) or whole text as one
    // undoable change: the new text is selected afterwards, or the caret goes to the start.
    // False when nothing changed (a read-only editor, no occurrence).
    static bool Apply(SqlEditor &editor, const QString &find, const QString &with,
                      bool caseSensitive, bool onlySelection);
};
