#include "EditorScriptParse.h"

#include "ScriptCharacters.h"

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

void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor, const QString &Head,
                       const TEncoding &FileEncoding, const TStartFiles &Files)
{
    ParseEditorScript(Parser, Editor, EditorScriptText(Editor), Head, FileEncoding, Files);
}

void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor, const QString &text,
                       const QString &Head, const TEncoding &FileEncoding,
                       const TStartFiles &Files)
{
    std::vector<int> dataEnds = Files.TextEnds();
    const std::vector<TStartFiles::TTextPart> parts = Files.TextParts(int(text.size()));
    const bool keep = std::any_of(parts.begin(), parts.end(), [&](const auto &part) {
        return part.Head ? ScriptKeepsCharactersWhole(*part.Head, part.Encoding)
                         : ScriptKeepsCharactersWhole(Head, FileEncoding);
    });
    if (keep) {
        // The parser holds its own text, each byte of a character kept.
        Parser.SetScriptText(ScriptByDeclaredCharacters(text, Head, FileEncoding, Files),
                             std::move(dataEnds));
        return;
    }
    const int length = Editor.TextLength();
    const QString tail = text.mid(length);
    Parser.SetScriptText(text, std::move(dataEnds),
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
