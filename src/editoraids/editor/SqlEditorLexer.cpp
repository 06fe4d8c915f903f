/*
 * Colours SQL text in a Scintilla editor by scanning it line by line and writing one style byte
 * per text byte. QScintilla calls styleText for a stretch that needs styles; each line is scanned
 * from the range the line above ended in, which is kept as that line's state. TextModified keeps
 * the record of scanned and changed lines in step with edits, and styleText uses it to stop early,
 * so edits must be reported before styling. Colours and fonts come from the shared model, with the
 * editor's own as fallback.
 */
#include "SqlEditorLexer.h"
#include "platform/KeptBytesUtf8.h"

#include "EditorPositionMap.h"
#include "SqlEditor.h"
#include "editoraids/highlighter/SqlScanner.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

using Sci = QsciScintillaBase;

TSqlEditorLexer::TSqlEditorLexer(TSynKvSQLSyn *model, QObject *parent)
    : QsciLexerCustom(parent), m_model(model), m_textColor(Qt::black), m_paperColor(Qt::white),
      m_baseFont(QsciLexer::defaultFont())
{
    if (m_model) {
        // An attribute change alters only how styles look, so the scanned lines stay valid. A
        // highlight change can alter the tokens themselves and needs a new scan.
        connect(m_model, &TSynKvSQLSyn::attributesChanged, this,
                &TSqlEditorLexer::modelAttributesChanged);
        connect(m_model, &TSynKvSQLSyn::highlightChanged, this, &TSqlEditorLexer::InvalidateAll);
    }
}

long TSqlEditorLexer::send(unsigned int msg, unsigned long w, long l) const
{
    // There is no null test here; callers check editor() first.
    return editor()->SendScintilla(msg, w, l);
}

QString TSqlEditorLexer::description(int style) const
{
    // Style numbers are the model's attribute indexes. An empty description tells QScintilla that
    // a style number is not in use.
    if (style < 0 || style >= SqlAttributeCount || !m_model)
        return QString();
    return m_model->Attribute(style)->FriendlyName();
}

QColor TSqlEditorLexer::defaultColor(int style) const
{
    if (m_model && style >= 0 && style < SqlAttributeCount) {
        const QColor c = m_model->Attribute(style)->Foreground();
        // An invalid colour means the attribute sets none, so the editor's own text colour
        // applies.
        if (c.isValid())
            return c;
    }
    return m_textColor;
}

QColor TSqlEditorLexer::defaultPaper(int style) const
{
    if (m_model && style >= 0 && style < SqlAttributeCount) {
        const QColor c = m_model->Attribute(style)->Background();
        if (c.isValid())
            return c;
    }
    return m_paperColor;
}

QFont TSqlEditorLexer::defaultFont(int style) const
{
    // Family and size come from the base font; the attribute decides only the four style flags.
    QFont f = m_baseFont;
    if (m_model && style >= 0 && style < SqlAttributeCount) {
        const int s = m_model->Attribute(style)->Style();
        f.setBold(s & THighlighterAttributes::fsBold);
        f.setItalic(s & THighlighterAttributes::fsItalic);
        f.setUnderline(s & THighlighterAttributes::fsUnderline);
        f.setStrikeOut(s & THighlighterAttributes::fsStrikeOut);
    }
    return f;
}

void TSqlEditorLexer::setEditor(QsciScintilla *sci)
{
    QsciLexerCustom::setEditor(sci);
    // Null when the editor is not a SqlEditor, in which case takeChanges does nothing. The record
    // of scanned lines belongs to the previous editor and is emptied below.
    m_sqlEditor = qobject_cast<SqlEditor *>(sci);
    m_validLines = 0;
    m_dirtyFirst = 1;
    m_dirtyLast = 0;
}

void TSqlEditorLexer::takeChanges()
{
    if (m_sqlEditor)
        m_sqlEditor->FlushTextChange();
}

void TSqlEditorLexer::SetBaseColors(const QColor &text, const QColor &paper)
{
    // Both fields must be set before emitAllStyles, because defaultColor and defaultPaper fall
    // back on them.
    m_textColor = text;
    m_paperColor = paper;
    setDefaultColor(text);
    setDefaultPaper(paper);
    emitAllStyles();
}

void TSqlEditorLexer::SetBaseFont(const QFont &font)
{
    m_baseFont = font;
    setDefaultFont(font);
    emitAllStyles();
}

