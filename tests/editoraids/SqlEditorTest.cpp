#include "QtPrinters.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/editor/SqlEditorAccessible.h"
#include "editoraids/editor/SqlEditorLexer.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "foundation/strings/TextFiles.h"
#include "platform/KeptBytesUtf8.h"
#include "support/KeptByteBoundaries.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Line 2 holds "ç" and "é" (two UTF-8 bytes, one UTF-16 unit each) and U+1F600 (four bytes,
// a surrogate pair).
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString sample =
    QStringLiteral("ab\n") + QString::fromUtf8("çé") + emoji + QStringLiteral("x\r\nlast");

int styleAt(SqlEditor &e, TBufferCoord pos)
{
    // Styles whatever is not styled yet, as a paint of the whole text would.
    const long p = e.PositionMap().ToPosition(pos).Pos;
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE,
                    (unsigned long)e.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED),
                    e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    return int(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)p));
}

} // namespace

void PrintTo(const TBufferCoord &c, std::ostream *os)
{
    *os << '(' << c.Char << ", " << c.Line << ')';
}

TEST(SqlEditor, KeepsEachLineBreakAndCountsUtf16Units)
{
    SqlEditor e;
    e.SetText(sample);
    EXPECT_EQ(e.GetLineBreakFormat(), SqlEditor::lbfLF); // the first break decides
    EXPECT_EQ(e.Text(), sample);
    EXPECT_EQ(e.LineCount(), 3);
    EXPECT_EQ(e.LineLength(1), 2);
    EXPECT_EQ(e.LineLength(2), 5);
    EXPECT_EQ(e.LineLength(3), 4);
    EXPECT_EQ(e.LineLength(4), 0);
    EXPECT_EQ(e.TextLength(), 2 + 1 + 5 + 2 + 4);
    EXPECT_EQ(e.LineText(2), QString::fromUtf8("çé") + emoji + u'x');
    EXPECT_EQ(e.Lines().size(), 3);
    EXPECT_EQ(e.LineBreakAfter(1), QStringLiteral("\n"));
    EXPECT_EQ(e.LineBreakAfter(2), QStringLiteral("\r\n"));
    EXPECT_EQ(e.LineBreakAfter(3), QString());

    EXPECT_EQ(e.RowColToCharIndex({1, 3}), 10);
    EXPECT_EQ(e.CharIndexToRowCol(10), (TBufferCoord{1, 3}));
    EXPECT_EQ(e.CharIndexToRowCol(5), (TBufferCoord{3, 2}));
    // The column shown counts the astral character once.
    EXPECT_EQ(e.DisplayColumn({5, 2}), 4);
    EXPECT_EQ(e.DisplayColumn({7, 2}), 6); // past the line's end

    for (int i = 0; i <= e.TextLength(); ++i) {
        const TBufferCoord c = e.CharIndexToRowCol(i);
        if (c.Char <= e.LineLength(c.Line) + 1) {
            EXPECT_EQ(e.RowColToCharIndex(c), i) << i;
        }
    }

    // The last line has no break after it; its length still counts the pair as two.
    e.SetText(sample + emoji);
    EXPECT_EQ(e.LineLength(3), 6);
    EXPECT_EQ(e.TextLength(), 2 + 1 + 5 + 2 + 6);
    e.SetCaretXY({7, 3});
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{7, 3}));
    // Every span a script takes from the text, on lines of one-byte characters (counted, not
    // walked) and on lines of wider ones, the last line and stray bytes included.
    for (const QString &text : {sample + emoji, QStringLiteral("abc\r\n") + sample + u'a',
                                KeptBytesUtf8::Decode("x\xFF\n\xC3\xA9y\n\x80")}) {
        e.SetText(text);
        const auto insidePair = [&text](int i) {
            return i > 0 && i < text.size() && text[i].isLowSurrogate();
        };
        for (int i = 0; i <= text.size(); ++i)
            for (int j = i; j <= text.size(); ++j)
                if (!insidePair(i) && !insidePair(j))
                    ASSERT_EQ(e.TextBetween(i, j), text.mid(i, j - i)) << i << ' ' << j;
    }

    SqlEditor empty;
    EXPECT_EQ(empty.LineCount(), 0);
    EXPECT_EQ(empty.TextLength(), 0);
    empty.SetText(QStringLiteral("a\rb"));
    EXPECT_EQ(empty.GetLineBreakFormat(), SqlEditor::lbfCR);
    EXPECT_EQ(empty.Text(), QStringLiteral("a\rb"));
    // Bytes that are not UTF-8 stay in the document as they are.
    const QByteArray stray("a\xFF\x80\nb\r\n");
    empty.SetText(KeptBytesUtf8::Decode(stray));
    EXPECT_EQ(KeptBytesUtf8::Encode(empty.Text()), stray);
    EXPECT_EQ(empty.LineLength(1), 3);
}

