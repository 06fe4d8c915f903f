// Language copy and paste: the literal texts of each profile, the round trip back to SQL, the
// stored settings under "LangCopy", the editor commands and the options dialog.
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/langcopy/LangCopyForm.h"
#include "editoraids/langcopy/LangCopyManager.h"
#include "editoraids/langcopy/LangLiteral.h"
#include "foundation/PrivateRegistryTest.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\LangCopy");

TLangOptions Lang(const char *Delim, const char *Continuation, TEscaping Escaping)
{
    return {QStringLiteral("x"), QString::fromLatin1(Delim), QString::fromLatin1(Continuation),
            Escaping};
}

// What a round trip must give back: every line trimmed on the right, each ending with CR LF.
QString Expected(const QStringList &Lines)
{
    QString s;
    for (const QString &l : Lines) {
        QString t = l;
        while (!t.isEmpty() && t.back().unicode() <= 0x20)
            t.chop(1);
        s += t + QStringLiteral("\r\n");
    }
    return s;
}

TEST(LangLiteralTest, CopyWritesEachProfilesLiteral)
{
    struct Case
    {
        TLangOptions Lang;
        QString Sql;
        QString Literal;
    } cases[] = {
        // Doubled quotes, the blank inside the closing delimiter, the continuation after it.
        {Lang("'", " +", lceDouble), "SELECT 'x'\r\nFROM t", "'SELECT ''x'' ' +\r\n'FROM t'\r\n"},
        {Lang("\"", " &_", lceDouble), "a \"b\"\nc", "\"a \"\"b\"\" \" &_\r\n\"c\"\r\n"},
        // Backslashes doubled before the delimiter is escaped.
        {Lang("\"", " +", lceCStyle), "a\\b \"q\"", "\"a\\\\b \\\"q\\\"\"\r\n"},
        // The line ends inside the literal "it's" opens: its break and no blank of ours.
        {Lang("'", " .", lceCStyle), "it's\rx", "'it\\'s' .\r'x'\r\n"},
        {Lang("'", " +", lceDouble), "'a  \nb'", "'''a  ' +\n'b'''\r\n"},
        // Trailing blanks and control characters go, leading blanks stay inside.
        {Lang("\"", " .", lceCStyle), "  a  \t\r\n\r\nb", "\"  a \" .\r\n\" \" .\r\n\"b\"\r\n"},
        {Lang("\"", " +", lceNone), "say \"hi\"", "\"say \"hi\"\"\r\n"},
        // An empty delimiter wraps nothing.
        {Lang("", " +", lceCStyle), "a\nb", "a  +\r\nb\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LangLiteral::CopyText(c.Sql, c.Lang), c.Literal) << c.Sql.toStdString();
}

TEST(LangLiteralTest, PasteUndoesCopyForEveryProfile)
{
    TLangCopyManager manager;
    const QStringList texts[] = {
        {"SELECT 'x' AS \"Q\"", "  FROM t  ", "WHERE a = 'it''s'"},
        {"path = 'C:\\dir\\'", "x = \"\\\"", "\\"},
        {"", "   ", "a"},
        // Lines of nothing but delimiters, last line included.
        {"''", "\"\"", "'", "\""},
        {"a\\'", "b\\\"", "\\\\''"},
    };
    for (const QString &name : manager.LangNames()) {
        const TLangOptions &lang = *manager.Find(name);
        for (const QStringList &lines : texts) {
            const QString literal = LangLiteral::CopyText(lines.join("\r\n"), lang);
            EXPECT_EQ(LangLiteral::PasteText(literal, lang), Expected(lines))
                << name.toStdString() << ": " << literal.toStdString();
        }
    }
}

// Blanks and line breaks inside a literal or a quoted name are its own: they come back as they
// were, whatever the profile; blanks outside them still go at line ends.
TEST(LangLiteralTest, LiteralsKeepTheirBlanksAndBreaksThroughCopyAndPaste)
{
    TLangCopyManager manager;
    const std::pair<QString, QString> cases[] = {
        {"insert into t values ('a  \nb')", "insert into t values ('a  \nb')\r\n"},
        {"select \"odd  \r\nname\", 'x  \ry''  \r\n  z'  \nfrom t  ",
         "select \"odd  \r\nname\", 'x  \ry''  \r\n  z'\r\nfrom t\r\n"},
        {"select `a \n b` -- it's\n, 1 /* 'x  \n */ from t",
         "select `a \n b` -- it's\r\n, 1 /* 'x\r\n */ from t\r\n"},
    };
    for (const QString &name : manager.LangNames()) {
        const TLangOptions &lang = *manager.Find(name);
        for (const auto &[sql, back] : cases) {
            const QString literal = LangLiteral::CopyText(sql, lang);
            EXPECT_EQ(LangLiteral::PasteText(literal, lang), back)
                << name.toStdString() << ": " << literal.toStdString();
        }
    }
}

TEST(LangLiteralTest, PasteReadsIndentedSourceAndKeepsForeignEscapes)
{
    const TLangOptions js = Lang("\"", " +", lceCStyle);
    // Indentation around the literal, a tab before the continuation, CR-only breaks.
    EXPECT_EQ(LangLiteral::PasteText("    \"SELECT * \"\t+\r    \"FROM t\";\r", js),
              "SELECT *\r\nFROM t\r\n");
    // Escapes copy never writes are left as they are.
    EXPECT_EQ(LangLiteral::UnescapeCStyle("a\\nb\\", "\""), "a\\nb\\");
    EXPECT_EQ(LangLiteral::UnescapeCStyle("\\\\\\\"", "\""), "\\\"");
    const TLangOptions delphi = Lang("'", " +", lceDouble);
    EXPECT_EQ(LangLiteral::PasteText("''''' ' +\r\n''''''\r\n", delphi), "''\r\n''\r\n");
}

class LangCopySettingsTest : public PrivateRegistryTest
{
protected:
    static void Store(const QString &Name, const QString &Value)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kSection, true));
        reg.WriteString(Name, Value);
    }
    static QString Stored(const QString &Name)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(kSection) || !reg.ValueExists(Name))
            return QStringLiteral("<none>");
        return reg.ReadString(Name);
    }
};

