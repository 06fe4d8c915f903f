#include "EditorScriptParse.h"

#include "ScriptCharacters.h"

#include "editoraids/editor/EditorPositionMap.h"
#include "editoraids/editor/SqlEditor.h"
#include "platform/KeptBytesUtf8.h"
#include "querytab/parser/ScriptParser.h"

#include <algorithm>

namespace {

// The line break the parser wants after the editor's last line when the text ends without
// one.
QString ScriptTail(const SqlEditor &Editor)
{
    const int length = Editor.TextLength();
    if (length == 0)
        return QString();
    const QString last = Editor.TextBetween(length - 1, length);
    return last.endsWith(u'\n') || last.endsWith(u'\r') ? QString() : Editor.LineBreak();
}

} // namespace

QString EditorScriptText(const SqlEditor &Editor)
{
    return Editor.Text() + ScriptTail(Editor);
}

void ParseEditorScript(TScriptParser &Parser, const SqlEditor &Editor, const QString &Head,
                       const TEncoding &FileEncoding, const TStartFiles &Files)
{
    const int length = Editor.TextLength();
    const QString tail = ScriptTail(Editor);
    const int size = length + int(tail.size());
    std::vector<int> dataEnds = Files.TextEnds();
    const std::vector<TStartFiles::TTextPart> parts = Files.TextParts(size);
    const bool keep = std::any_of(parts.begin(), parts.end(), [&](const auto &part) {
        return part.Head ? ScriptKeepsCharactersWhole(*part.Head, part.Encoding)
                         : ScriptKeepsCharactersWhole(Head, FileEncoding);
    });
    if (keep) {
        // The parser holds its own text, each byte of a character kept.
        Parser.SetScriptText(
            ScriptByDeclaredCharacters(EditorScriptText(Editor), Head, FileEncoding, Files),
            std::move(dataEnds));
        return;
    }
    // Each window is decoded into the memory of the last: a script of megabytes is read
    // without new pages for every window.
    Parser.SetScriptSource(
        size,
        [&Editor, length, tail](int From, int Length, QString &Into) {
            const int to = From + Length;
            const TEditorPositionMap &map = Editor.PositionMap();
            const long a = map.BytePositionOfCharIndex(std::min(From, length));
            const long b = map.BytePositionOfCharIndex(std::min(to, length));
            KeptBytesUtf8::DecodeInto(Editor.DocumentBytes().sliced(a, std::max(b - a, 0L)),
                                      Into);
            if (to > length)
                Into += tail.mid(std::max(From - length, 0), to - std::max(From, length));
        },
        std::move(dataEnds));
}