void TSqlEditorLexer::modelAttributesChanged()
{
    emitAllStyles();
}

void TSqlEditorLexer::emitAllStyles()
{
    // Setting each style, rather than just its default, makes the lexer signal the change so that
    // an attached editor takes it up.
    for (int s = 0; s < SqlAttributeCount; ++s) {
        setColor(defaultColor(s), s);
        setPaper(defaultPaper(s), s);
        setFont(defaultFont(s), s);
    }
}

void TSqlEditorLexer::InvalidateAll()
{
    m_validLines = 0;
    m_dirtyFirst = 1;
    m_dirtyLast = 0;
    if (!editor())
        return;
    // Everything counts as unstyled; the visible part is styled again at the next paint.
    send(Sci::SCI_STARTSTYLING, 0, 0);
    editor()->viewport()->update();
}

void TSqlEditorLexer::TextModified(int line, int linesAdded)
{
    auto shift = [&](int &l) {
        if (l > line)
            l = std::max(line, l + linesAdded);
    };
    if (m_dirtyFirst <= m_dirtyLast) {
        shift(m_dirtyFirst);
        shift(m_dirtyLast);
        m_dirtyFirst = std::min(m_dirtyFirst, line);
        m_dirtyLast = std::max(m_dirtyLast, line + std::max(linesAdded, 0));
    } else {
        m_dirtyFirst = line;
        m_dirtyLast = line + std::max(linesAdded, 0);
    }
    if (m_validLines > line)
        m_validLines = std::max(line + 1, m_validLines + linesAdded);
}

void TSqlEditorLexer::decodeLine(const char *bytes, long length)
{
    // Most lines are ASCII: widen them into the reused buffer without an allocation.
    m_lineText.resize(length);
    QChar *out = m_lineText.data();
    m_lineAscii = true;
    for (long i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // One such byte makes the whole line be decoded again, and the flag tells styleText that
        // character and byte offsets may differ.
        if (b >= 0x80) {
            m_lineAscii = false;
            m_lineText = KeptBytesUtf8::Decode(QByteArrayView(bytes, length));
            return;
        }
        out[i] = QChar(b);
    }
}

int TSqlEditorLexer::RangeAtLineStart(int line)
{
    if (!editor() || line <= 1)
        return 0;
    takeChanges();
    const long end = send(Sci::SCI_POSITIONFROMLINE, (unsigned long)(line - 1));
    const long styled = send(Sci::SCI_GETENDSTYLED);
    if (styled < end)
        send(Sci::SCI_COLOURISE, (unsigned long)styled, end);
    return int(send(Sci::SCI_GETLINESTATE, (unsigned long)(line - 2)));
}