TEST_F(LangCopySettingsTest, DefaultsAndStoredValues)
{
    {
        TLangCopyManager m;
        EXPECT_EQ(m.LangNames(),
                  QStringList({"Delphi", "VB/ASP", "Javascript/C", "PHP Single Quote",
                               "PHP Double Quote", "Custom1", "Custom2"}));
        EXPECT_EQ(m.CurrentLangOpt().LangName, "PHP Double Quote");
        // A custom profile with nothing stored takes the stored defaults, not its own.
        EXPECT_EQ(m.Find("Custom2")->LineContinuation, " .");
        EXPECT_EQ(m.Find("custom2")->StringDelim, "\"");
        EXPECT_EQ(m.Find("Delphi")->LineContinuation, " +");
    }
    Store("LangName", "Custom1");
    Store("Custom2Escaping", "Double Delimiter");
    Store("Custom2StringDelim", "'");
    Store("Custom1Escaping", "c-style escaping"); // not exactly a name: left as it was
    Store("DelphiStringDelim", "#");              // fixed profiles read nothing
    {
        TLangCopyManager m;
        const TLangOptions &c1 = m.CurrentLangOpt();
        EXPECT_EQ(c1.LangName, "Custom1");
        EXPECT_EQ(c1.StringDelim, "\"");
        EXPECT_EQ(c1.LineContinuation, " .");
        EXPECT_EQ(c1.Escaping, lceCStyle);
        EXPECT_EQ(m.Find("Custom2")->Escaping, lceDouble);
        EXPECT_EQ(m.Find("Custom2")->StringDelim, "'");
        EXPECT_EQ(m.Find("Delphi")->StringDelim, "'");
        // Saving writes the name and the current custom profile's three values.
        m.Find("Custom1")->Escaping = lceNone;
        m.Find("Custom1")->LineContinuation = " ..";
        m.SaveSettings();
        EXPECT_EQ(Stored("Custom1Escaping"), "None");
        EXPECT_EQ(Stored("Custom1LineContinuation"), " ..");
        EXPECT_EQ(Stored("Custom1StringDelim"), "\"");
        m.SetCurrentLangName("Delphi");
        m.SaveSettings();
        EXPECT_EQ(Stored("LangName"), "Delphi");
        EXPECT_EQ(Stored("DelphiStringDelim"), "#");
    }
    // A stored name of no profile falls back to "PHP Double Quote".
    Store("LangName", "Cobol");
    TLangCopyManager m;
    EXPECT_EQ(m.CurrentLangOpt().LangName, "PHP Double Quote");
    EXPECT_EQ(m.CurrentLangName(), "PHP Double Quote");
}

