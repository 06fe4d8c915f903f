/*
 * Checks the editor helper routines by driving real SqlEditor widgets and comparing text, caret
 * and selection afterwards. Coordinates are written {column, line}, both counted from 1, and a
 * selection's end lies one past its last character. Tests that need syntax colouring create the
 * shared highlighter objects first and attach the highlighter to the editor next. The bracket
 * searches read time through a replaceable global clock, so their time limit is tested by counting
 * reads instead of waiting. A slow, simple model of the bracket selection serves as the yardstick
 * for the real one on random texts.
 */
#include "QtPrinters.h"

#include "editoraids/editor/EditorSearchDeadline.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "editoraids/routines/EditorBracketRoutines.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "editoraids/routines/EditorLineRoutines.h"
#include "editoraids/routines/EditorLoading.h"
#include "editoraids/routines/EditorSetup.h"
#include "editoraids/routines/SharedEditorObjects.h"

#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

// GoogleTest looks for a PrintTo overload when a comparison fails; this one lets the coordinates
// in a failure message be read as such.
void PrintTo(const TBufferCoord &c, std::ostream *os);

namespace {

// A query editor as a tab sets it up, with the smart Home/End step hooked in.
struct QueryEditor
{
    // The key handler below captures this, so the struct must stay at the address where it was
    // built.
    SqlEditor e;
    explicit QueryEditor(const QString &text)
    {
        SetupEditorDefaults(e);
        // The key is passed by reference, so the step can change what the editor goes on to
        // handle. A key left unchanged gets the editor's own Home or End.
        e.OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
            HandleSmartHomeEndKey(e, key, shift);
        };
        e.SetText(text);
    }
};

// Ties the shared highlighter objects to a scope. Declare it before the editors in a test: locals
// are destroyed in reverse order, so the editors go first, while the highlighter they point to
// still exists.
struct SharedObjects
{
    SharedObjects() { CreateSharedEditorObjects(); }
    ~SharedObjects() { FreeSharedEditorObjects(); }
};

} // namespace

TEST(EditorRoutines, SmartHomeAndEnd)
{
    QueryEditor q(QStringLiteral("    select\nselect    \n   "));
    SqlEditor &e = q.e;
    e.SetCaretXY({1, 1});
    QTest::keyClick(&e, Qt::Key_Home);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 1}));
    QTest::keyClick(&e, Qt::Key_Home); // not at column 1: the editor's own line start
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{1, 1}));

    e.SetCaretXY({11, 2});
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{7, 2}));
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{11, 2}));

    e.SetCaretXY({4, 3}); // a blank line: End goes to column 1, Home past its end
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{1, 3}));
    QTest::keyClick(&e, Qt::Key_Home);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{4, 3}));

    // Shift extends from the other end of the selection.
    e.SetCaretXY({1, 1});
    QTest::keyClick(&e, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 1}));
    EXPECT_EQ(e.BlockBegin(), (TBufferCoord{1, 1}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{5, 1}));

    // With the editor's own enhanced Home the step stays out of the way.
    e.SetOptions(e.Options() | eoEnhanceHomeKey);
    e.SetCaretXY({1, 1});
    int key = Qt::Key_Home;
    // Called directly instead of through a key click, so that the reference parameter can be
    // looked at afterwards.
    HandleSmartHomeEndKey(e, key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_Home));
}

