// The find choices' text form and the two search engines, line by line, without an editor.
#include "editoraids/findreplace/EditorPlainSearch.h"
#include "editoraids/findreplace/EditorRegexSearch.h"
#include "editoraids/findreplace/FindChoiceRoutines.h"
#include "editoraids/findreplace/FindDialogLogic.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Matches as "start:length" joined by blanks.
QString hitsText(TEditorSearchEngine &engine, const QString &line)
{
    // Positions count from 0 in UTF-16 units. Searching "xABCabc" for "abc" without case gives
    // "1:3 4:3", and a line without matches gives an empty text.
    std::vector<TSearchHit> hits;
    engine.FindAll(line, hits);
    QStringList parts;
    for (const TSearchHit &h : hits)
        parts << QStringLiteral("%1:%2").arg(h.Start).arg(h.Length);
    return parts.join(u' ');
}

// Runs one pattern over one line with a fresh engine, so no case in a table can affect the next.
QString hitsOf(bool regex, const QString &pattern, bool matchCase, bool wholeWord,
               const QString &line)
{
    TEditorPlainSearch plain;
    TEditorRegexSearch re;
    // The cast gives both branches the common base type; the two engine classes are otherwise
    // unrelated to the conditional operator.
    TEditorSearchEngine &engine = regex ? static_cast<TEditorSearchEngine &>(re) : plain;
    // Pattern and options come first and Prepare turns them into a usable search, so it has to be
    // called after both and before FindAll.
    engine.SetPattern(pattern);
    engine.SetOptions(matchCase, wholeWord);
    engine.Prepare();
    return hitsText(engine, line);
}

// Takes two UTF-16 units in a QString, like the letter below, but is no word character. With a
// blank after it, an "x" stands at position 3.
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
// U+1D400, a letter outside the BMP.
const QString boldA = QString::fromUtf8("\xF0\x9D\x90\x80");

} // namespace

TEST(FindChoices, TextFormBothWays)
{
    struct Case
    {
        TFindUserChoices Choices;
        const char *Text;
    };
    const Case cases[] = {
        {{}, ""},
        {{frucDown, frucWrap, frucMatchCase, frucFindAction},
         "frucDown,frucWrap,frucMatchCase,frucFindAction"},
        // Written in ordinal order whatever order the set was built in.
        {{frucReplaceAllAction, frucRegEx, frucUp}, "frucUp,frucRegEx,frucReplaceAllAction"},
        {{frucDown, frucUp, frucWrap, frucMatchCase, frucWholeWordOnly, frucRegEx, frucAcrossTabs,
          frucFindAction, frucReplaceAction, frucReplaceAllAction},
         "frucDown,frucUp,frucWrap,frucMatchCase,frucWholeWordOnly,frucRegEx,frucAcrossTabs,"
         "frucFindAction,frucReplaceAction,frucReplaceAllAction"},
    };
    // Each pair is checked in both directions, so writing and reading cannot drift apart.
    for (const Case &c : cases) {
        EXPECT_EQ(FindUserChoicesToText(c.Choices), QLatin1String(c.Text)) << c.Text;
        EXPECT_EQ(TextToFindUserChoices(QLatin1String(c.Text)), c.Choices) << c.Text;
    }
    // Parts that name no member are passed over; names compare exactly.
    EXPECT_EQ(TextToFindUserChoices(QStringLiteral("frucRegEx,,bogus,frucdown, frucWrap,frucUp")),
              (TFindUserChoices{frucRegEx, frucUp}));
}

TEST(FindChoices, DirectionTestsAndTheDialogsLoadingRule)
{
    // Down is the default: only up without down searches upward. Neither, or both, counts as down.
    EXPECT_TRUE(IsSearchDownward({}));
    EXPECT_TRUE(IsSearchDownward({frucDown, frucUp}));
    EXPECT_FALSE(IsSearchDownward({frucUp}));
    // A stored upward search opens searching down, the rest kept.
    EXPECT_EQ(TFindDialogLogic::ChoicesFromStoredText(QStringLiteral("frucUp,frucWrap")),
              (TFindUserChoices{frucDown, frucWrap}));
    // The same stored text carried one step further, to the check boxes: the up button is off and
    // wrap is still on.
    const TFindCheckStates s = TFindDialogLogic::StatesFromChoices(
        TFindDialogLogic::ChoicesFromStoredText(QStringLiteral("frucUp,frucWrap")));
    EXPECT_FALSE(s.Up);
    EXPECT_TRUE(s.Wrap);
}

