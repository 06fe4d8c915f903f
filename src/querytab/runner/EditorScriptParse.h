#pragma once

#include "StartFiles.h"

#include <QString>

#include <vector>

class SqlEditor;
class TScriptParser;

// The editor's whole text as the parser wants it: its last statement ended by a line break
// (the editor's own).
QString EditorScriptText(const SqlEditor &Editor);
// Parses the editor's whole text as a run's script: the run's own text and the text of each
// file START spliced in (Files) read by the character set its own file declares (Head: the
// run's first lines, FileEncoding: what its file was read in; only a file read byte by byte
// may declare one, MayDeclareCharacterSet), as a run of that file alone reads it. Where no
// part needs its set's characters kept whole, the parser reads the text from the editor in
// windows, so that a long script is held once, by the editor. The line break the parser wants
// after a last statement is added for the parser only; the editor's text stays as it is. A
// COPY's data in a file ends with that file.
void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor, const QString &Head,
                       const TEncoding &FileEncoding, const TStartFiles &Files = {});
