#pragma once

#include "editoraids/highlighter/SqlHighlighterTypes.h"

#include <Qsci/qscilexercustom.h>

#include <QList>
#include <QPointer>

#include <vector>

class TSynKvSQLSyn;
class QsciScintilla;
class SqlEditor;

// One editor's view of the shared SQL highlighter: styles the editor's text on demand and
// keeps each line's end range in Scintilla's line states. After an edit it restyles from the
// first changed line and stops once a line ends in the range it ended in before (the lines
// after it are still right), so a keystroke costs a few lines, not the rest of the script.
class TSqlEditorLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    TSqlEditorLexer(TSynKvSQLSyn *model, QObject *parent = nullptr);

    TSynKvSQLSyn *Model() const { return m_model; }

    const char *language() const override { return "KorvaneSQL"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void setEditor(QsciScintilla *editor) override;
    void styleText(int start, int end) override;

    // Colours and font of text without an attribute colour (the editor's own).
    void SetBaseColors(const QColor &text, const QColor &paper);
    void SetBaseFont(const QFont &font);

    // Range at the start of a line (from 1), styling the text up to it first.
    int RangeAtLineStart(int line);
    // Everything must be scanned again (dictionary or dialect changed).
    void InvalidateAll();

    // Number of lines scanned by the last styling pass (for measurements).
    int LastStyledLineCount() const { return m_lastStyled; }

    // The editor's text changed from a line (from 0) on, with lines added (negative when
    // removed): the lines from there on are scanned again when styled.
    void TextModified(int line, int linesAdded);

private slots:
    void modelAttributesChanged();

private:
    // Has the editor take up a change it has not reported yet.
    void takeChanges();
    void emitAllStyles();
    void decodeLine(const char *bytes, long length);
    long send(unsigned int msg, unsigned long w = 0, long l = 0) const;

    QPointer<TSynKvSQLSyn> m_model;
    QPointer<SqlEditor> m_sqlEditor;
    QColor m_textColor;
    QColor m_paperColor;
    QFont m_baseFont;
    // Lines [0, m_validLines) were scanned against the current text, except the changed
    // lines [m_dirtyFirst, m_dirtyLast] (none when first > last).
    int m_validLines = 0;
    int m_dirtyFirst = 1;
    int m_dirtyLast = 0;
    int m_lastStyled = 0;
    QString m_lineText;
    bool m_lineAscii = true; // m_lineText came from ASCII bytes only
    QList<TSqlToken> m_tokens;
    std::vector<int> m_offsets;
    QByteArray m_styles;
};