TEST(FindChoices, GatheringTakesTheButtonsActionOnly)
{
    TFindCheckStates s;
    s.RegEx = true;
    s.Up = true;
    // The direction is written as exactly one of up and down. With Up cleared below, frucDown
    // appears although no field names it.
    EXPECT_EQ(TFindDialogLogic::GatherChoices(s, frucReplaceAction),
              (TFindUserChoices{frucRegEx, frucUp, frucReplaceAction}));
    s.Up = false;
    s.Wrap = true;
    EXPECT_EQ(TFindDialogLogic::GatherChoices(s, frucFindAction),
              (TFindUserChoices{frucRegEx, frucDown, frucWrap, frucFindAction}));
    // A choice that is not an action must raise the error. Without the ADD_FAILURE line a call
    // that returned normally would pass unnoticed.
    try {
        TFindDialogLogic::GatherChoices(s, frucMatchCase);
        ADD_FAILURE() << "no error for an action that is not a button's";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Incorrect action in Find."));
    }
}

TEST(FindChoices, HistoryMovesTheTextToTheTop)
{
    QStringList history{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    // The text is taken out of the middle and put in front, and the others keep their order. A new
    // text is put in front as well, and an empty one changes nothing.
    TFindDialogLogic::MoveToHistoryTop(history, QStringLiteral("a"));
    EXPECT_EQ(history, (QStringList{"a", "b", "c"}));
    TFindDialogLogic::MoveToHistoryTop(history, QStringLiteral("d"));
    EXPECT_EQ(history, (QStringList{"d", "a", "b", "c"}));
    TFindDialogLogic::MoveToHistoryTop(history, QString());
    // Still four entries, so the empty text was not added.
    EXPECT_EQ(history.size(), 4);
    // The line break becomes a backslash and the letter n, two ordinary characters, so that a
    // selection over several lines fits into a one-line search box.
    EXPECT_EQ(TFindDialogLogic::SearchTextFromSelection(QStringLiteral("abc\r\ndef")),
              QStringLiteral("abc\\ndef"));
}

TEST(FindEngines, MatchesOfOneLine)
{
    // One row per rule: which engine, what to look for, the two options, the line, and the
    // expected matches in the form hitsText writes.
    struct Case
    {
        bool Regex;
        QString Pattern;
        bool MatchCase;
        bool WholeWord;
        QString Line;
        QString Hits;
    };
    // How the positions come about: in "äid id id2 (id)" the first "id" follows a letter and the
    // third is followed by a digit, so the ones at 4 and 12 remain. In "aaaaa" the search for "aa"
    // goes on behind each match, giving 0 and 2, and the last letter is left over.
    const Case cases[] = {
        // Case, compared character by character.
        {false, "abc", false, false, "xABCabc", "1:3 4:3"},
        {false, "abc", true, false, "xABCabc", "4:3"},
        {false, QString::fromUtf8("ärger"), false, false, QString::fromUtf8("ÄRGER"), "0:5"},
        // "ß" has no one-character upper case: it matches itself only, positions stay.
        {false, QString::fromUtf8("ß"), false, false, QString::fromUtf8("STRASSE straße"), "12:1"},
        // Whole word: letters, digits and "_" of any script are word characters.
        {false, QString::fromUtf8("über"), false, true, QString::fromUtf8("über_x über überall"),
         "7:4"},
        {false, "id", false, true, QString::fromUtf8("äid id id2 (id)"), "4:2 12:2"},
        {true, "id", false, true, QString::fromUtf8("äid id_x id"), "9:2"},
        {true, "\\w+", false, true, "ab cd", "0:2 3:2"},
        // Plain text against a pattern.
        {false, "a.c", false, false, "abc a.c", "4:3"},
        {true, "a.c", false, false, "abc a.c", "0:3 4:3"},
        {true, "ABC", false, false, "abc", "0:3"},
        {true, "ABC", true, false, "abc", ""},
        {true, QString::fromUtf8("Ärger"), false, false, QString::fromUtf8("ärger"), "0:5"},
        // Ascending, never overlapping.
        {true, "aa", false, false, "aaaaa", "0:2 2:2"},
        {false, "aa", false, false, "aaaaa", "0:2 2:2"},
        // Empty matches never count; a pattern that can match empty finds its non-empty ones.
        {true, "^", false, false, "abc", ""},
        {true, "\\b", false, false, "ab cd", ""},
        {true, "(?=a)", false, false, "bab", ""},
        {true, "a*", false, false, "baab", "1:2"},
        // UTF-16 positions: a character outside the BMP counts two.
        {false, "x", false, false, emoji + QStringLiteral(" x"), "3:1"},
        {false, "x", false, true, boldA + QStringLiteral("x x"), "4:1"},
        {true, "x", false, true, boldA + QStringLiteral("x x"), "4:1"},
        // A lone surrogate in the text (a stray byte) fails nothing and is one character.
        {true, "abc", false, false, QString(QChar(0xD800)) + QStringLiteral("abc"), "1:3"},
        {false, "abc", false, false, QString(QChar(0xDC00)) + QStringLiteral("abc"), "1:3"},
        {true, "b.", false, false, QStringLiteral("ab") + QChar(0xDC00) + QStringLiteral("b!"),
         "1:2 3:2"},
        {true, "a[^x]b", false, false, QStringLiteral("a") + QChar(0xDCFE) + QStringLiteral("b"),
         "0:3"},
    };
    // The message names engine, pattern and line, as the table has no row numbers to go by.
    for (const Case &c : cases)
        EXPECT_EQ(hitsOf(c.Regex, c.Pattern, c.MatchCase, c.WholeWord, c.Line), c.Hits)
            << (c.Regex ? "regex " : "plain ") << c.Pattern.toStdString() << " in "
            << c.Line.toStdString();
}

TEST(FindEngines, InvalidAndRunawayPatternsRaiseTheirMessages)
{
    TEditorRegexSearch re;
    // The pattern has four characters. The missing bracket is noticed at its end, and positions in
    // the message count from 1, hence position 5.
    re.SetPattern(QStringLiteral("ab(c"));
    try {
        re.Prepare();
        ADD_FAILURE() << "an unclosed group compiled";
    } catch (const ESearchError &e) {
        // Compares the fixed beginning and one phrase from the regex library; the rest of the
        // wording is left open.
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Invalid regular expression at position 5: ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing closing parenthesis")));
    }
    // The first 40 characters end exactly with the 5. The static check reports a bad pattern as
    // text instead of raising it, and an empty result means the pattern compiles.
    EXPECT_EQ(TEditorRegexSearch::CompileError(QStringLiteral("ab(c"), true).left(40),
              QStringLiteral("Invalid regular expression at position 5"));
    EXPECT_TRUE(TEditorRegexSearch::CompileError(QStringLiteral("ab(c)"), true).isEmpty());

    // Exponential backtracking ends at the match limit instead of hanging.
    re.SetPattern(QStringLiteral("(a|aa)+$"));
    re.SetOptions(true, false);
    re.Prepare();
    std::vector<TSearchHit> hits;
    try {
        re.FindAll(QString(60, u'a') + u'!', hits);
        ADD_FAILURE() << "the runaway pattern came back";
    } catch (const ESearchError &e) {
        // Reaching the limit is raised as an error and not returned as no match, so a user can
        // tell the two apart.
        EXPECT_EQ(e.Message(), TEditorRegexSearch::TooComplexMessage());
    }
    // The engine stays usable afterwards.
    re.SetPattern(QStringLiteral("a+!"));
    re.Prepare();
    re.FindAll(QStringLiteral("xaa!"), hits);
    ASSERT_EQ(hits.size(), 1u);
    // The match starts behind the "x" and takes in both letters and the "!".
    EXPECT_EQ(hits[0].Start, 1);
}

TEST(FindEngines, EscapedTextMatchesItself)
{
    // Contains the usual pattern characters, a tab, a letter outside ASCII and both kinds of
    // quotes. Unescaped, "(d)" would match a bare "d" and "[e]" a bare "e", so the text would not
    // match itself.
    const QString text = QString::fromUtf8("a.b*c+(d)[e]{f}^$|?\\ g\tö/#-'\"");
    TEditorRegexSearch re;
    re.SetPattern(TEditorRegexSearch::Escape(text));
    re.SetOptions(true, false);
    re.Prepare();
    EXPECT_TRUE(re.MatchesWhole(text));
    EXPECT_FALSE(re.MatchesWhole(QStringLiteral("aXb")));
}