TEST(EditorRoutines, QueryEditorTypingKeys)
{
    QueryEditor q(QStringLiteral("  select"));
    SqlEditor &e = q.e;
    // Two blanks and six letters make eight characters, so column 9 is the line end and Return
    // splits nothing off.
    e.SetCaretXY({9, 1});
    QTest::keyClick(&e, Qt::Key_Return); // auto indent
    QTest::keyClicks(&e, QStringLiteral("x"));
    QTest::keyClick(&e, Qt::Key_Tab); // tabs become blanks
    // The indent and the x fill columns 1 to 3, leaving TabWidth - 3 blanks to the next tab stop;
    // a width of 8 would give 5. The typed line break is CRLF in a text that had no break of its
    // own.
    EXPECT_EQ(e.Text(), QStringLiteral("  select\r\n  x") + QString(e.TabWidth() - 3, u' '));
    QTest::keyClick(&e, Qt::Key_Backspace, Qt::ShiftModifier); // delete to line start
    EXPECT_EQ(e.LineText(2), QString());
    QTest::keyClick(&e, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier); // redo: nothing
    QTest::keyClick(&e, Qt::Key_Backspace, Qt::AltModifier);
    // Trimmed, because the point is that undo brings the x back, not how many blanks come with it.
    EXPECT_EQ(e.LineText(2).trimmed(), QStringLiteral("x"));
}

TEST(EditorRoutines, PrefixAndUnprefixSelectedLines)
{
    QueryEditor q(QStringLiteral("l1\nline2\nline3\nline4\nline5"));
    SqlEditor &e = q.e;
    e.SetCaretAndSelection({1, 4}, {3, 2}, {1, 4});
    PrefixSelectedLines(e, QStringLiteral("--"));
    EXPECT_EQ(e.Text(), QStringLiteral("l1\n--line2\n--line3\nline4\nline5"));
    // The selection has grown from column 3 to whole lines. The unprefix call below works on this
    // selection, so it must still cover the same two lines.
    EXPECT_EQ(e.BlockBegin(), (TBufferCoord{1, 2}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{1, 4}));
    UnprefixSelectedLines(e, QStringLiteral("--"));
    EXPECT_EQ(e.Text(), QStringLiteral("l1\nline2\nline3\nline4\nline5"));
    e.Undo();
    EXPECT_EQ(e.LineText(2), QStringLiteral("--line2"));

    // A selection ending inside a later line takes that line whole.
    e.SetText(QStringLiteral("-x\n--x\n---x"));
    e.SetCaretAndSelection({2, 3}, {2, 1}, {2, 3});
    UnprefixSelectedLines(e, QStringLiteral("--"));
    EXPECT_EQ(e.Text(), QStringLiteral("-x\nx\n-x"));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{3, 3}));

    // No selection: the caret line.
    e.SetCaretXY({2, 2});
    PrefixSelectedLines(e, QStringLiteral("--"));
    EXPECT_EQ(e.LineText(2), QStringLiteral("--x"));

    e.SetReadOnly(true);
    PrefixSelectedLines(e, QStringLiteral("--"));
    EXPECT_EQ(e.LineText(2), QStringLiteral("--x"));

    // An indented marker goes where it stands; one after text stays.
    e.SetReadOnly(false);
    e.SetText(QStringLiteral("  --a\n\t--b\n c--\n  ----d"));
    e.SelectAll();
    UnprefixSelectedLines(e, QStringLiteral("--"));
    // Blanks or a tab before the marker are kept, and one marker goes per call: four dashes become
    // two.
    EXPECT_EQ(e.Text(), QStringLiteral("  a\n\tb\n c--\n  --d"));

    // An editor without setup or text: there is no line to prefix, so no lone marker may appear.
    SqlEditor empty;
    PrefixSelectedLines(empty, QStringLiteral("--"));
    EXPECT_EQ(empty.Text(), QString());
}

