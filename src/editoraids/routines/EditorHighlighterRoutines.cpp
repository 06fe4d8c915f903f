/*
 * Ties editors to the one shared SQL highlighter and feeds that highlighter the user's words.
 * Because the object is shared, LoadAddedKeywords affects every editor using it, and it does
 * nothing until the shared objects have been created.
 */
#include "EditorHighlighterRoutines.h"

#include "SharedEditorObjects.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"

void AssignSQLHighlighter(SqlEditor &editor)
{
    editor.SetHighlighter(SharedSQLHighlighter());
}

bool IsCommentOrStringAt(SqlEditor &editor, TBufferCoord pos)
{
    TSynKvSQLSyn *highlighter = editor.Highlighter();
    if (!highlighter)
        return false;
    TtkTokenKind kind;
    THighlighterAttributes *attribute = nullptr;
    if (!editor.GetHighlighterAttriAt(pos, kind, attribute) || !attribute)
        return false;
    // Attributes are compared by address, so only the highlighter's own comment and string
    // attribute objects match, not others that look alike.
    return attribute == highlighter->GetDefaultAttribute(TSynKvSQLSyn::daComment) ||
           attribute == highlighter->GetDefaultAttribute(TSynKvSQLSyn::daString);
}

void LoadAddedKeywords(const QStringList &words)
{
    TSynKvSQLSyn *highlighter = SharedSQLHighlighter();
    if (!highlighter)
        return;
    // One dictionary rebuild (and one recolouring of the editors) for the whole list.
    highlighter->BeginUpdate();
    // Each call replaces the earlier lists instead of adding to them, so a word dropped from the
    // option loses its effect. "-date" is stored as the ignored word "date".
    highlighter->ClearWordsToIgnore();
    highlighter->SetFunctionNames({});
    highlighter->SetTableNames({});
    for (const QString &word : words) {
        if (word.startsWith(u'-'))
            highlighter->AddWordToIgnore(word.mid(1));
        else
            highlighter->AddFunctionName(word);
    }
    highlighter->EndUpdate();
}
