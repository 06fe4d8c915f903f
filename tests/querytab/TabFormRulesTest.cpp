/*
 * Checks the small rule functions behind the query tab: pane texts, tab icons, results pages,
 * read-only files, autosize options, keys and save encodings. The functions take plain values and
 * return their decision, so no tab, window or file is needed. Most tests are tables of inputs with
 * the expected result, where the order of precedence shows in the rows that set several conditions
 * at once. The tests share no state and can run in any order.
 */
#include "querytab/tabform/AutoSizeOption.h"
#include "querytab/tabform/ReadOnlyFileRule.h"
#include "querytab/tabform/ResultsPageRule.h"
#include "querytab/tabform/ScriptFileEncoding.h"
#include "querytab/tabform/TabIconRule.h"
#include "querytab/tabform/TabKeyRule.h"
#include "querytab/tabform/TabPaneTexts.h"

#include <gtest/gtest.h>

TEST(TabFormRules, PaneTexts)
{
    using namespace TabPaneTexts;
    // The arguments are line, column and selection length. A length of 0 leaves out the third part
    // of the caption and the length in the hint.
    EXPECT_EQ(CaretPane(12, 7, 0).Caption, "12 : 7");
    EXPECT_EQ(CaretPane(12, 7, 0).Hint, "Line: 12, Col: 7");
    EXPECT_EQ(CaretPane(3, 1, 25).Caption, "3 : 1 : 25");
    EXPECT_EQ(CaretPane(3, 1, 25).Hint, "Line: 3, Col: 1 Selected Length: 25");

    // Both flags are set here and "Modified" wins; "ReadOnly" appears when the text is unmodified.
    // With neither flag the space after the encoding stays.
    EXPECT_EQ(ScriptStatusPane("UTF-8", true, true, 0).Caption, "UTF-8 Modified");
    EXPECT_EQ(ScriptStatusPane("ANSI", false, true, 1).Caption, "ANSI ReadOnly");
    EXPECT_EQ(ScriptStatusPane("ANSI", false, false, 1).Caption, "ANSI ");
    // The last argument picks the line-end name in the hint: 0 CRLF, 1 LF, 2 CR, 3 None. The
    // caption does not show it.
    EXPECT_EQ(ScriptStatusPane("UTF-16LE", false, false, 1).Hint, "UTF-16LE \r\nLF ");
    EXPECT_EQ(ScriptStatusPane("ANSI", false, false, 0).Hint, "ANSI \r\nCRLF ");
    EXPECT_EQ(ScriptStatusPane("ANSI", false, false, 2).Hint, "ANSI \r\nCR ");
    EXPECT_EQ(ScriptStatusPane("ANSI", false, false, 3).Hint, "ANSI \r\nNone ");

    EXPECT_EQ(RunningTimePane(0).Caption, "00:00:00");
    // 3,723,999 ms is 3,723 whole seconds, with the 999 ms dropped and not rounded up: 1 hour, 2
    // minutes, 3 seconds.
    EXPECT_EQ(RunningTimePane(3'723'999).Caption, "01:02:03");
    // A run longer than a day keeps counting hours.
    EXPECT_EQ(RunningTimePane(25u * 3'600'000u + 61'000u).Caption, "25:01:01");
    EXPECT_EQ(RunningTimePane(0).Hint, "Hours : Minutes : Seconds");

    EXPECT_EQ(MessagePane("Ran 3 of 4.", true), "Ran 3 of 4. Ignoring Errors.");
    EXPECT_EQ(MessagePane("Ran 3 of 4.", false), "Ran 3 of 4.");

    // The "EditMode:" prefix is cut off and the space after it stays, so the shown text starts
    // with a space. Such a message is kept out of the log.
    EXPECT_EQ(SpreadStatusMessage("EditMode: Record updated.").Shown, " Record updated.");
    EXPECT_FALSE(SpreadStatusMessage("EditMode: Record updated.").Logged);
    // Without the space after the colon the prefix does not count, and the text is shown whole.
    EXPECT_EQ(SpreadStatusMessage("EditMode:x").Shown, "EditMode:x");
    EXPECT_TRUE(SpreadStatusMessage("Sorted.").Logged);
}

TEST(TabFormRules, TabIcons)
{
    // An image of -1 means no icon. With show off nothing else matters; then busy beats read-only,
    // and read-only beats modified. Dark moves read-only from 4 to 5 and busy from 8 to 9, but
    // leaves modified at 2.
    struct Case
    {
        bool show, busy, readOnly, modified, dark;
        int image;
    } cases[] = {
        {true, false, false, false, false, -1}, {true, false, false, true, false, 2},
        {true, false, false, true, true, 2},    {true, false, true, true, false, 4},
        {true, false, true, false, true, 5},    {true, true, true, true, false, 8},
        {true, true, false, false, true, 9},    {false, true, true, true, true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TabIconIndex({c.show, c.busy, c.readOnly, c.modified, c.dark}), c.image)
            << c.show << c.busy << c.readOnly << c.modified << c.dark;
}

TEST(TabFormRules, ResultsPages)
{
    using namespace ResultsPageRule;
    // The log page stays in front unless force is set, and the text page stays when spool is set.
    // In the other rows the asked page is shown.
    struct Case
    {
        const char *active, *asked;
        bool force, spool;
        const char *shown;
    } cases[] = {
        {"LogPage", "ShowPage", false, false, "LogPage"},
        {"LogPage", "ShowPage", true, false, "ShowPage"},
        {"TextPage", "ShowPage", false, true, "TextPage"},
        {"TextPage", "ShowPage", false, false, "ShowPage"},
        {"ShowPage", "TextPage", false, true, "TextPage"},
        {"TextPage", "LogPage", true, true, "LogPage"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageToShow(c.active, c.asked, c.force, c.spool), c.shown)
            << c.active << " " << c.asked << " " << c.force << c.spool;
    EXPECT_EQ(NextPage("ShowPage"), "TextPage");
    EXPECT_EQ(NextPage("TextPage"), "LogPage");
    EXPECT_EQ(NextPage("LogPage"), "ShowPage");
    // A name outside the cycle of three pages gives an empty name and not a default page.
    EXPECT_EQ(NextPage("Other"), "");
}

TEST(TabFormRules, ReadOnlyFileHandling)
{
    // A read-only editor settles the matter at once, even with option "2". For a read-only file
    // "0" gives false, "1" makes the editor read-only, "2" asks for a message and gives false, and
    // an unknown or empty option gives true with no further action.
    struct Case
    {
        bool editorRO, fileRO;
        const char *option;
        bool result, makeRO, message;
    } cases[] = {
        {true, false, "0", true, false, false},  {false, false, "1", false, false, false},
        {false, true, "0", false, false, false}, {false, true, "1", true, true, false},
        {false, true, "2", false, false, true},  {false, true, "7", true, false, false},
        {false, true, "", true, false, false},   {true, true, "2", true, false, false},
    };
    for (const Case &c : cases) {
        const TReadOnlyCheck r = CheckReadOnlyFile(c.editorRO, c.fileRO, c.option);
        EXPECT_EQ(r.Result, c.result) << c.editorRO << c.fileRO << c.option;
        EXPECT_EQ(r.MakeEditorReadOnly, c.makeRO) << c.editorRO << c.fileRO << c.option;
        EXPECT_EQ(r.ShowMessage, c.message) << c.editorRO << c.fileRO << c.option;
    }
}

TEST(TabFormRules, AutoSizeOption)
{
    EXPECT_EQ(AutoSizeOptionValue("No Autosize"), 0);
    EXPECT_EQ(AutoSizeOptionValue("Autosize Data"), 1);
    EXPECT_EQ(AutoSizeOptionValue("Autosize Data and Titles"), 2);
    EXPECT_EQ(AutoSizeOptionValue("Autosize Titles Only"), 3);
    // A number given as text is accepted as well as the wording of the option.
    EXPECT_EQ(AutoSizeOptionValue("3"), 3);
    // An unknown or empty text falls back to 2, data and titles.
    EXPECT_EQ(AutoSizeOptionValue("whatever"), 2);
    EXPECT_EQ(AutoSizeOptionValue(""), 2);
    EXPECT_EQ(AutoSizeTypeFor(0), astRowbarOnly);
    EXPECT_EQ(AutoSizeTypeFor(1), astData);
    EXPECT_EQ(AutoSizeTypeFor(2), astBoth);
    EXPECT_EQ(AutoSizeTypeFor(3), astTitle);
    // Unlike the text lookup, a number outside 0 to 3 gets no fallback but an empty optional,
    // which the caller has to test.
    EXPECT_FALSE(AutoSizeTypeFor(4).has_value());
    EXPECT_FALSE(AutoSizeTypeFor(-1).has_value());
}

TEST(TabFormRules, Keys)
{
    using A = TTabKeyAction;
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // The first field is the busy flag, and the second turns off Shift+Enter. The fields left out
    // of the braces take their defaults.
    const TTabKeyState idle{}, busy{true}, noShiftEnter{false, true};
    TTabKeyState completion;
    completion.CompletionPopupVisible = true;
    // Drop swallows a key, while PassOn leaves it to others: a busy tab drops the run keys, so
    // they do not reach the editor as line breaks. The keypad modifier makes no difference, but an
    // added Alt turns a command back into PassOn. Shift can make the minus key arrive as an
    // underscore, so both codes are listed for uncommenting.
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        TTabKeyState state;
        A action;
    } cases[] = {
        {Qt::Key_Return, ctrl, idle, A::RunStatement},
        {Qt::Key_Enter, ctrl | Qt::KeypadModifier, idle, A::RunStatement},
        {Qt::Key_Return, ctrl | shift, idle, A::RunStatementNoCaretMove},
        {Qt::Key_Return, shift, idle, A::RunScript},
        {Qt::Key_Return, shift, noShiftEnter, A::Drop},
        {Qt::Key_Return, ctrl, busy, A::Drop},
        {Qt::Key_Return, shift, busy, A::Drop},
        {Qt::Key_Return, Qt::NoModifier, idle, A::PassOn},
        {Qt::Key_Return, ctrl | alt, idle, A::PassOn},
        {Qt::Key_Return, Qt::NoModifier, completion, A::Drop},
        {Qt::Key_Minus, ctrl, idle, A::BlockComment},
        {Qt::Key_Minus, ctrl | Qt::KeypadModifier, idle, A::BlockComment},
        {Qt::Key_Minus, ctrl | shift, idle, A::BlockUnComment},
        {Qt::Key_Underscore, ctrl | shift, idle, A::BlockUnComment},
        {Qt::Key_Minus, ctrl | alt, idle, A::PassOn},
        {Qt::Key_Minus, Qt::NoModifier, idle, A::PassOn},
        {Qt::Key_Space, ctrl, idle, A::TypingPopup},
        {Qt::Key_Space, ctrl | shift, idle, A::ArgPopup},
        {Qt::Key_Space, ctrl | shift, completion, A::ToPopup},
        {Qt::Key_Down, Qt::NoModifier, completion, A::ToPopup},
        {Qt::Key_A, Qt::NoModifier, idle, A::PassOn},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TabKeyAction(c.key, c.mods, c.state), c.action)
            << std::hex << c.key << " " << c.mods.toInt();
}

TEST(TabFormRules, SaveEncodings)
{
    using namespace ScriptFileEncoding;
    // The accented letter fits ANSI, whereas the Japanese characters in the next text do not.
    const QString ansiText = QStringLiteral("select 'café' from dual");
    const QString wideText = QStringLiteral("select 'łódź 日本' from dual");
    // An encoding that was never set is saved as UTF-8, while a chosen one is kept.
    EXPECT_EQ(EncodingForSave(TEncoding()), TEncoding::UTF8());
    EXPECT_EQ(EncodingForSave(TEncoding::ANSI()), TEncoding::ANSI());
    // Every character fits ANSI, but "Ã©" written so is the UTF-8 of "é".
    const QString readsAsUtf8 = QStringLiteral("select '5×² mÃ© café'");
    // Puts a low surrogate in the text with no high surrogate before it, which well-formed UTF-16
    // does not allow.
    const QString strayBytes = QStringLiteral("select 'a") + QChar(char16_t(0xDCE9)) + u'\'';
    // The risk depends on text and encoding together: the same stray character is a risk in both
    // UTF-16 forms but not in UTF-8 without a BOM.
    const struct
    {
        TEncoding Encoding;
        QString Text;
        TSaveRisk Risk;
    } risks[] = {
        {TEncoding::ANSI(), ansiText, TSaveRisk::None},
        {TEncoding::ANSI(), wideText, TSaveRisk::LosesCharacters},
        {TEncoding::ANSI(), readsAsUtf8, TSaveRisk::ReadsBackAsUtf8},
        {TEncoding::Unicode(), wideText, TSaveRisk::None},
        {TEncoding::Unicode(), strayBytes, TSaveRisk::StrayBytesInUtf16},
        {TEncoding::BigEndianUnicode(), strayBytes, TSaveRisk::StrayBytesInUtf16},
        {TEncoding::UTF8WithoutBOM(), strayBytes, TSaveRisk::None},
        {TEncoding::UTF8WithoutBOM(), wideText, TSaveRisk::None},
    };
    for (const auto &r : risks)
        EXPECT_EQ(SaveRisk(r.Encoding, r.Text), r.Risk) << r.Text.toStdString();
    // With no encoding set the name follows the text: ANSI when it can be written so without risk,
    // otherwise UTF-8. Here ANSI would read back as something else.
    EXPECT_EQ(SaveAsEncodingName(TEncoding(), readsAsUtf8), "UTF-8");
    EXPECT_EQ(SaveAsEncodingName(TEncoding(), ansiText), "ANSI");
    EXPECT_EQ(SaveAsEncodingName(TEncoding(), wideText), "UTF-8");
    // An encoding that is set decides the name by itself, even for a text that ANSI could hold.
    EXPECT_EQ(SaveAsEncodingName(TEncoding::BigEndianUnicode(), ansiText), "UTF-16BE");
    EXPECT_EQ(SaveAsEncodingName(TEncoding::UTF8(), ansiText), "UTF-8 with BOM");
}