TEST(EditorRoutines, CaseCycleAndBlockIndent)
{
    QueryEditor q(QStringLiteral("Select x"));
    SqlEditor &e = q.e;
    e.SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    // Mixed case goes to upper, then lower, then capitalised, then round to upper again. Each step
    // works on the selection the step before left, so the selection has to survive the
    // replacement.
    const QStringList expected = {"SELECT", "select", "Select", "SELECT"};
    for (const QString &word : expected) {
        CycleSelectionCase(e);
        EXPECT_EQ(e.SelText(), word);
    }
    e.SetCaretAndSelection({9, 1}, {8, 1}, {9, 1});
    e.SetSelText(QStringLiteral("1"));
    // The range is set again so that the digit is selected whatever SetSelText leaves behind.
    e.SetCaretAndSelection({9, 1}, {8, 1}, {9, 1});
    CycleSelectionCase(e); // no letters: nothing
    EXPECT_EQ(e.LineText(1), QStringLiteral("SELECT 1"));

    e.SetText(QStringLiteral("a\nb\nc"));
    e.SetCaretAndSelection({1, 3}, {1, 1}, {1, 3});
    IndentSelection(e);
    EXPECT_EQ(e.Text(), QStringLiteral("  a\n  b\nc"));
    UnindentSelection(e);
    EXPECT_EQ(e.Text(), QStringLiteral("a\nb\nc"));
}

TEST(EditorRoutines, CaretAndPositionHelpers)
{
    QueryEditor q(QStringLiteral("abc\n\nline three is long\nx"));
    SqlEditor &e = q.e;
    e.SetCaretXY({4, 1});
    // Column 4 is past the last character of "abc", so offset 0 falls back to the character before
    // the caret, the same one offset -1 names.
    EXPECT_EQ(GetCharNearCaret(e, 0), QChar(u'c'));
    EXPECT_EQ(GetCharNearCaret(e, -1), QChar(u'c'));
    EXPECT_EQ(GetCharNearCaret(e, -3), QChar(u'a'));
    e.SetCaretXY({1, 2});
    // An empty line has no character to fall back to, and the result is the null character.
    EXPECT_EQ(GetCharNearCaret(e, 0), QChar(0));
    EXPECT_EQ(GetCharAt(e, {2, 1}), QChar(u'b'));
    // Just past the line end, and below on a line that does not exist, the null character stands
    // for no character.
    EXPECT_EQ(GetCharAt(e, {4, 1}), QChar(0));
    EXPECT_EQ(GetCharAt(e, {1, 9}), QChar(0));
    EXPECT_EQ(GetTextEndCoord(e), (TBufferCoord{2, 4}));
    SqlEditor empty;
    EXPECT_EQ(GetTextEndCoord(empty), (TBufferCoord{1, 1}));
    EXPECT_EQ(GetEditorTextLength(empty), 0);
    // The four line lengths plus one for each of the three LF breaks, 25 in all.
    EXPECT_EQ(GetEditorTextLength(e), 3 + 1 + 0 + 1 + 18 + 1 + 1);
    // LF text reports 1; the CRLF text in the loading test reports 0.
    EXPECT_EQ(GetEditorLineBreakFormat(e), 1);

    e.SetCaretXY({6, 3});
    GotoLineFromText(e, QStringLiteral("4"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{6, 4}));
    // With a comma the column comes first and the line second.
    GotoLineFromText(e, QStringLiteral("5,3"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 3}));
    // A column that is not a number keeps the current one while the line is still followed. Three
    // parts, or a lone word, move nothing.
    GotoLineFromText(e, QStringLiteral("x,1"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 1}));
    GotoLineFromText(e, QStringLiteral("1,2,3"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 1}));
    GotoLineFromText(e, QStringLiteral("seven"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 1}));

    // Stepping counts a line break with its own length (LF here).
    TBufferCoord p{4, 1};
    // The step functions return the number of characters passed, so 0 means the text start or end
    // was reached and the coordinate could not move.
    EXPECT_EQ(MoveCoordForward(e, p), 1);
    EXPECT_EQ(p, (TBufferCoord{1, 2}));
    EXPECT_EQ(MoveCoordBack(e, p), 1);
    EXPECT_EQ(p, (TBufferCoord{4, 1}));
    p = {1, 1};
    EXPECT_EQ(MoveCoordBack(e, p), 0);
    p = {2, 4};
    EXPECT_EQ(MoveCoordForward(e, p), 0);
    p = {3, 1};
    // From {3,1} the five steps go to {4,1}, {1,2}, {1,3}, {2,3} and {3,3}; two of them are line
    // breaks.
    EXPECT_TRUE(MoveCoordForwardBy(e, p, 5));
    EXPECT_EQ(p, (TBufferCoord{3, 3}));
    EXPECT_TRUE(MoveCoordBackBy(e, p, 5));
    EXPECT_EQ(p, (TBufferCoord{3, 1}));
    // Two characters lie before {3,1}, so ten steps back run out of text and the call reports
    // failure.
    EXPECT_FALSE(MoveCoordBackBy(e, p, 10));
    // The two bounds are given last one first: their order does not matter.
    EXPECT_TRUE(IsCoordBetween({1, 2}, {3, 3}, {2, 1}));
    EXPECT_FALSE(IsCoordBetween({1, 4}, {3, 3}, {2, 1}));

    int line = 0, col = 0;
    CharIndexToLineCol(e, 5, line, col);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(col, 1);

    // Column 7 is inside "three", which runs from column 6 to 10. The caret ends up at the start
    // of the word.
    e.SetCaretXY({7, 3});
    SelectWordAtCaret(e);
    EXPECT_EQ(e.SelText(), QStringLiteral("three"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{6, 3}));
    const TCaretAndSelection saved = SaveCaretAndSelection(e);
    e.SetCaretXY({1, 1});
    RestoreCaretAndSelection(e, saved);
    EXPECT_EQ(e.SelText(), QStringLiteral("three"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{6, 3}));
}