TEST(SqlEditor, FirstLineBreakSetsTheFormat)
{
    // The text stays as it is; the first break found is the text's format, U+2028 LINE
    // SEPARATOR included (shown inside its line), and Enter types the main break.
    struct Case
    {
        QString text;
        int format;
        int lines;
        QString enter; // the break Enter types
    } cases[] = {
        {QStringLiteral("a\r\nb\nc"), SqlEditor::lbfCRLF, 3, QStringLiteral("\r\n")},
        {QStringLiteral("a\nb\r\nc"), SqlEditor::lbfLF, 3, QStringLiteral("\n")},
        {QStringLiteral("a\rb"), SqlEditor::lbfCR, 2, QStringLiteral("\r")},
        {QStringLiteral("a\u2028b\nc"), SqlEditor::lbfUnicodeLineSeparator, 2,
         QStringLiteral("\r\n")},
        {QStringLiteral("a\nb\u2028c\u2028"), SqlEditor::lbfLF, 2, QStringLiteral("\n")},
        {QStringLiteral("a\u2029b"), SqlEditor::lbfCRLF, 1, QStringLiteral("\r\n")},
        {QStringLiteral("abc"), SqlEditor::lbfCRLF, 1, QStringLiteral("\r\n")},
    };
    for (const Case &c : cases) {
        for (const bool load : {false, true}) {
            SqlEditor e;
            if (load)
                e.LoadText(c.text);
            else
                e.SetText(c.text);
            EXPECT_EQ(e.GetLineBreakFormat(), c.format) << c.text.toStdString();
            EXPECT_EQ(e.LineCount(), c.lines) << c.text.toStdString();
            EXPECT_EQ(e.Text(), c.text) << c.text.toStdString();
            e.SetCaretXY({1, 1});
            e.ExecuteCommand(ecLineBreak);
            EXPECT_EQ(e.Text(), c.enter + c.text) << c.text.toStdString();
        }
    }
    // Text put in later keeps its breaks too.
    SqlEditor e;
    e.SetText(QStringLiteral("ab"));
    e.ReplaceRange({2, 1}, {2, 1}, QStringLiteral("x\ry\u2028z"));
    EXPECT_EQ(e.Text(), QStringLiteral("ax\ry\u2028zb"));
}

TEST(SqlEditor, CaretPositionsInsideAndPastLines)
{
    SqlEditor e;
    e.SetText(sample);
    e.SetCaretXY({5, 2}); // after the pair
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 2}));
    e.SetCaretXY({4, 2}); // inside the pair: snaps to its start
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{3, 2}));
    e.SetCaretXY({6, 2});
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{6, 2}));

    // Past the end of a line only when the caret may go there.
    e.SetCaretXY({10, 1});
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{3, 1}));
    e.SetOptions(eoScrollPastEol);
    e.SetCaretXY({10, 1});
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{10, 1}));
    // Typing there fills the gap with blanks.
    e.SetSelText(QStringLiteral("z"));
    EXPECT_EQ(e.LineText(1), QStringLiteral("ab       z"));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{11, 1}));
}

TEST(SqlEditor, SelectionModesAndSelectedText)
{
    SqlEditor e;
    e.SetText(sample);
    e.SetCaretAndSelection({2, 3}, {2, 2}, {2, 3});
    EXPECT_TRUE(e.SelAvail());
    EXPECT_EQ(e.BlockBegin(), (TBufferCoord{2, 2}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{2, 3}));
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{2, 3}));
    EXPECT_EQ(e.SelText(), QString::fromUtf8("é") + emoji + QStringLiteral("x\r\nl"));
    EXPECT_EQ(e.SelLength(), 7);

    // Caret at the start: the anchor is the end.
    e.SetCaretAndSelection({2, 2}, {2, 2}, {2, 3});
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{2, 2}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{2, 3}));

    e.SetSelText(QStringLiteral("-"));
    EXPECT_EQ(e.LineText(2), QStringLiteral("ç-ast"));
    EXPECT_FALSE(e.SelAvail());

    e.SetText(QStringLiteral("abcd\r\nefgh\r\nijkl"));
    e.SetSelectionMode(smColumn);
    e.SetCaretAndSelection({3, 3}, {2, 1}, {3, 3});
    EXPECT_EQ(e.SelText(), QStringLiteral("b\r\nf\r\nj"));
    EXPECT_EQ(e.SelectionMode(), smColumn);

    QTest::keyClick(&e, Qt::Key_Up, Qt::ShiftModifier); // still a column
    EXPECT_EQ(e.SelText(), QStringLiteral("b\r\nf"));

    e.SetSelectionMode(smLine);
    e.SetCaretAndSelection({2, 2}, {2, 1}, {2, 2});
    EXPECT_EQ(e.SelText(), QStringLiteral("abcd\r\nefgh\r\n"));
    EXPECT_EQ(e.BlockBegin(), (TBufferCoord{1, 1}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{1, 3}));
    QTest::keyClick(&e, Qt::Key_Down, Qt::ShiftModifier); // still whole lines
    EXPECT_EQ(e.SelText(), QStringLiteral("abcd\r\nefgh\r\nijkl"));
}

