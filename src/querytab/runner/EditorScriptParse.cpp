#include "EditorScriptParse.h"

#include "editoraids/editor/SqlEditor.h"
#include "querytab/parser/ScriptParser.h"

#include <algorithm>

QString EditorScriptText(const SqlEditor &Editor)
{
    QString text = Editor.Text();
    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
        text += Editor.LineBreak();
    return text;
}

void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor, std::vector<int> DataEnds)
{
    const QString text = EditorScriptText(Editor);
    const int length = Editor.TextLength();
    const QString tail = text.mid(length);
    Parser.SetScriptText(text, std::move(DataEnds),
                         [&Editor, length, tail](int From, int Length) {
                             const int to = From + Length;
                             QString range =
                                 Editor.TextBetween(std::min(From, length), std::min(to, length));
                             if (to > length)
                                 range += tail.mid(std::max(From - length, 0),
                                                   to - std::max(From, length));
                             return range;
                         });
}