TEST(EditorRoutines, BracketMatchingAndSelection)
{
    SharedObjects shared;
    QueryEditor q(QStringLiteral("f(a, (b))"));
    SqlEditor &e = q.e;
    AssignSQLHighlighter(e);
    e.SetCaretXY({7, 1});
    SelectEnclosingBrackets(e);
    EXPECT_EQ(e.SelText(), QStringLiteral("(b)"));
    // With a selection present the search starts before its beginning, so a second call widens to
    // the next pair out.
    SelectEnclosingBrackets(e);
    EXPECT_EQ(e.SelText(), QStringLiteral("(a, (b))"));

    // An opening bracket without a partner is passed over.
    e.SetText(QStringLiteral("g((x)"));
    e.SetCaretXY({5, 1});
    SelectEnclosingBrackets(e);
    EXPECT_EQ(e.SelText(), QStringLiteral("(x)"));

    e.SetText(QStringLiteral("select (a, ')', \"(\"\n  /* ( */ b) -- )"));
    // The partner is at {12,2}. The brackets between them stand in a string, a quoted name and a
    // comment, and the highlighter is what tells them apart from code.
    e.SetCaretXY({8, 1});
    GotoMatchingBracket(e);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{12, 2}));
    EXPECT_EQ(FindBracketPartner(e, {8, 1}), (TBufferCoord{12, 2}));
    EXPECT_EQ(FindBracketPartner(e, {12, 2}), (TBufferCoord{8, 1}));
    EXPECT_EQ(FindBracketPartner(e, {8, 1}, -1), (TBufferCoord{0, 0})); // out of time
    EXPECT_EQ(FindBracketPartner(e, {1, 1}), (TBufferCoord{0, 0}));
    EXPECT_EQ(FindBracketPartner(e, {5, 1}).Line, 0);

    auto highlighted = [&](TBufferCoord p) {
        // Scintilla counts in document positions, so the coordinate is translated before indicator
        // 8 is read there.
        const long pos = e.PositionMap().ToPosition(p).Pos;
        return e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8, pos) != 0;
    };
    e.SetCaretXY({9, 1}); // just after "("
    PaintMatchingBrackets(e, Qt::red);
    EXPECT_TRUE(highlighted({8, 1}));
    EXPECT_TRUE(highlighted({12, 2}));
    e.SetCaretXY({13, 1}); // ")" inside a string is not painted
    PaintMatchingBrackets(e, Qt::red);
    EXPECT_FALSE(highlighted({13, 1}));
    // The marks from the call before must be gone, so each call clears them even when it paints
    // nothing new.
    EXPECT_FALSE(highlighted({8, 1}));

    // The flag decides whether angle brackets count as brackets; without it "<" is an ordinary
    // character and ">" has no partner.
    EXPECT_TRUE(IsOpeningBracket(u'{', false));
    EXPECT_FALSE(IsOpeningBracket(u'<', false));
    EXPECT_TRUE(IsOpeningBracket(u'<', true));
    EXPECT_EQ(GetPartnerBracket(u']', false), QChar(u'['));
    EXPECT_EQ(GetPartnerBracket(u'>', false), QChar(0));
}