// Keys over a column selection act on every line of it, typing as Delete does; a column of
// no width takes the typed text on every line.
TEST(SqlEditor, TypingOverAColumnGoesIntoEveryLine)
{
    struct Case
    {
        const char *name;
        TBufferCoord anchor, caret;
        QString keys; // \b: Backspace, \x7f: Delete
        QString after;
    } cases[] = {
        {"typed", {2, 1}, {4, 3}, "XY", "aXYd\r\neXYh\r\niXYl"},
        {"no width", {1, 1}, {1, 3}, "--", "--abcd\r\n--efgh\r\n--ijkl"},
        {"delete", {2, 1}, {4, 3}, "\x7f", "ad\r\neh\r\nil"},
        {"backspace after typing", {2, 1}, {3, 3}, "Z\b", "acd\r\negh\r\nikl"},
    };
    for (const Case &c : cases) {
        SqlEditor e;
        e.SetText(QStringLiteral("abcd\r\nefgh\r\nijkl"));
        e.SetSelectionMode(smColumn);
        e.SetCaretAndSelection(c.caret, c.anchor, c.caret);
        for (const QChar k : c.keys) {
            if (k == u'\b')
                QTest::keyClick(&e, Qt::Key_Backspace);
            else if (k == u'\x7f')
                QTest::keyClick(&e, Qt::Key_Delete);
            else
                QTest::keyClicks(&e, QString(k));
        }
        EXPECT_EQ(e.Text(), c.after) << c.name;
    }
}

TEST(SqlEditor, UndoBlocksReadOnlyAndModifiedFlag)
{
    SqlEditor e;
    e.LoadText(QStringLiteral("one\ntwo"));
    EXPECT_FALSE(e.Modified());
    EXPECT_FALSE(e.CanUndo());
    e.BeginUndoBlock();
    e.ReplaceRange({1, 1}, {4, 1}, QStringLiteral("1"));
    e.ReplaceRange({1, 2}, {4, 2}, QStringLiteral("2"));
    e.EndUndoBlock();
    EXPECT_EQ(e.Text(), QStringLiteral("1\n2"));
    EXPECT_TRUE(e.Modified());
    EXPECT_TRUE(e.IsLineChanged(1));
    EXPECT_TRUE(e.IsLineChanged(2));
    e.Undo();
    EXPECT_EQ(e.Text(), QStringLiteral("one\ntwo"));
    e.Redo();
    e.SetModified(false);
    EXPECT_FALSE(e.Modified());
    EXPECT_FALSE(e.IsLineChanged(1));
    EXPECT_TRUE(e.IsLineSavedChange(1));

    e.SetReadOnly(true);
    e.SetCaretXY({1, 1});
    QTest::keyClicks(&e, QStringLiteral("xy"));
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.Text(), QStringLiteral("1\n2"));
    EXPECT_FALSE(e.Modified());
}

