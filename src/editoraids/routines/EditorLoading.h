#pragma once

#include <QStringConverter>

class QIODevice;
class SqlEditor;

// Loads an editor from a stream in an encoding: the text is not undoable, the undo list is
// empty and the editor unmodified afterwards.
void LoadEditorFromStream(SqlEditor &editor, QIODevice &stream,
                          QStringConverter::Encoding encoding);