namespace {

// SelectEnclosingBrackets as the rule states it, one step and one partner search at a time:
// the model the line-by-line version must agree with.
void ReferenceSelectEnclosing(SqlEditor &e)
{
    const TBufferCoord caret = e.CaretXY();
    TBufferCoord pos = caret;
    if (e.SelAvail()) {
        // Starting one character before the selection keeps its own opening bracket from being
        // found again. At the text start there is nothing further out.
        pos = e.BlockBegin();
        if (MoveCoordBack(e, pos) == 0)
            return;
    }
    for (;;) {
        const QChar c = GetCharAt(e, pos);
        if (c == u'(' || c == u'[' || c == u'{') {
            TBufferCoord partner = e.GetMatchingBracketEx(pos, QStringLiteral("()[]{}<>"));
            // A pair that closes before the caret does not enclose it: in "(a) b" with the caret
            // on b, the partner at column 3 lies left of the caret, and the walk back goes on.
            if (partner.Line != 0 && IsCoordBetween(caret, pos, partner)) {
                TBufferCoord first = pos;
                OrderCoords(first, partner);
                // The selection end is exclusive, so it moves one past the closing bracket. The
                // caret goes to the opening one, where the next widening takes it up.
                MoveCoordForward(e, partner);
                e.SetCaretAndSelection(first, first, partner);
                return;
            }
        }
        if (MoveCoordBack(e, pos) == 0)
            return;
    }
}

// A clock for the bracket searches that moves by a step each time it is read.
struct SteppingClock
{
    qint64 now = 0;
    int reads = 0;
    explicit SteppingClock(qint64 step)
    {
        // The clock is global and the function holds this, so the destructor has to take it out
        // before the object goes. Two of these must not overlap.
        TEditorSearchDeadline::SetClock([this, step] {
            ++reads;
            // The step is added before the value is returned, so the first read already gives one
            // step.
            return now += step;
        });
    }
    ~SteppingClock() { TEditorSearchDeadline::SetClock({}); }
};

} // namespace

TEST(EditorRoutines, EnclosingBracketsAgreeWithTheStepByStepRule)
{
    // Random bracket texts with strings (whose brackets do not pair with the others), line
    // breaks, unmatched brackets and selections, selected once and then widened.
    SharedObjects shared;
    SqlEditor mine;
    SqlEditor model;
    AssignSQLHighlighter(mine);
    AssignSQLHighlighter(model);
    // A fixed seed gives the same texts in every run, so a failing round can be repeated.
    std::mt19937 rng(3);
    // Twelve of the seventeen characters are brackets, which makes nested, crossed and unmatched
    // pairs frequent even in texts of 5 to 44 characters.
    const QString alphabet = QStringLiteral("(([[{{))]]}} ab'\n");
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int n = 5 + int(rng() % 40); n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        mine.SetText(text);
        model.SetText(text);
        const int line = 1 + int(rng() % mine.LineCount());
        // The added 1 lets the caret stand just past the line end as well; an empty line gives
        // column 1.
        const TBufferCoord caret{1 + int(rng() % (mine.LineLength(line) + 1)), line};
        TBufferCoord anchor = caret;
        if (rng() % 3 == 0) {
            const int other = 1 + int(rng() % mine.LineCount());
            anchor = {1 + int(rng() % (mine.LineLength(other) + 1)), other};
        }
        // The caret may be at either end of the selection, but begin and end are passed in text
        // order.
        for (SqlEditor *e : {&mine, &model})
            e->SetCaretAndSelection(caret, std::min(caret, anchor), std::max(caret, anchor));
        // The second pass starts from the selection the first one made, which tests the widening.
        for (int widen = 0; widen < 2; ++widen) {
            SelectEnclosingBrackets(mine);
            ReferenceSelectEnclosing(model);
            ASSERT_EQ(mine.CaretXY(), model.CaretXY()) << round << ": " << text.toStdString();
            ASSERT_EQ(mine.BlockBegin(), model.BlockBegin()) << round;
            ASSERT_EQ(mine.BlockEnd(), model.BlockEnd()) << round;
        }
    }
}