TEST(SqlEditor, KeystrokeTableAndBookmarks)
{
    SqlEditor e;
    e.SetText(QStringLiteral("alpha beta\nsecond line\nthird"));
    e.SetCaretXY({1, 1});
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{11, 1}));
    QTest::keyClick(&e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{7, 1}));
    QTest::keyClick(&e, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.BlockBegin(), (TBufferCoord{7, 1}));
    EXPECT_EQ(e.BlockEnd(), (TBufferCoord{7, 2}));
    QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{6, 3}));
    QTest::keyClicks(&e, QStringLiteral("!"));
    QTest::keyClick(&e, Qt::Key_Backspace, Qt::AltModifier); // undo
    EXPECT_EQ(e.LineText(3), QStringLiteral("third"));

    // Keys that are not in the table are left alone (Ctrl+A is the window's).
    e.SetCaretXY({1, 2});
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(e.SelAvail());

    // Shift+Ctrl+3 sets bookmark 3 (arriving as "#"), Ctrl+3 goes there, the same again clears.
    e.SetCaretXY({4, 2});
    QTest::keyClick(&e, Qt::Key_NumberSign, Qt::ShiftModifier | Qt::ControlModifier);
    TBufferCoord mark;
    ASSERT_TRUE(e.GetBookMark(3, mark));
    EXPECT_EQ(mark, (TBufferCoord{4, 2}));
    e.SetCaretXY({1, 1});
    QTest::keyClick(&e, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{4, 2}));
    e.ExecuteCommand(ecSetMarker3);
    EXPECT_FALSE(e.GetBookMark(3, mark));
    e.SetBookMark(3, {1, 3});
    e.SetBookMark(3, {2, 1}); // one line per bookmark
    ASSERT_TRUE(e.GetBookMark(3, mark));
    EXPECT_EQ(mark.Line, 1);

    // The key-down hook runs first and may consume the key.
    int seen = 0;
    e.OnKeyDown = [&](int &key, Qt::KeyboardModifiers) {
        ++seen;
        if (key == Qt::Key_Home)
            key = 0;
    };
    e.SetCaretXY({5, 2});
    QTest::keyClick(&e, Qt::Key_Home);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(e.CaretXY(), (TBufferCoord{5, 2}));

    // Key hooks: the first before-hook that takes a key consumes it (OnKeyDown and the key
    // table never see it); after-hooks see the typed text already in place; removed hooks rest.
    e.OnKeyDown = nullptr;
    e.SetText(QString());
    QStringList order;
    // QTest presses the modifier keys on their own first: only the keys under test count.
    const auto counted = [](QKeyEvent *ev) { return ev->key() != Qt::Key_Control; };
    const int first = e.AddKeyPressHook([&](QKeyEvent *ev) {
        if (counted(ev))
            order << QStringLiteral("first");
        return ev->key() == Qt::Key_Space && (ev->modifiers() & Qt::ControlModifier);
    });
    const int second = e.AddKeyPressHook([&](QKeyEvent *ev) {
        if (counted(ev))
            order << QStringLiteral("second");
        return false;
    });
    QString textAfter;
    const int after = e.AddKeyPressedHook([&](QKeyEvent *) { textAfter = e.Text(); });
    QTest::keyClick(&e, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(order, QStringList{QStringLiteral("first")});
    EXPECT_EQ(e.Text(), QString());
    EXPECT_EQ(textAfter, QString());
    order.clear();
    QTest::keyClick(&e, Qt::Key_Period, Qt::NoModifier);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(textAfter, QStringLiteral("."));
    e.RemoveKeyHook(first);
    e.RemoveKeyHook(second);
    e.RemoveKeyHook(after);
    order.clear();
    QTest::keyClick(&e, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(textAfter, QStringLiteral("."));

    QPoint asked(0, 0);
    e.OnContextPopup = [&](QPoint pos, bool &handled) {
        asked = pos;
        handled = true;
    };
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(3, 4),
                                   e.mapToGlobal(QPoint(3, 4)));
    QApplication::sendEvent(&e, &fromKeyboard);
    EXPECT_EQ(asked, QPoint(-1, -1));
}

TEST(SqlEditor, CaseCommandsKeepPositions)
{
    SqlEditor e;
    e.SetText(QString::fromUtf8("straße Élan ") + emoji);
    e.SetCaretAndSelection({1, 1}, {1, 1}, {e.LineLength(1) + 1, 1});
    e.ExecuteCommand(ecUpperCase);
    // "ß" stays one character so that every position holds.
    EXPECT_EQ(e.LineText(1), QString::fromUtf8("STRAßE ÉLAN ") + emoji);
    EXPECT_TRUE(e.SelAvail());
    e.ExecuteCommand(ecTitleCase);
    EXPECT_EQ(e.LineText(1), QString::fromUtf8("Straße Élan ") + emoji);
    e.ExecuteCommand(ecToggleCase);
    EXPECT_EQ(e.LineText(1), QString::fromUtf8("sTRAßE éLAN ") + emoji);
}

TEST(SqlEditor, GutterBands)
{
    SqlEditor e;
    auto width = [&](int margin) {
        return e.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin);
    };
    EXPECT_GT(width(0), 0);
    EXPECT_GT(width(1), 0);
    e.SetLineNumbersVisible(false);
    e.SetChangeTrackerVisible(true);
    EXPECT_EQ(width(1), 0);
    EXPECT_GT(width(2), 0);
    e.SetGutterVisible(false);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(width(m), 0) << m;
}

TEST(SqlEditor, HighlightsAndRestylesOnlyUntilRangesAgree)
{
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    SqlEditor e;
    e.SetHighlighter(&syn);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("select 'x' from t /*c*/ -- ") + emoji;
    for (int i = 10; i < 14; ++i)
        lines[i] = QStringLiteral("select 'x' from t -- ") + emoji;
    lines[14] = QStringLiteral("end */ select");
    e.LoadText(lines.join(u'\n'));
    EXPECT_EQ(styleAt(e, {1, 1}), int(saKey));
    EXPECT_EQ(styleAt(e, {8, 1}), int(saString));
    EXPECT_EQ(styleAt(e, {29, 200}), int(saComment)); // inside the pair after "-- "
    EXPECT_EQ(styleAt(e, {20, 200}), int(saComment));
    EXPECT_EQ(styleAt(e, {26, 200}), int(saComment));
    TSqlEditorLexer *lexer = e.SqlLexer();

    // A change that leaves the line's end range alone restyles that line and one more.
    e.ReplaceRange({1, 10}, {1, 10}, QStringLiteral("x"));
    styleAt(e, {1, 200});
    EXPECT_LE(lexer->LastStyledLineCount(), 2);
    EXPECT_EQ(styleAt(e, {1, 11}), int(saKey));

    // Opening a comment changes the following lines until it closes again.
    e.ReplaceRange({1, 10}, {e.LineLength(10) + 1, 10}, QStringLiteral("/* open"));
    EXPECT_EQ(styleAt(e, {1, 11}), int(saComment));
    EXPECT_EQ(styleAt(e, {1, 15}), int(saComment)); // "*/" on line 15 closes it
    EXPECT_EQ(styleAt(e, {8, 15}), int(saKey));
    EXPECT_EQ(styleAt(e, {1, 16}), int(saKey));
    EXPECT_LE(lexer->LastStyledLineCount(), 8);
    e.Undo();
    EXPECT_EQ(styleAt(e, {1, 11}), int(saKey));
    EXPECT_EQ(styleAt(e, {1, 15}), int(saKey));

    TtkTokenKind kind;
    THighlighterAttributes *attr = nullptr;
    QString token;
    ASSERT_TRUE(e.GetHighlighterAttriAt({9, 5}, kind, attr, &token));
    EXPECT_EQ(kind, tkString);
    EXPECT_EQ(attr, syn.StringAttri());
    EXPECT_EQ(token, QStringLiteral("'x'"));
    EXPECT_FALSE(e.GetHighlighterAttriAt({200, 5}, kind, attr));
}

