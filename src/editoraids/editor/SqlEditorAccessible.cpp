/*
 * Gives assistive tools access to the text, caret and selection of a SqlEditor. Once Install has
 * registered the factory, Qt calls it when a tool asks about a widget, and it answers only for
 * that class. Tools speak in character offsets and the editor in rows and columns, so the methods
 * convert on the way in and out and keep no copy of text or caret here. The three queries for text
 * before, at and after an offset share boundaries(), which finds the piece around one offset.
 */
#include "SqlEditorAccessible.h"

#include "SqlEditor.h"

#include <algorithm>

namespace {

QAccessibleInterface *sqlEditorFactory(const QString &className, QObject *object)
{
    // Asked for the most derived class first, so QScintilla's factory is never reached.
    if (className == QLatin1String("SqlEditor") && object && object->isWidgetType())
        return new TSqlEditorAccessible(static_cast<SqlEditor *>(object));
    // Null lets Qt go on to its other factories or to the base class's name.
    return nullptr;
}

} // namespace

TSqlEditorAccessible::TSqlEditorAccessible(SqlEditor *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{}

void TSqlEditorAccessible::Install()
{
    // The static's initialiser runs on the first call only, so Install may be called for each
    // editor created.
    static const bool installed = [] {
        QAccessible::installFactory(sqlEditorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

SqlEditor *TSqlEditorAccessible::editor() const
{
    return static_cast<SqlEditor *>(widget());
}

void *TSqlEditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the caller gets a void pointer and reads it as a QAccessibleTextInterface,
    // which is a second base and so not at the object's own address. Without this branch tools
    // would find no text interface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TSqlEditorAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.selectableText = true;
    st.multiLine = true;
    if (editor()->ReadOnly())
        st.readOnly = true;
    else
        st.editable = true;
    return st;
}

void TSqlEditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The editor has at most one selection, index 0. Any other index, or no selection, leaves both
    // offsets at 0.
    if (selectionIndex != 0 || !editor()->SelAvail())
        return;
    *startOffset = editor()->RowColToCharIndex(editor()->BlockBegin());
    *endOffset = editor()->RowColToCharIndex(editor()->BlockEnd());
}

int TSqlEditorAccessible::selectionCount() const
{
    return editor()->SelAvail() ? 1 : 0;
}

void TSqlEditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TSqlEditorAccessible::removeSelection(int selectionIndex)
{
    // Puts the caret where it already stands; dropping the selection is left to SetCaretXY.
    if (selectionIndex == 0)
        editor()->SetCaretXY(editor()->CaretXY());
}

void TSqlEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const TBufferCoord start = editor()->CharIndexToRowCol(startOffset);
    const TBufferCoord end = editor()->CharIndexToRowCol(endOffset);
    // The caret goes to endOffset, but the selection needs its bounds in text order. Offsets 10
    // and 4 select 4 to 10 with the caret at 4.
    editor()->SetCaretAndSelection(end, std::min(start, end), std::max(start, end));
}

int TSqlEditorAccessible::cursorPosition() const
{
    return editor()->RowColToCharIndex(editor()->CaretXY());
}

void TSqlEditorAccessible::setCursorPosition(int position)
{
    editor()->SetCaretXY(editor()->CharIndexToRowCol(position));
}

QString TSqlEditorAccessible::text(int startOffset, int endOffset) const
{
    return editor()->TextRange(editor()->CharIndexToRowCol(startOffset),
                               editor()->CharIndexToRowCol(endOffset));
}

// Finds the piece of the given kind that holds offset, as a range with an exclusive end. On false,
// start and end may not have been set, so callers must test the result first.
bool TSqlEditorAccessible::boundaries(int offset, QAccessible::TextBoundaryType type, int *start,
                                      int *end) const
{
    const SqlEditor *e = editor();
    const int length = e->TextLength();
    // An offset of -1 stands for the end of the text. The end itself is a valid offset, since the
    // caret can stand there, but an empty text has no pieces of any kind.
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length || length == 0)
        return false;
    const TBufferCoord pos = e->CharIndexToRowCol(offset);
    switch (type) {
    case QAccessible::CharBoundary:
        if (offset >= length)
            return false;
        *start = offset;
        *end = offset + (pos.Char > e->LineLength(pos.Line) ? 2 : 1); // a line break is two
        return true;
    case QAccessible::WordBoundary: {
        TBufferCoord from, to;
        if (!e->WordBoundsAt(pos, from, to))
            return false;
        *start = e->RowColToCharIndex(from);
        *end = e->RowColToCharIndex(to);
        return true;
    }
    // Sentences and paragraphs are treated as lines. A line runs to the start of the next one and
    // so includes its break: in "ab\r\ncd" offset 1 gives 0 to 4, and offset 5 gives 4 to 6, the
    // last line ending at the text's length.
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
        *start = e->RowColToCharIndex({1, pos.Line});
        *end = pos.Line < e->LineCount() ? e->RowColToCharIndex({1, pos.Line + 1}) : length;
        return true;
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return true;
    }
    return false;
}

QString TSqlEditorAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    // The first call finds the piece around offset, the second the one holding the character just
    // before it. A piece starting at 0 has nothing before it, and the test must come before the
    // second call, which would otherwise ask for offset -1, the end of the text.
    if (!boundaries(offset, boundaryType, &start, &end) || start == 0 ||
        !boundaries(start - 1, boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString TSqlEditorAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    // Steps forward by asking for the piece that starts where the current one ends. By lines, in
    // "ab\r\ncd" offset 1 first gives 0 to 4, then offset 4 gives 4 to 6. A piece that reaches the
    // end of the text has none after it.
    if (!boundaries(offset, boundaryType, &start, &end) || end >= characterCount() ||
        !boundaries(end, boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString TSqlEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!boundaries(offset, boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

int TSqlEditorAccessible::characterCount() const
{
    return editor()->TextLength();
}

QRect TSqlEditorAccessible::characterRect(int offset) const
{
    const SqlEditor *e = editor();
    const QPoint topLeft = e->RowColumnToPixels(e->CharIndexToRowCol(offset));
    // The width is the font's average, not that of the character at offset, so it is exact only in
    // a fixed-pitch font.
    const int width = e->fontMetrics().averageCharWidth();
    return QRect(e->viewport()->mapToGlobal(topLeft), QSize(width, e->LineHeight()));
}

int TSqlEditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const SqlEditor *e = editor();
    const QPoint p = e->viewport()->mapFromGlobal(point);
    // Scintilla answers with a byte position, or -1 when the point is not close to any text. The
    // position map turns bytes into a row and column before the offset is taken.
    const long pos =
        e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, p.x(), long(p.y()));
    return pos < 0 ? -1 : e->RowColToCharIndex(e->PositionMap().ToCoord(pos));
}

void TSqlEditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const TEditorPositionMap &map = editor()->PositionMap();
    const long start = map.ToPosition(editor()->CharIndexToRowCol(startIndex)).Pos;
    const long end = map.ToPosition(editor()->CharIndexToRowCol(endIndex)).Pos;
    // The second position has priority: when the range does not fit in the view, its start is what
    // stays visible.
    editor()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, (unsigned long)end, start);
}

QString TSqlEditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}