TEST(EditorRoutines, BracketSearchesGiveUpAfterTheirTimeLimit)
{
    SharedObjects shared;
    QStringList lines{QStringLiteral("select count(")};
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("  a, b, c");
    QueryEditor q(lines.join(u'\n'));
    SqlEditor &e = q.e;
    AssignSQLHighlighter(e);
    {
        // A clock that moves 1 ms per read: the searches look at it once per line and stop
        // after 100 ms, so some hundred lines are read whatever the script's length.
        SteppingClock clock(1);
        e.SetCaretXY({13, 1}); // the unmatched "("
        GotoMatchingBracket(e);
        EXPECT_EQ(e.CaretXY(), (TBufferCoord{13, 1}));
        // One millisecond per read uses up the 100 ms in about a hundred reads; the few extra
        // leave room for the read that starts the limit.
        EXPECT_LE(clock.reads, 105);
        EXPECT_GE(clock.reads, 100);

        // Only the count starts again. The time runs on, since the limit is measured from the
        // start of each search.
        clock.reads = 0;
        e.SetCaretXY({3, 2001}); // nothing encloses it
        SelectEnclosingBrackets(e);
        EXPECT_FALSE(e.SelAvail());
        EXPECT_LE(clock.reads, 105);
    }
    {
        // A clock that stands still: stepping back from the last line reads each line once,
        // then the unmatched "(" searches forward to the end once.
        SteppingClock clock(0);
        e.SetCaretXY({3, 2001});
        SelectEnclosingBrackets(e);
        EXPECT_FALSE(e.SelAvail());
        // At most 2001 lines back and 2001 forward, with a few reads to spare. A new forward
        // search per line would go far beyond this.
        EXPECT_LE(clock.reads, 2 * 2001 + 4);
        // Enclosed after all: the bracket closed on the last line is found.
        e.ReplaceRange({10, 2001}, {10, 2001}, QStringLiteral(")"));
        clock.reads = 0;
        e.SetCaretXY({3, 1500});
        SelectEnclosingBrackets(e);
        EXPECT_EQ(e.BlockBegin(), (TBufferCoord{13, 1}));
        EXPECT_EQ(e.BlockEnd(), (TBufferCoord{11, 2001}));
        EXPECT_LE(clock.reads, 2 * 2001 + 4);
    }
    TEditorSearchDeadline::SetClock({});
}