TEST(SqlEditor, EditsReachQScintillaOnlyBeforeTheyAreMade)
{
    // QScintilla hands every notice of a made insertion or deletion to its accessibility
    // support, which turns the position into a character offset counted from the start of
    // the text: typing far down a large script grew slower with the position. The editor asks
    // only for the notices sent before a change, and still keeps the change tracker, the
    // highlighter and QScintilla's own signals up to date after every change.
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    SqlEditor e;
    e.SetHighlighter(&syn);
    e.SetChangeTrackerVisible(true);
    e.LoadText(QStringLiteral("select 1\nfrom dual\nwhere 1 = 1"));
    std::vector<int> notices;
    QObject::connect(&e, &QsciScintillaBase::SCN_MODIFIED,
                     [&](int, int type, const char *, int, int, int, int, int, int, int) {
                         notices.push_back(type);
                     });
    QSignalSpy textChanged(&e, &QsciScintilla::textChanged);
    QSignalSpy linesChanged(&e, &QsciScintilla::linesChanged);

    e.SetCaretXY({9, 1});
    QTest::keyClick(&e, 'x');
    EXPECT_EQ(textChanged.count(), 1);
    EXPECT_EQ(linesChanged.count(), 0);
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(textChanged.count(), 2);
    EXPECT_EQ(linesChanged.count(), 1);
    QTest::keyClicks(&e, QStringLiteral("/* "));
    EXPECT_EQ(e.LineText(2), QStringLiteral("/* "));
    EXPECT_TRUE(e.IsLineChanged(1));
    EXPECT_TRUE(e.IsLineChanged(2));
    EXPECT_FALSE(e.IsLineChanged(3));
    EXPECT_EQ(styleAt(e, {1, 4}), int(saComment)); // the comment runs on to the end
    // Back over "/* " and the line break.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.LineText(1), QStringLiteral("select 1x"));
    EXPECT_EQ(e.LineCount(), 3);
    EXPECT_EQ(linesChanged.count(), 2);
    EXPECT_EQ(styleAt(e, {1, 3}), int(saKey)); // "where" is no comment again
    EXPECT_FALSE(e.IsLineChanged(2));
    e.Undo();
    EXPECT_EQ(e.LineCount(), 4);
    EXPECT_EQ(linesChanged.count(), 3);
    e.Redo();
    EXPECT_EQ(e.LineCount(), 3);
    EXPECT_EQ(linesChanged.count(), 4);
    EXPECT_EQ(styleAt(e, {1, 3}), int(saKey));

    ASSERT_FALSE(notices.empty());
    for (const int type : notices) {
        EXPECT_EQ(
            type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT), 0)
            << type;
    }
}

TEST(SqlEditor, AssistiveToolsReadTheTextThroughTheLineIndex)
{
    // The editor's accessible is our own (QScintilla's counts characters from the start of
    // the text at every caret move); offsets are UTF-16 units with a line break as two.
    SqlEditor e;
    e.SetText(sample);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&e);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(dynamic_cast<TSqlEditorAccessible *>(iface));
    QAccessibleTextInterface *text = iface->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->characterCount(), e.TextLength());
    EXPECT_EQ(text->text(0, e.TextLength()), e.Text());
    EXPECT_EQ(text->text(3, 8), QString::fromUtf8("çé") + emoji + u'x');
    e.SetCaretXY({5, 2}); // after the pair
    EXPECT_EQ(text->cursorPosition(), 7);
    text->setSelection(0, 10, 12);
    EXPECT_EQ(e.SelText(), QStringLiteral("la"));
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 12);
    EXPECT_EQ(text->textAtOffset(11, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("last"));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("ab"));
    EXPECT_EQ(text->textBeforeOffset(11, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("çé") + emoji + QStringLiteral("x\r\n"));
}