void TSqlEditorLexer::styleText(int start, int end)
{
    m_lastStyled = 0;
    if (!editor() || !m_model)
        return;
    // Must come before the line record is read, so that it matches the text now in Scintilla.
    takeChanges();
    const int lineCount = int(send(Sci::SCI_GETLINECOUNT));
    int line = int(send(Sci::SCI_LINEFROMPOSITION, (unsigned long)start));
    const int endLine = int(send(Sci::SCI_LINEFROMPOSITION, (unsigned long)end));
    int range = line > 0 ? int(send(Sci::SCI_GETLINESTATE, (unsigned long)(line - 1))) : 0;
    TSqlScanner scanner(*m_model);

    // The scanner needs whole lines, so styling begins at the line's start even if start lies
    // within it.
    long runStart = send(Sci::SCI_POSITIONFROMLINE, (unsigned long)line);
    m_styles.resize(0);
    // Writes the collected styles in one call. The buffer always holds the styles of the unbroken
    // stretch of bytes beginning at runStart.
    auto flush = [&] {
        if (m_styles.isEmpty())
            return;
        send(Sci::SCI_STARTSTYLING, (unsigned long)runStart, 0);
        send(Sci::SCI_SETSTYLINGEX, (unsigned long)m_styles.size(),
             reinterpret_cast<long>(m_styles.constData()));
        runStart += m_styles.size();
        m_styles.resize(0);
    };

    while (line < lineCount) {
        // Past the requested end the scan goes on through lines scanned before, since an edit may
        // have changed the range they start in. It ends there, or sooner at a line whose end range
        // is unchanged.
        if (line > endLine && line >= m_validLines)
            break;
        const long lineStart = send(Sci::SCI_POSITIONFROMLINE, (unsigned long)line);
        const long lineEnd = send(Sci::SCI_GETLINEENDPOSITION, (unsigned long)line);
        const long nextStart = line + 1 < lineCount
                                   ? send(Sci::SCI_POSITIONFROMLINE, (unsigned long)(line + 1))
                                   : lineEnd;
        const long byteLength = lineEnd - lineStart;
        // The pointer leads into Scintilla's own buffer and may not outlast a change to the text,
        // so decodeLine copies the bytes at once.
        const char *bytes =
            byteLength > 0 ? reinterpret_cast<const char *>(send(
                                 Sci::SCI_GETRANGEPOINTER, (unsigned long)lineStart, byteLength))
                           : "";
        decodeLine(bytes, byteLength);
        m_tokens.clear();
        const int newRange = scanner.ScanLine(m_lineText, range, &m_tokens);

        const qsizetype base = m_styles.size();
        // Space first: the buffer is reused, and text no token covers (a U+0000 inside the
        // line is the scanner's end-of-line token, which lists leave out) must not keep the
        // style of a line styled before.
        m_styles.resize(base + (nextStart - lineStart));
        // Taken after the resize, which may move the buffer.
        char *out = m_styles.data() + base;
        std::fill(out, out + (nextStart - lineStart), char(saSpace));
        if (m_lineAscii) {
            // One byte per character: the offsets are the same.
            for (const TSqlToken &t : std::as_const(m_tokens)) {
                const int attr = SqlAttributeOfToken(t.Kind);
                std::fill(out + t.Start, out + t.Start + t.Length,
                          char(attr == SqlNoAttribute ? saSpace : attr));
            }
        } else if (TEditorPositionMap::Utf8Offsets(m_lineText, m_offsets);
                   m_offsets.back() == byteLength) {
            // The offsets map each character to its first byte, with the line's byte length as the
            // last entry. For "é=1" they are 0, 2, 3, 4, so the token "=" at character 1 fills
            // byte 2 only.
            for (const TSqlToken &t : std::as_const(m_tokens)) {
                const int from = m_offsets[size_t(t.Start)];
                const int to = m_offsets[size_t(t.Start + t.Length)];
                const int attr = SqlAttributeOfToken(t.Kind);
                std::fill(out + from, out + to, char(attr == SqlNoAttribute ? saSpace : attr));
            }
        } else {
            // Bytes that are not valid UTF-8: no token can be placed reliably.
            std::fill(out, out + byteLength, char(saIdentifier));
        }

        // Read before it is overwritten, because the comparison below decides whether the scan may
        // stop.
        const int oldRange = int(send(Sci::SCI_GETLINESTATE, (unsigned long)line));
        if (oldRange != newRange)
            send(Sci::SCI_SETLINESTATE, (unsigned long)line, newRange);
        // Only an untouched line's old end range is a fair comparison.
        const bool known =
            line < m_validLines && (m_dirtyFirst > m_dirtyLast || line > m_dirtyLast);
        ++line;
        ++m_lastStyled;
        range = newRange;
        if (known && oldRange == newRange) {
            // The rest of the known lines start in the range they were scanned with.
            m_dirtyFirst = 1;
            m_dirtyLast = 0;
            if (line < m_validLines) {
                // The pending styles must go out before runStart jumps, or they would land after
                // the skipped lines.
                flush();
                line = m_validLines;
                runStart = line < lineCount ? send(Sci::SCI_POSITIONFROMLINE, (unsigned long)line)
                                            : send(Sci::SCI_GETLENGTH);
                // Marks the skipped lines as styled.
                send(Sci::SCI_STARTSTYLING, (unsigned long)runStart, 0);
                // Used if the requested end lies beyond the known lines and the scan goes on
                // there.
                range = line > 0 ? int(send(Sci::SCI_GETLINESTATE, (unsigned long)(line - 1))) : 0;
            }
        }
        // Caps the buffer at about a megabyte when a long script is styled in one pass.
        if (m_styles.size() > (1 << 20))
            flush();
    }
    flush();
    // The changed lines are done once the scan has passed the last of them or reached the end of
    // the text; otherwise they stay dirty for a later pass.
    if (line > m_dirtyLast || line >= lineCount) {
        m_dirtyFirst = 1;
        m_dirtyLast = 0;
    }
    m_validLines = std::max(m_validLines, line);
}
