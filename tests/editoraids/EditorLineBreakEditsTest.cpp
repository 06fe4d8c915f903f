// Edits through the editor's keys and commands on a text whose lines end in CR LF, LF and CR
// and which holds bytes that are not UTF-8: each edit changes only what it touches, and Undo
// and Redo give back the bytes before and after it exactly.
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/EditorFindRoutines.h"
#include "editoraids/findreplace/EditorReplaceAll.h"
#include "editoraids/findreplace/FindResultsLine.h"
#include "editoraids/routines/EditorLineRoutines.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "platform/KeptBytesUtf8.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

class TNoResults : public IFindResultsLine
{
public:
    bool ResultsLineUsable() const override { return true; }
    void SetResultsText(const QString &) override {}
};

// Lines "a<FF>" CR LF, "b" LF, "c<80>" CR, "d" CR LF.
const QByteArray kMixed("a\xFF\r\nb\nc\x80\rd\r\n");

QByteArray bytesOf(const SqlEditor &e)
{
    return KeptBytesUtf8::Encode(e.Text());
}

void select(SqlEditor &e, TBufferCoord from, TBufferCoord to)
{
    e.SetCaretAndSelection(to, from, to);
}

// Data dragged onto the editor and dropped below its last line: the drop lands at the end.
void dropBelowText(SqlEditor &e, const QMimeData &data)
{
    const QPoint at(200, 250);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &drop);
}

void replaceAll(SqlEditor &e, const char *find, const char *with, bool regex = false)
{
    TNoResults results;
    TFindUserChoices choices{frucDown, frucWrap};
    if (regex)
        choices.Include(frucRegEx);
    ReplaceAllInEditor(e, &results, QString::fromUtf8(find), QString::fromUtf8(with), choices);
}

struct EditCase
{
    const char *Name;
    QByteArray Before;
    std::function<void(SqlEditor &)> Edit;
    QByteArray After;
    int UndoSteps = 1;
};

} // namespace