TEST(SqlEditor, NulInsideALineTakesNoStyleOfAnotherLine)
{
    // U+0000 is the scanner's end-of-line token, which token lists leave out: its place must
    // be styled as space, not keep what the reused style buffer held from an earlier line.
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    SqlEditor e;
    e.SetHighlighter(&syn);
    e.SetText(QStringLiteral("'a string long enough to fill the buffer'"));
    EXPECT_EQ(styleAt(e, {3, 1}), int(saString));
    e.SetText(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd ") + QChar(0));
    EXPECT_EQ(styleAt(e, {1, 1}), int(saIdentifier));
    EXPECT_EQ(styleAt(e, {3, 1}), int(saSpace));
    EXPECT_EQ(styleAt(e, {4, 1}), int(saIdentifier));
    EXPECT_EQ(styleAt(e, {7, 1}), int(saSpace));
}

TEST(SqlEditor, BookmarkDigitsShowWhole)
{
    // The marks band shows each bookmark's digit whole, not a slice of it.
    SqlEditor e;
    e.resize(400, 200);
    e.SetText(QStringLiteral("one\ntwo\nthree"));
    e.SetBookMark(8, {1, 2});
    e.show();
    QApplication::processEvents();
    const QImage shot = e.grab().toImage();
    if (const QString keep = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR"); !keep.isEmpty())
        shot.save(QDir(keep).filePath(QStringLiteral("editor-bookmark.png")));

    // Columns of the band, in the bookmark's line, holding dark ink.
    const QPoint origin = e.viewport()->mapTo(&e, QPoint(0, 0));
    const int band = int(e.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0));
    const long lineStart = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
    const int top = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, lineStart));
    auto inkColumns = [](const QImage &image, QRect area) {
        int columns = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            bool ink = false;
            for (int y = area.top(); y <= area.bottom() && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 96;
            columns += ink;
        }
        return columns;
    };
    const int shown = inkColumns(shot, QRect(origin.x(), origin.y() + top, band, e.LineHeight()));
    // The same digit drawn alone in the editor's font.
    QImage digit(64, 64, QImage::Format_RGB32);
    digit.fill(Qt::white);
    {
        QPainter p(&digit);
        p.setFont(e.font());
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("8"));
    }
    const int whole = inkColumns(digit, digit.rect());
    ASSERT_GT(whole, 2);
    EXPECT_GE(shown, whole);
    // No ink in the lines without a bookmark.
    EXPECT_EQ(inkColumns(
                  shot, QRect(origin.x(), origin.y() + top - e.LineHeight(), band, e.LineHeight())),
              0);
}

TEST(SqlEditor, TwoEditorsRecolourAfterAKeywordChange)
{
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    SqlEditor first;
    SqlEditor second;
    first.SetHighlighter(&syn);
    second.SetHighlighter(&syn);
    first.SetText(QStringLiteral("select mytab from dual"));
    second.SetText(QStringLiteral("-- note\nupdate mytab set select = 1"));
    EXPECT_EQ(styleAt(first, {8, 1}), int(saIdentifier));
    EXPECT_EQ(styleAt(second, {8, 2}), int(saIdentifier));
    EXPECT_EQ(styleAt(second, {19, 2}), int(saKey));

    syn.BeginUpdate();
    syn.AddFunctionName(QStringLiteral("MYTAB"));
    syn.AddWordToIgnore(QStringLiteral("select"));
    syn.EndUpdate();
    EXPECT_EQ(styleAt(first, {8, 1}), int(saKey));
    EXPECT_EQ(styleAt(first, {1, 1}), int(saIdentifier));
    EXPECT_EQ(styleAt(second, {8, 2}), int(saKey));
    EXPECT_EQ(styleAt(second, {19, 2}), int(saIdentifier));

    syn.KeyAttri()->SetForeground(QColor(0x12, 0x34, 0x56));
    const long expected = 0x563412; // Scintilla colours are BGR
    EXPECT_EQ(first.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, saKey), expected);
    EXPECT_EQ(second.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, saKey), expected);
}

