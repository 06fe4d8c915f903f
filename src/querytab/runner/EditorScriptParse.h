#pragma once

#include <QString>

#include <vector>

class SqlEditor;
class TScriptParser;

// The editor's whole text as the parser wants it: its last statement ended by a line break
// (the editor's own).
QString EditorScriptText(const SqlEditor &Editor);
// Parses the editor's whole text as a run's script. The parser then reads each statement back
// from the editor, so that a long script is held once, by the editor. The line break the
// parser wants after a last statement is added for the parser only; the editor's text stays
// as it is. DataEnds as for TScriptParser::SetScriptText.
void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor,
                       std::vector<int> DataEnds = {});