TEST(EditorLineBreakEdits, EachEditKeepsTheOtherBreaksThroughUndoAndRedo)
{
    CreateSharedEditorObjects();
    const EditCase cases[] = {
        {"Delete joins at a line's end", kMixed,
         [](SqlEditor &e) {
             e.SetCaretXY({2, 2});
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         QByteArray("a\xFF\r\nbc\x80\rd\r\n")},
        {"Backspace joins at a line's start", kMixed,
         [](SqlEditor &e) {
             e.SetCaretXY({1, 3});
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         QByteArray("a\xFF\r\nbc\x80\rd\r\n")},
        {"Enter splits with the main break", kMixed,
         [](SqlEditor &e) {
             e.SetCaretXY({2, 3});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("a\xFF\r\nb\nc\r\n\x80\rd\r\n")},
        // The break Enter types never joins a lone CR before it or a lone LF after it.
        {"Enter after a lone CR in an LF file", QByteArray("x\na\rb\n"),
         [](SqlEditor &e) {
             e.SetCaretXY({1, 3});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("x\na\r\rb\n")},
        {"Enter before a lone LF in a CR file", QByteArray("x\ra\nb\r"),
         [](SqlEditor &e) {
             e.SetCaretXY({2, 2});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("x\ra\n\nb\r")},
        {"Enter over a selection between a lone CR and a lone LF", QByteArray("x\na\rX\nb\n"),
         [](SqlEditor &e) {
             select(e, {1, 3}, {2, 3});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("x\na\r\r\n\nb\n")},
        {"Enter after a lone CR in a CR LF file", QByteArray("x\r\na\rb\nc\r\n"),
         [](SqlEditor &e) {
             e.SetCaretXY({1, 3});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("x\r\na\r\r\nb\nc\r\n")},
        {"Enter with auto-indent is one step", QByteArray("  a\nb\n"),
         [](SqlEditor &e) {
             e.SetOptions(e.Options() | eoAutoIndent);
             e.SetCaretXY({4, 1});
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QByteArray("  a\n  \nb\n")},
        {"cut of a whole line, pasted above", kMixed,
         [](SqlEditor &e) {
             select(e, {1, 2}, {1, 3});
             QTest::keyClick(&e, Qt::Key_Delete, Qt::ShiftModifier);
             e.SetCaretXY({1, 1});
             QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
         },
         QByteArray("b\na\xFF\r\nc\x80\rd\r\n"), 2},
        {"copy and paste of stray bytes", kMixed,
         [](SqlEditor &e) {
             select(e, {1, 1}, {1, 2});
             QTest::keyClick(&e, Qt::Key_Insert, Qt::ControlModifier);
             e.SetCaretXY({1, 4});
             QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
         },
         QByteArray("a\xFF\r\nb\nc\x80\ra\xFF\r\nd\r\n")},
        {"comment out lines", kMixed,
         [](SqlEditor &e) {
             select(e, {1, 2}, {2, 3});
             PrefixSelectedLines(e, QStringLiteral("--"));
         },
         QByteArray("a\xFF\r\n--b\n--c\x80\rd\r\n")},
        {"upper case across breaks", kMixed,
         [](SqlEditor &e) {
             select(e, {1, 1}, {2, 3});
             e.ExecuteCommand(ecUpperCase);
         },
         QByteArray("A\xFF\r\nB\nC\x80\rd\r\n")},
        {"block indent", kMixed,
         [](SqlEditor &e) {
             select(e, {1, 2}, {2, 3});
             e.ExecuteCommand(ecBlockIndent);
         },
         QByteArray("a\xFF\r\n  b\n  c\x80\rd\r\n")},
        {"Replace All across breaks", QByteArray("x;\r\ny;\nz;\rw"),
         [](SqlEditor &e) { replaceAll(e, ";\\n", ","); }, QByteArray("x,y,z,w")},
        {"Replace All of a break by itself", QByteArray("x;\r\ny;\nz;\rw;\r\n"),
         [](SqlEditor &e) { replaceAll(e, ";\\n", ";\\n"); }, QByteArray("x;\r\ny;\nz;\rw;\r\n"),
         0},
        // Regular expressions see the breaks as the text holds them.
        {"regex ^ prefixes every line", QByteArray("a\r\nb\nc\rd"),
         [](SqlEditor &e) { replaceAll(e, "^", "-- ", true); },
         QByteArray("-- a\r\n-- b\n-- c\r-- d")},
        {"regex $ ends every line", QByteArray("a\r\nb\nc\rd"),
         [](SqlEditor &e) { replaceAll(e, "$", ";", true); }, QByteArray("a;\r\nb;\nc;\rd;")},
        {"regex \\r\\n joins CR LF lines only", QByteArray("a\r\nb\nc\rd"),
         [](SqlEditor &e) { replaceAll(e, "\\r\\n", " ", true); }, QByteArray("a b\nc\rd")},
        {"regex \\n matches each LF", QByteArray("a\r\nb\nc\rd"),
         [](SqlEditor &e) { replaceAll(e, "\\n", "|", true); }, QByteArray("a\r|b|c\rd")},
        {"regex \\R matches each break", QByteArray("a;\r\nb;\nc;\rd"),
         [](SqlEditor &e) { replaceAll(e, ";\\R", "|", true); }, QByteArray("a|b|c|d")},
        // A regular expression's replacement writes the breaks it names, and "." takes a
        // stray byte as one character.
        {"regex \\r\\n to \\n", QByteArray("a\r\nb\r\nc"),
         [](SqlEditor &e) { replaceAll(e, "\\r\\n", "\\n", true); }, QByteArray("a\nb\nc")},
        {"regex \\r to \\n", QByteArray("a\rb\rc\r"),
         [](SqlEditor &e) { replaceAll(e, "\\r", "\\n", true); }, QByteArray("a\nb\nc\n")},
        {"regex \\n to \\r\\n", QByteArray("a\nb\nc\n"),
         [](SqlEditor &e) { replaceAll(e, "\\n", "\\r\\n", true); },
         QByteArray("a\r\nb\r\nc\r\n")},
        {"regex within lines writes its own break", QByteArray("a;b;c\nd\n"),
         [](SqlEditor &e) { replaceAll(e, ";", ";\\r\\n", true); },
         QByteArray("a;\r\nb;\r\nc\nd\n")},
        {"regex . over a stray byte", QByteArray("x\xFEy x\x80\xFEy\n"),
         [](SqlEditor &e) { replaceAll(e, "x.y", "z", true); }, QByteArray("z x\x80\xFEy\n")},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SqlEditor e;
        e.LoadText(KeptBytesUtf8::Decode(c.Before));
        c.Edit(e);
        EXPECT_EQ(bytesOf(e).toHex(' '), c.After.toHex(' '));
        for (int i = 0; i < c.UndoSteps; ++i)
            e.Undo();
        EXPECT_EQ(bytesOf(e).toHex(' '), c.Before.toHex(' '));
        for (int i = 0; i < c.UndoSteps; ++i)
            e.Redo();
        EXPECT_EQ(bytesOf(e).toHex(' '), c.After.toHex(' '));
    }
}

// Other programs read the copy as UTF-8 (a stray byte as U+FFFD); the program's own paste
// takes the bytes and breaks as they were.
TEST(EditorLineBreakEdits, CopiesCarryUtf8ForOtherProgramsAndBytesForOurs)
{
    SqlEditor e;
    e.LoadText(KeptBytesUtf8::Decode(kMixed));
    select(e, {1, 1}, {3, 3});
    QTest::keyClick(&e, Qt::Key_Insert, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text().toUtf8().toHex(' '),
              QByteArray("a\xEF\xBF\xBD\r\nb\nc\xEF\xBF\xBD").toHex(' '));
}

// Our own copy dropped on the editor goes in as it was copied, line breaks and all, as Ctrl+V
// puts it; one undo step takes it out again.
TEST(EditorLineBreakEdits, DropsOfOurCopyKeepTheirBytes)
{
    const QByteArray before("s \xC3\xA9;\r\nb\nc\rd\r\n");
    SqlEditor e;
    e.resize(400, 300);
    e.show();
    e.LoadText(KeptBytesUtf8::Decode(before));
    select(e, {1, 2}, {1, 4});
    QTest::keyClick(&e, Qt::Key_Insert, Qt::ControlModifier);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    QMimeData dragged;
    for (const QString &format : copied->formats())
        dragged.setData(format, copied->data(format));
    dropBelowText(e, dragged);
    EXPECT_EQ(bytesOf(e).toHex(' '), (before + QByteArray("b\nc\r")).toHex(' '));
    e.Undo();
    EXPECT_EQ(bytesOf(e).toHex(' '), before.toHex(' '));
}

// Another program's text takes the text's main break, except where that break would make one
// CR LF of a lone CR before it or a lone LF after it: pasted or dropped, the lines stay apart.
TEST(EditorLineBreakEdits, OtherProgramsTextKeepsTheLoneBreaksBesideIt)
{
    struct Case
    {
        const char *Name;
        QByteArray Before;
        TBufferCoord At;
        const char *Text;
        bool Drop;
        QByteArray After;
    };
    const Case cases[] = {
        {"paste after a lone CR, LF file", "x\na\rb\n", {1, 3}, "\nfoo", false,
         "x\na\r\rfoob\n"},
        {"paste before a lone LF, CR file", "x\ra\nb\r", {2, 2}, "foo\r\n", false,
         "x\rafoo\n\nb\r"},
        {"drop after a lone CR, LF file", "x\na\r", {1, 3}, "\nfoo", true, "x\na\r\rfoo"},
        {"paste elsewhere takes the main break", "x\na\rb\n", {2, 1}, "\r\nfoo", false,
         "x\nfoo\na\rb\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SqlEditor e;
        e.resize(400, 300);
        e.show();
        e.LoadText(KeptBytesUtf8::Decode(c.Before));
        QMimeData foreign;
        foreign.setText(QString::fromUtf8(c.Text));
        if (c.Drop) {
            dropBelowText(e, foreign);
        } else {
            auto *data = new QMimeData;
            data->setText(foreign.text());
            QApplication::clipboard()->setMimeData(data);
            e.SetCaretXY(c.At);
            QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
        }
        EXPECT_EQ(bytesOf(e).toHex(' '), c.After.toHex(' '));
        e.Undo();
        EXPECT_EQ(bytesOf(e).toHex(' '), c.Before.toHex(' '));
    }
}

namespace {

// A regular expression naming the CR or the LF of a CR LF: Find Next selects that whole break
// (the editor has no place between its two characters) and goes on past it, and Replace
// changes in it what Replace All changes; Undo gives the bytes back.
TEST(EditorLineBreakEdits, FindAndReplaceOfHalfACrLfMatchReplaceAll)
{
    CreateSharedEditorObjects();
    const QByteArray text("a\r\nb\r\n\r\nc\nd\re\r\n");
    for (const char *pattern : {"\\r", "\\n", "\\R", "b\\r", "\\nc"}) {
        SCOPED_TRACE(pattern);
        TNoResults results;
        TFindUserChoices down{frucDown};
        down.Include(frucRegEx);
        SqlEditor all;
        all.LoadText(KeptBytesUtf8::Decode(text));
        TFindUserChoices wrap{frucDown, frucWrap};
        wrap.Include(frucRegEx);
        const int count =
            ReplaceAllInEditor(all, &results, QString::fromUtf8(pattern), "|", wrap);

        SqlEditor e;
        e.LoadText(KeptBytesUtf8::Decode(text));
        int finds = 0;
        while (finds <= count && FindInEditor(e, &results, QString::fromUtf8(pattern), down)) {
            ++finds;
            EXPECT_TRUE(e.SelAvail()) << "find " << finds;
        }
        EXPECT_EQ(finds, count);

        e.SetCaretXY({1, 1});
        FindInEditor(e, &results, QString::fromUtf8(pattern), down);
        for (int i = 0; i < count && e.SelAvail(); ++i)
            ReplaceAndFindNext(e, &results, QString::fromUtf8(pattern), "|", down);
        EXPECT_EQ(bytesOf(e).toHex(' ').toStdString(), bytesOf(all).toHex(' ').toStdString());
        while (e.CanUndo())
            e.Undo();
        EXPECT_EQ(bytesOf(e).toHex(' ').toStdString(), text.toHex(' ').toStdString());
    }
}

} // namespace
