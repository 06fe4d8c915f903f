/*
 * Decodes everything left in a stream and loads it with undo locked, resetting the undo list and
 * modified flag after the load, all within one update.
 */
#include "EditorLoading.h"

#include "editoraids/editor/SqlEditor.h"

#include <QIODevice>
#include <QStringDecoder>

void LoadEditorFromStream(SqlEditor &editor, QIODevice &stream, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder(stream.readAll());
    editor.BeginUpdate();
    editor.LockUndo();
    editor.LoadText(text);
    editor.UnlockUndo();
    editor.ClearUndo();
    editor.SetModified(false);
    editor.EndUpdate();
}
