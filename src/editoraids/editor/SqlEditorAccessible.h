#pragma once

#include <QAccessibleWidget>

class SqlEditor;

// What assistive tools see of the SQL editor: its text, caret and selection, with every
// offset converted through the editor's UTF-16 line index. It stands in for QScintilla's own
// accessible, which converts each offset by walking the text from its start and is told of
// every change and caret move, so that typing far down a large script grew slower with the
// position even with no assistive tool running.
class TSqlEditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TSqlEditorAccessible(SqlEditor *editor);

    // Makes assistive tools get this accessible for every SQL editor (once per process).
    static void Install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    SqlEditor *editor() const;
    // The piece of text of a boundary kind around an offset; false when there is none.
    bool boundaries(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const;
};