TEST(SqlEditor, IncrementalStylingMatchesAFreshScan)
{
    // Random edits that open and close comments, strings and quoted names, add and remove
    // lines; after each, the styles (styled in parts, as paints do) must equal those of a
    // fresh editor holding the same text.
    TSynKvSQLSyn syn;
    syn.SetSQLDialect(sqlOracle);
    SqlEditor e;
    e.SetHighlighter(&syn);
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("select 'a' from t%1 /* x */ where \"q\" = q'[z]' -- r").arg(i);
    e.LoadText(lines.join(u'\n'));
    const QStringList pieces = {"'", "/*", "*/", "\"", "q'<", ">'", "\n", "x", "--", "\n/*\n"};
    quint32 seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    for (int round = 0; round < 150; ++round) {
        // One to three edits between two paints.
        for (int edits = 1 + next(3); edits > 0; --edits) {
            const int line = 1 + next(e.LineCount());
            const TBufferCoord at{1 + next(e.LineLength(line) + 1), line};
            if (next(3) == 0) {
                TBufferCoord to = at;
                to.Char = std::min(at.Char + 1 + next(4), e.LineLength(line) + 1);
                if (next(4) == 0 && line < e.LineCount())
                    to = {1, line + 1};
                e.ReplaceRange(at, to, QString());
            } else {
                e.ReplaceRange(at, at, pieces[next(pieces.size())]);
            }
        }
        // A paint of some lines, then of the rest.
        const long partEnd = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             (unsigned long)next(e.LineCount()));
        const long styled = e.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        if (partEnd > styled)
            e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, (unsigned long)styled, partEnd);
        styleAt(e, {1, 1});

        SqlEditor fresh;
        fresh.SetHighlighter(&syn);
        fresh.SetText(e.Text());
        styleAt(fresh, {1, 1});
        const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        ASSERT_EQ(length, fresh.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        for (long p = 0; p < length; ++p) {
            const long mine = e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)p);
            const long theirs =
                fresh.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)p);
            if (mine != theirs) {
                const long l =
                    e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)p);
                FAIL() << "round " << round << ", line " << l + 1 << ": "
                       << e.LineText(int(l) + 1).toStdString();
            }
        }
    }
}

// Scintilla takes U+FFFF and U+10FFFF (non-characters) for stray bytes: the caret's column
// still counts each character's units, the keys move over and delete every character whole,
// and the file saved holds each character's UTF-8 whole.
TEST(SqlEditor, KeysEditACharacterWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sql"));
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        SCOPED_TRACE(b.Name);
        const QString c = b.Text;
        {
            SqlEditor e;
            e.SetText(u'a' + c + u'b');
            QTest::keyClick(&e, Qt::Key_End);
            EXPECT_EQ(e.CaretXY(), (TBufferCoord{int(c.size()) + 3, 1}));
            e.SetCaretXY({int(c.size()) + 2, 1});
            QTest::keyClick(&e, Qt::Key_Backspace);
            EXPECT_EQ(e.Text(), QStringLiteral("ab"));
        }
        const struct
        {
            const char *Keys;
            std::vector<int> Typed;
            QString Result;
        } edits[] = {
            {"Backspace", {Qt::Key_End, Qt::Key_Left, Qt::Key_Backspace}, QStringLiteral("ab")},
            {"Delete", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Delete}, QStringLiteral("ab")},
            {"Left",
             {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_X},
             QStringLiteral("ax") + c + u'b'},
            {"Right",
             {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_X},
             u'a' + c + QStringLiteral("xb")},
            {"Backspace twice",
             {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace},
             QStringLiteral("a")},
        };
        for (const auto &edit : edits) {
            SCOPED_TRACE(edit.Keys);
            SqlEditor e;
            e.SetText(u'a' + c + u'b');
            for (const int key : edit.Typed)
                QTest::keyClick(&e, Qt::Key(key));
            EXPECT_EQ(e.Text(), edit.Result);
            SaveTextFile(e.Text(), path, TEncoding::UTF8WithoutBOM());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().toHex(' '), KeptBytesUtf8::Encode(edit.Result).toHex(' '));
        }
    }
}

// Scintilla takes the non-characters for stray bytes and puts a caret between their bytes
// wherever it places one itself: a click on a byte box, a drag, a double-click, Shift+arrows,
// a drop. Whatever placed it, the letter typed next goes in beside the character, never inside it.
TEST(SqlEditor, TheCaretNeverRestsInsideACharacter)
{
    for (const char32_t code : {0xFDD0u, 0xFFFFu, 0x1FFFEu, 0x10FFFFu}) {
        const QString c = QString::fromUcs4(&code, 1);
        const QString text = u'a' + c + c + u'b';
        const long bytes = long(c.toUtf8().size());
        SCOPED_TRACE(QString::number(uint(code), 16).toStdString());
        SqlEditor e;
        e.resize(800, 200);
        e.show();
        QApplication::processEvents();
        // The viewport point of a byte position (the edge between two byte boxes).
        const auto pointOf = [&](long pos) {
            return QPoint(
                int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
                int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) +
                    e.LineHeight() / 2);
        };
        const auto typeZ = [&](const QString &expected) {
            QTest::keyClick(&e, Qt::Key_Z);
            const QString typed = e.Text();
            EXPECT_FALSE(KeptBytesUtf8::HoldsKeptBytes(typed)) << typed.toUtf8().toHex(' ').data();
            if (!expected.isEmpty())
                EXPECT_EQ(typed, expected);
        };
        // A click on every edge inside the first character: the nearer edge.
        for (long k = 1; k < bytes; ++k) {
            SCOPED_TRACE(k);
            e.SetText(text);
            QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, pointOf(1 + k));
            typeZ(2 * k <= bytes ? u'a' + QStringLiteral("z") + c + c + u'b'
                                 : u'a' + c + u'z' + c + u'b');
        }
        // Shift+Right and Shift+Left take the character whole.
        e.SetText(text);
        e.SetCaretXY({2, 1});
        QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
        typeZ(u'a' + QStringLiteral("z") + c + u'b');
        e.SetText(text);
        e.SetCaretXY({2 + 2 * int(c.size()), 1});
        QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
        typeZ(u'a' + QStringLiteral("zb"));
        // A drag from inside the first character to inside the second, and a double-click.
        e.SetText(text);
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, pointOf(2));
        QMouseEvent move(QEvent::MouseMove, QPointF(pointOf(2 + bytes)),
                         e.viewport()->mapToGlobal(QPointF(pointOf(2 + bytes))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.viewport(), &move);
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, pointOf(2 + bytes));
        typeZ({});
        e.SetText(text);
        QTest::mouseDClick(e.viewport(), Qt::LeftButton, {}, pointOf(1 + bytes + 1));
        typeZ({});
        // Another program's text dropped between two byte boxes.
        e.SetText(text);
        QMimeData mime;
        mime.setText(QStringLiteral("z"));
        const QPointF at(pointOf(2));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(e.viewport(), &enter);
        QDragMoveEvent over(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(e.viewport(), &over);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(e.viewport(), &drop);
        EXPECT_EQ(e.Text(), u'a' + QStringLiteral("z") + c + c + u'b');
    }
}