TEST(EditorRoutines, CommentOrStringAndAddedKeywords)
{
    SharedObjects shared;
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlOracle);
    QueryEditor q(QStringLiteral("select 'a.b' from mytab /*x.*/ t -- y.\n/*!1 x.*/"));
    SqlEditor &e = q.e;
    AssignSQLHighlighter(e);
    // Columns 10, 28 and 38 are the dots in the string, the block comment and the line comment;
    // column 3 is inside the keyword.
    EXPECT_TRUE(IsCommentOrStringAt(e, {10, 1}));
    EXPECT_FALSE(IsCommentOrStringAt(e, {3, 1}));
    EXPECT_TRUE(IsCommentOrStringAt(e, {28, 1}));
    EXPECT_TRUE(IsCommentOrStringAt(e, {38, 1}));

    // A leading minus takes a built-in keyword out and a plain word adds one. The editor is not
    // told separately: the next query must already see the change.
    LoadAddedKeywords({QStringLiteral("-select"), QStringLiteral("mytab")});
    TtkTokenKind kind;
    THighlighterAttributes *attr = nullptr;
    ASSERT_TRUE(e.GetHighlighterAttriAt({1, 1}, kind, attr));
    EXPECT_EQ(kind, tkIdentifier);
    ASSERT_TRUE(e.GetHighlighterAttriAt({19, 1}, kind, attr));
    EXPECT_EQ(attr, SharedSQLHighlighter()->KeyAttri());
    // An empty list undoes both changes, so "select" is a keyword again.
    LoadAddedKeywords({});
    ASSERT_TRUE(e.GetHighlighterAttriAt({1, 1}, kind, attr));
    EXPECT_EQ(kind, tkKey);

    // The dialect follows the login; MySQL conditional comments are not comments here.
    SetSharedHighlighterProtocol(QStringLiteral("mysql"));
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlMySQL);
    EXPECT_FALSE(IsCommentOrStringAt(e, {6, 2}));
    SetSharedHighlighterProtocol(QStringLiteral("postgresql"));
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlPostgres);
    SetSharedHighlighterProtocol(QStringLiteral("firebird"));
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlInterbase6);
    SetSharedHighlighterProtocol(QStringLiteral("odbc_w"));
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlOracle);
    SetSharedHighlighterProtocol(QString());
    EXPECT_EQ(SharedSQLHighlighter()->SQLDialect(), sqlOracle);
    // Detaches the highlighter while the shared objects still exist.
    e.SetHighlighter(nullptr);
}

TEST(EditorRoutines, SetupGutterAndLoading)
{
    SqlEditor e;
    SetupEditorDefaults(e);
    // The smart Home step leaves the key alone when this option is on, so the defaults must have
    // it off.
    EXPECT_FALSE(e.Options() & eoEnhanceHomeKey);
    EXPECT_TRUE(e.Options() & eoScrollPastEol);
    EXPECT_DOUBLE_EQ(e.SelectionAlpha(), 0.4);
    SetSelectionAlphaForTheme(e, 2);
    EXPECT_DOUBLE_EQ(e.SelectionAlpha(), 1.0);
    SetSelectionAlphaForTheme(e, 7);
    EXPECT_DOUBLE_EQ(e.SelectionAlpha(), 1.0);

    // The first flag shows the marks together with the margin band, the third the change tracker.
    // Either one alone keeps the gutter visible; with all three off it disappears.
    ConfigureEditorGutter(e, false, false, true);
    EXPECT_TRUE(e.GutterVisible());
    EXPECT_FALSE(e.MarksVisible());
    EXPECT_EQ(e.ChangeTrackerBackground(), gbbEditor);
    EXPECT_FALSE(e.MarginBandVisible());
    ConfigureEditorGutter(e, true, false, false);
    EXPECT_TRUE(e.MarksVisible());
    EXPECT_FALSE(e.ChangeTrackerVisible());
    EXPECT_TRUE(e.MarginBandVisible());
    ConfigureEditorGutter(e, false, false, false);
    EXPECT_FALSE(e.GutterVisible());

    QByteArray bytes = QString::fromUtf8("select 'ü'\r\nfrom dual").toUtf8();
    // The buffer reads straight from the byte array, which must therefore outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Text from before the load makes the checks below mean something: loading must replace it and
    // leave neither a modified flag nor an undo step back to it.
    e.SetText(QStringLiteral("old"));
    LoadEditorFromStream(e, buffer, QStringConverter::Utf8);
    EXPECT_EQ(e.LineText(1), QString::fromUtf8("select 'ü'"));
    EXPECT_FALSE(e.Modified());
    EXPECT_FALSE(e.CanUndo());
    EXPECT_EQ(GetEditorLineBreakFormat(e), 0);
}
