// A run parses the editor's text and reads each statement back from the editor, so that the
// script is held once. What it reads back must be the parsed text, unit for unit, whatever the
// line breaks, characters and stray bytes.
#include "querytab/runner/EditorScriptParse.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/encoding/EncodingManager.h"
#include "querytab/parser/ScriptParser.h"

#include <gtest/gtest.h>

namespace {

struct TCase
{
    const char *Name;
    QString Text;
};

QStringList Described(const TScriptParser &Parser)
{
    QStringList out;
    for (int i = 0; i < Parser.StatementCount(); ++i)
        out << QStringLiteral("[%1|%2|%3|%4]")
                   .arg(Parser.GetStatementPreamble(i), Parser.GetStatementText(i),
                        Parser.GetStatementData(i).value_or(QStringLiteral("-")))
                   .arg(Parser.GetStatementLine(i));
    return out;
}

TEST(EditorScriptParse, StatementsReadBackAreTheParsedText)
{
    const QString stray = QString(QChar(0xDC80 + 0x7F)); // a byte that is not UTF-8, kept
    const std::vector<TCase> cases{
        {"CR LF", "select 1;\r\n-- note\r\nselect 'a;b'\r\nfrom t;\r\n"},
        {"LF, no break at the end", "insert into t values ('x');\nselect 2"},
        {"CR", "select 1;\rselect 2;\r"},
        {"mixed and U+2028", "select 'a\u2028b';\r\nselect 2;\nselect 3;\r"},
        {"non-BMP and accents", QString::fromUtf8("select '\xF0\x9F\x98\x80 \xC3\xA9';\r\n"
                                                  "select \"\xE2\x82\xAC\";\r\n")},
        {"COPY data", "copy t from stdin;\na\tb\n\\.\nselect 1;\n"},
        {"START line and delimiter change", "@more.sql\r\ndelimiter //\r\nselect 1//\r\n"},
        {"stray byte", "select '" + stray + "';\nselect 2;\n"},
        {"blank lines only after the last", "select 1;\n\n\n"},
    };
    for (const TCase &c : cases) {
        SqlEditor editor;
        editor.LoadText(c.Text);
        ASSERT_EQ(editor.Text(), c.Text) << c.Name;
        TScriptParser own, fromEditor;
        QString parsed = c.Text;
        if (!parsed.endsWith(u'\n') && !parsed.endsWith(u'\r'))
            parsed += editor.LineBreak();
        own.SetScriptText(parsed);
        ParseEditorScript(fromEditor, editor, c.Text, UTF8WithoutBOMEncoding);
        EXPECT_TRUE(fromEditor.ScriptText().isEmpty()) << c.Name << ": the text is held twice";
        EXPECT_EQ(Described(fromEditor), Described(own)) << c.Name;
        EXPECT_GT(fromEditor.StatementCount(), 0) << c.Name;
    }
}

} // namespace