// Scintilla draws each byte of a non-character as a stray byte's box: the boxes of one
// character on screen get one frame (one each for two side by side), a real stray byte and
// the characters Scintilla draws itself none.
TEST(SqlEditor, ACharacterDrawnAsBytesIsFramedWhole)
{
    const QByteArray bytes("'\xF0\x9F\x91\x8D \xEF\xBF\xBF\xEF\xBF\xBF \xF4\x8F\xBF\xBF \xFF "
                           "\xEF\xB7\x90 \xF0\x9F\xBF\xBE'");
    SqlEditor e;
    e.resize(1000, 200);
    e.SetText(KeptBytesUtf8::Decode(bytes));
    e.show();
    QApplication::processEvents();
    QApplication::processEvents();
    if (const QString keep = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR"); !keep.isEmpty())
        e.grab().save(QDir(keep).filePath(QStringLiteral("editor-characters.png")));
    // Each framed run of the editor's frame indicator (9) as start-end, in byte positions.
    QStringList runs;
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long pos = 0; pos < length;) {
        const long end = e.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, 9, pos);
        if (e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 9, pos))
            runs << QStringLiteral("%1-%2").arg(pos).arg(end);
        if (end <= pos)
            break;
        pos = end;
    }
    EXPECT_EQ(runs.join(u' '), QStringLiteral("6-9 9-12 13-17 20-23 24-28"));
}

// A script of tens of megabytes is loaded without colours (no style byte beside each of its
// bytes); its text, lines, settings and editing stay as they are, and a smaller file loaded
// into the same editor is coloured again.
TEST(SqlEditor, AVeryLargeFileIsLoadedWithoutColours)
{
    TSynKvSQLSyn syn;
    SqlEditor e;
    e.SetHighlighter(&syn);
    e.SetTabWidth(7);
    const auto options = [&e] {
        return e.SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
    };
    const QString big = QStringLiteral("select 'a") + emoji +
                        QString(int(SqlEditor::kPlainTextBytes), u'x') +
                        QStringLiteral("';\r\nselect 2;\r\n");
    e.LoadText(big);
    EXPECT_TRUE(e.PlainDocument());
    EXPECT_EQ(options(), long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    EXPECT_EQ(e.TextLength(), big.size());
    EXPECT_EQ(e.LineCount(), 3);
    EXPECT_EQ(e.LineText(2), QStringLiteral("select 2;"));
    EXPECT_EQ(e.TextBetween(int(big.size()) - 14, int(big.size()) - 3),
              QStringLiteral(";\r\nselect 2"));
    EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETTABWIDTH), 7);
    EXPECT_EQ(e.LineBreak(), QStringLiteral("\r\n"));
    EXPECT_FALSE(e.Modified());
    EXPECT_FALSE(e.SendScintilla(QsciScintillaBase::SCI_CANUNDO));
    e.ReplaceRange({1, 3}, {1, 3}, QStringLiteral("--"));
    EXPECT_EQ(e.LineText(3), QStringLiteral("--"));
    e.Undo();
    EXPECT_EQ(e.LineText(3), QString());

    e.LoadText(QStringLiteral("select 'x';\n"));
    EXPECT_FALSE(e.PlainDocument());
    EXPECT_EQ(options(), long(QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT));
    EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETTABWIDTH), 7);
    EXPECT_EQ(e.LineBreak(), QStringLiteral("\n"));
    EXPECT_EQ(styleAt(e, {1, 1}), int(saKey));
    EXPECT_EQ(styleAt(e, {8, 1}), int(saString));
    EXPECT_FALSE(e.SendScintilla(QsciScintillaBase::SCI_CANUNDO));
}