TEST_F(LangCopySettingsTest, EditorCopyAndPaste)
{
    TLangCopyManager m;
    m.SetCurrentLangName("Delphi");
    SqlEditor editor;
    editor.SetText("select 'a'\r\nfrom t\r\nwhere 1=1");
    m.LanguageCopy(editor);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "'select ''a'' ' +\r\n'from t ' +\r\n'where 1=1'\r\n");
    // Only the selection when there is one.
    editor.SetCaretAndSelection({1, 2}, {1, 2}, {7, 2});
    m.LanguageCopy(editor);
    EXPECT_EQ(QApplication::clipboard()->text(), "'from t'\r\n");

    QApplication::clipboard()->setText("'x = ''1'' ' +\r\n'or y'");
    editor.SetReadOnly(true);
    m.LanguagePaste(editor);
    EXPECT_EQ(editor.Text(), "select 'a'\r\nfrom t\r\nwhere 1=1");
    editor.SetReadOnly(false);
    editor.SetCaretAndSelection({7, 3}, {7, 3}, {10, 3});
    m.LanguagePaste(editor);
    EXPECT_EQ(editor.Text(), "select 'a'\r\nfrom t\r\nwhere x = '1'\r\nor y\r\n");
}

QComboBox *Combo(QDialog &d, const char *name)
{
    return d.findChild<QComboBox *>(name);
}

QLineEdit *Edit(QDialog &d, const char *name)
{
    return d.findChild<QLineEdit *>(name);
}

TEST_F(LangCopySettingsTest, OptionsDialogEnablesOnlyCustomProfiles)
{
    TLangCopyManager m;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        QComboBox *list = Combo(d, "LangListComboBox");
        EXPECT_EQ(list->currentText(), "PHP Double Quote");
        EXPECT_EQ(list->count(), 7);
        list->setCurrentIndex(0);
        emit list->activated(0);
        EXPECT_FALSE(Edit(d, "eStringDelimiter")->isEnabled());
        EXPECT_FALSE(Edit(d, "eLineContinuation")->isEnabled());
        EXPECT_FALSE(Combo(d, "EscapingComboBox")->isEnabled());
        EXPECT_EQ(Edit(d, "eStringDelimiter")->text(), "'");
        EXPECT_EQ(Combo(d, "EscapingComboBox")->currentText(), "Double Delimiter");
        const QString sample = d.findChild<QPlainTextEdit *>("mSample")->toPlainText();
        EXPECT_EQ(sample, "'SELECT  ' +\n'  ORDER_ID AS \"Order Id\",  ' +\n"
                          "'  ''Data''''s Literal'' AS \"Column 2\"  ' +\n'FROM SOME_TABLE'");
        list->setCurrentIndex(6);
        emit list->activated(6);
        EXPECT_TRUE(Edit(d, "eStringDelimiter")->isEnabled());
        EXPECT_TRUE(Combo(d, "EscapingComboBox")->isEnabled());
        // Edits redraw the sample at once.
        Edit(d, "eLineContinuation")->setText(" ~");
        Combo(d, "EscapingComboBox")->setCurrentIndex(2);
        emit Combo(d, "EscapingComboBox")->activated(2);
        EXPECT_TRUE(
            d.findChild<QPlainTextEdit *>("mSample")->toPlainText().startsWith("\"SELECT  \" ~\n"));
        const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            d.show();
            d.grab().save(dir + "/langcopy-options.png");
        }
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(m.ShowOptionWindow(nullptr));
    EXPECT_EQ(m.CurrentLangName(), "Custom2");
    EXPECT_EQ(m.CurrentLangOpt().LineContinuation, " ~");
    EXPECT_EQ(m.CurrentLangOpt().Escaping, lceNone);
    EXPECT_EQ(TLangCopyManager().CurrentLangOpt().LineContinuation, " ~");

    // Cancel keeps everything, edits included.
    dialogs.AnswerModal([](QDialog &d) {
        Edit(d, "eLineContinuation")->setText(" ?");
        QComboBox *list = Combo(d, "LangListComboBox");
        list->setCurrentIndex(0);
        emit list->activated(0);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(m.ShowOptionWindow(nullptr));
    EXPECT_EQ(m.CurrentLangName(), "Custom2");
    EXPECT_EQ(m.CurrentLangOpt().LineContinuation, " ~");
}

} // namespace
