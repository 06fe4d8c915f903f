#include "SqlEditor.h"

#include "EditorFontFallback.h"
#include "EditorSearchDeadline.h"
#include "SqlEditorAccessible.h"
#include "SqlEditorLexer.h"
#include "editoraids/highlighter/SqlCaseMapping.h"
#include "editoraids/highlighter/SqlScanner.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "platform/KeptBytesUtf8.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <Qsci/qscicommandset.h>

#include <algorithm>

using Sci = QsciScintillaBase;

namespace {

constexpr int markerChanged = 10;
constexpr int markerSaved = 11;
constexpr int bracketIndicator = 8;
constexpr int characterIndicator = 9;
constexpr int kIndicatorValueIsColour = 1; // SC_INDICFLAG_VALUEFORE
// Two shades of amber (as Scintilla's colour values: blue, green, red from the high byte).
constexpr long kCharacterFrames[2] = {Sci::SC_INDICVALUEBIT | 0x0090E0,
                                      Sci::SC_INDICVALUEBIT | 0x0058B0};
constexpr int marginMarks = 0;
constexpr int marginNumbers = 1;
constexpr int marginChanges = 2;
constexpr int marginBand = 3;
constexpr int marginUnused = 4;

// The kind of the first line break in UTF-8 text (-1 when it has none). U+2028 counts, though
// the editor shows it inside its line: a file broken only by it still reports it.
int firstLineBreak(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    for (; p < end; ++p) {
        if (*p == '\n')
            return SqlEditor::lbfLF;
        if (*p == '\r')
            return p + 1 < end && p[1] == '\n' ? SqlEditor::lbfCRLF : SqlEditor::lbfCR;
        if (static_cast<unsigned char>(*p) == 0xE2 && end - p >= 3 &&
            static_cast<unsigned char>(p[1]) == 0x80 && static_cast<unsigned char>(p[2]) == 0xA8)
            return SqlEditor::lbfUnicodeLineSeparator;
    }
    return -1;
}

// Scintilla's own line-end mode for a kind: the break Enter types.
int eolModeOf(int kind)
{
    switch (kind) {
    case SqlEditor::lbfLF:
        return Sci::SC_EOL_LF;
    case SqlEditor::lbfCR:
        return Sci::SC_EOL_CR;
    default:
        return Sci::SC_EOL_CRLF;
    }
}

// The private clipboard type: the editor's bytes as they are (stray bytes and each line's own
// break), beside the UTF-8 text other programs read.
const QString kOwnTextMime = QStringLiteral("application/x-tavrimoor-editor-text");

constexpr int kModEvents = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

int shiftedDigit(int key)
{
    // Shift+Ctrl+digit arrives as the shifted symbol on most layouts.
    static const int symbols[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                    Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                    Qt::Key_ParenLeft};
    for (int i = 0; i < 10; ++i)
        if (symbols[i] == key)
            return Qt::Key_0 + i;
    return key;
}

bool isBasicIdentChar(char32_t c)
{
    return c == '_' || QChar::isLetterOrNumber(c);
}

} // namespace

SqlEditor::SqlEditor(QWidget *parent) : QsciScintilla(parent), m_map(this)
{
    // Our own accessible instead of QScintilla's, which counts the characters from the start
    // of the text at every caret move (see TSqlEditorAccessible).
    TSqlEditorAccessible::Install();
    setUtf8(true);
    m_map.Attach();
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamily(FixedPitchFamily());
    fixed.setPointSize(10);
    setFont(fixed);
    setEolMode(EolWindows);
    // Our own keystroke table decides every key; Scintilla's defaults are removed. QScintilla's
    // own command set goes too: it claims its keys before the window's shortcuts (Ctrl+T would
    // never reach the case toggle).
    send(SCI_CLEARALLCMDKEYS);
    standardCommands()->clearKeys();
    standardCommands()->clearAlternateKeys();
    m_keystrokes.AddQueryEditorKeys();
    // Only the notices sent before a change are asked for. QScintilla hands every notice of a
    // made insertion or deletion to its accessibility support, which converts the position
    // into a character offset counted from the start of the text: on a large script that
    // costs more than the keystroke itself, growing with the position. The outcome of each
    // change is picked up later instead (FlushTextChange).
    send(SCI_SETMODEVENTMASK, kModEvents);
    send(SCI_MARKERDEFINE, markerChanged, SC_MARK_FULLRECT);
    send(SCI_MARKERDEFINE, markerSaved, SC_MARK_FULLRECT);
    SendScintilla(SCI_MARKERSETBACK, markerChanged, QColor(Qt::yellow));
    SendScintilla(SCI_MARKERSETBACK, markerSaved, QColor(Qt::green));
    send(SCI_INDICSETSTYLE, bracketIndicator, INDIC_TEXTFORE);
    // One amber frame holds the byte boxes of a character Scintilla draws as stray bytes; its
    // value is its colour (see markWholeCharacters).
    send(SCI_INDICSETSTYLE, characterIndicator, INDIC_FULLBOX);
    send(SCI_INDICSETFLAGS, characterIndicator, kIndicatorValueIsColour);
    send(SCI_INDICSETALPHA, characterIndicator, 110);
    send(SCI_INDICSETOUTLINEALPHA, characterIndicator, 255);
    send(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION);
    // Typing over a column selection goes into every line of it, as Delete takes every line.
    send(SCI_SETADDITIONALSELECTIONTYPING, 1);
    // The horizontal scroll bar follows the widest line shown instead of a fixed 2000 pixels:
    // an empty or narrow script has none.
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    // The lines on screen keep their layout from one paint to the next: laying a long line out
    // costs far more than painting it, and a run moves the caret over many of them.
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    SetGutterColors(QColor(Qt::lightGray).lighter(115), Qt::black, Qt::gray);
    m_selectionText = palette().color(QPalette::HighlightedText);

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SqlEditor::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &SqlEditor::onUpdateUi);
    connect(this, &QsciScintilla::modificationChanged, this,
            [this](bool) { emit statusChanged(scModified); });
    connect(this, &QsciScintilla::linesChanged, this, &SqlEditor::updateLineNumberWidth);
    applyMargins();
}

SqlEditor::~SqlEditor() = default;

long SqlEditor::send(unsigned int msg, unsigned long w, long l) const
{
    return SendScintilla(msg, w, l);
}

// --- Text ---

QString SqlEditor::Text() const
{
    return KeptBytesUtf8::Decode(DocumentBytes());
}

QByteArrayView SqlEditor::DocumentBytes() const
{
    const long length = send(SCI_GETLENGTH);
    return QByteArrayView(reinterpret_cast<const char *>(send(SCI_GETCHARACTERPOINTER)), length);
}

void SqlEditor::setDocumentText(const QString &text)
{
    // The document holds the text as it is: each line's own break and stray bytes.
    setDocumentBytes(KeptBytesUtf8::Encode(text));
}

void SqlEditor::setDocumentBytes(const QByteArray &bytes)
{
    fillDocument(bytes.size(), [&bytes](const TAppend &append) { append(bytes); });
}

void SqlEditor::fillDocument(qsizetype size, const TFill &fill)
{
    const bool readOnly = ReadOnly();
    if (readOnly)
        send(SCI_SETREADONLY, 0);
    send(SCI_CLEARALL);
    // A new text is as wide as its own lines.
    send(SCI_SETSCROLLWIDTH, 1);
    // Room to type in: otherwise the first edits of a large text reallocate its buffers. The
    // text and its styles each get it, so a script of hundreds of megabytes gets a few.
    const qsizetype room = std::min<qsizetype>(size / 8, 4 << 20);
    send(SCI_ALLOCATE, (unsigned long)(size + room + 4096));
    fill([this](QByteArrayView part) {
        send(SCI_APPENDTEXT, (unsigned long)part.size(), reinterpret_cast<long>(part.data()));
    });
    if (readOnly)
        send(SCI_SETREADONLY, 1);
    const int first = firstLineBreak(DocumentBytes());
    m_lineBreakFormat = first < 0 ? int(lbfCRLF) : first;
    send(SCI_SETEOLMODE, eolModeOf(m_lineBreakFormat));
    // The caret at the start, shown from the top left. Scrolling to it instead would lay out
    // the whole first line (a dump's may be megabytes long) before the lexer has styled it,
    // so that the first paint lays it out again.
    send(SCI_SETEMPTYSELECTION, 0);
    send(SCI_SETFIRSTVISIBLELINE, 0);
    send(SCI_SETXOFFSET, 0);
    FlushTextChange();
}

void SqlEditor::SetText(const QString &text)
{
    BeginUndoBlock();
    setDocumentText(text);
    EndUndoBlock();
}

void SqlEditor::usePlainDocument(bool plain)
{
    if (plain == m_plainDocument)
        return;
    // What a document keeps of its own goes over to the new one (the UTF-16 line index as
    // Attach sets it).
    struct TKept
    {
        unsigned int Get, Set;
        long Value;
    } kept[] = {{SCI_GETCODEPAGE, SCI_SETCODEPAGE, 0},
                {SCI_GETTABWIDTH, SCI_SETTABWIDTH, 0},
                {SCI_GETUSETABS, SCI_SETUSETABS, 0},
                {SCI_GETINDENT, SCI_SETINDENT, 0},
                {SCI_GETTABINDENTS, SCI_SETTABINDENTS, 0},
                {SCI_GETBACKSPACEUNINDENTS, SCI_SETBACKSPACEUNINDENTS, 0},
                {SCI_GETREADONLY, SCI_SETREADONLY, 0},
                {SCI_GETUNDOCOLLECTION, SCI_SETUNDOCOLLECTION, 0},
                {SCI_GETEOLMODE, SCI_SETEOLMODE, 0}};
    for (TKept &k : kept)
        k.Value = send(k.Get);
    const long doc = send(SCI_CREATEDOCUMENT, 0,
                          plain ? SC_DOCUMENTOPTION_STYLES_NONE : SC_DOCUMENTOPTION_DEFAULT);
    send(SCI_SETDOCPOINTER, 0, doc);
    send(SCI_RELEASEDOCUMENT, 0, doc);
    m_plainDocument = plain;
    m_map.Attach();
    for (const TKept &k : kept)
        send(k.Set, (unsigned long)k.Value);
    // The lexer is the document's: a coloured one gets it again, as SetHighlighter sets it.
    if (!plain && m_lexer) {
        setLexer(m_lexer);
        applyMargins();
    }
}

void SqlEditor::LoadText(QString text)
{
    // A large file is held once: its UTF-16 form goes before the document takes the bytes.
    const QByteArray bytes = KeptBytesUtf8::Encode(text);
    text = QString();
    LoadBytes(bytes.size(), [&bytes](const TAppend &append) { append(bytes); });
}

void SqlEditor::LoadBytes(qsizetype size, const TFill &fill)
{
    m_loading = true;
    send(SCI_SETUNDOCOLLECTION, 0);
    usePlainDocument(size >= kPlainTextBytes);
    fillDocument(size, fill);
    FlushTextChange();
    send(SCI_EMPTYUNDOBUFFER);
    if (m_undoLocks == 0)
        send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_MARKERDELETEALL, markerChanged);
    send(SCI_MARKERDELETEALL, markerSaved);
    m_loading = false;
    SetModified(false);
}

int SqlEditor::LineCount() const
{
    return send(SCI_GETLENGTH) == 0 ? 0 : m_map.LineCount();
}

QString SqlEditor::LineText(int line) const
{
    if (line < 1 || line > m_map.LineCount())
        return QString();
    const long start = send(SCI_POSITIONFROMLINE, line - 1);
    const long end = send(SCI_GETLINEENDPOSITION, line - 1);
    if (end <= start)
        return QString();
    const char *bytes =
        reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, start, end - start));
    return KeptBytesUtf8::Decode(QByteArrayView(bytes, end - start));
}

int SqlEditor::LineLength(int line) const
{
    return m_map.LineLength(line);
}

void SqlEditor::SetLineBreakFormat(int format)
{
    m_lineBreakFormat = format;
    send(SCI_SETEOLMODE, eolModeOf(format));
}

QString SqlEditor::LineBreakText(int kind)
{
    switch (kind) {
    case lbfLF:
        return QStringLiteral("\n");
    case lbfCR:
        return QStringLiteral("\r");
    case lbfUnicodeLineSeparator:
        return QString(QChar(0x2028));
    default:
        return QStringLiteral("\r\n");
    }
}

QString SqlEditor::LineBreak() const
{
    switch (send(SCI_GETEOLMODE)) {
    case SC_EOL_LF:
        return QStringLiteral("\n");
    case SC_EOL_CR:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\r\n");
    }
}

QString SqlEditor::LineBreakAfter(int line) const
{
    if (line < 1 || line >= m_map.LineCount())
        return QString();
    const long end = send(SCI_GETLINEENDPOSITION, line - 1);
    const long next = send(SCI_POSITIONFROMLINE, line);
    return QString::fromLatin1(reinterpret_cast<const char *>(
                                   send(SCI_GETRANGEPOINTER, end, next - end)),
                               next - end);
}

QStringList SqlEditor::Lines() const
{
    QStringList lines;
    const int count = LineCount();
    lines.reserve(count);
    for (int line = 1; line <= count; ++line)
        lines << LineText(line);
    return lines;
}

int SqlEditor::TextLength() const
{
    return m_map.TextLength();
}

QString SqlEditor::TextRange(TBufferCoord from, TBufferCoord to) const
{
    if (to < from)
        std::swap(from, to);
    const long a = m_map.ToPosition(from).Pos;
    const long b = m_map.ToPosition(to).Pos;
    if (b <= a)
        return QString();
    const char *bytes = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, a, b - a));
    return KeptBytesUtf8::Decode(QByteArrayView(bytes, b - a));
}

QString SqlEditor::TextBetween(int from, int to) const
{
    const long a = m_map.BytePositionOfCharIndex(from);
    const long b = m_map.BytePositionOfCharIndex(to);
    if (b <= a)
        return QString();
    const char *bytes = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, a, b - a));
    return KeptBytesUtf8::Decode(QByteArrayView(bytes, b - a));
}

void SqlEditor::ReplaceRange(TBufferCoord from, TBufferCoord to, const QString &text)
{
    if (to < from)
        std::swap(from, to);
    const TEditorPositionMap::Position a = m_map.ToPosition(from);
    TEditorPositionMap::Position b = m_map.ToPosition(to);
    if (b.Pos < a.Pos)
        b = a;
    QByteArray bytes = KeptBytesUtf8::Encode(text);
    // Text placed past the end of a line is preceded by the blanks up to it.
    if (a.Virtual > 0 && b.Pos == a.Pos)
        bytes.prepend(QByteArray(a.Virtual, ' '));
    send(SCI_SETTARGETSTART, a.Pos);
    send(SCI_SETTARGETEND, b.Pos);
    send(SCI_REPLACETARGET, (unsigned long)bytes.size(), reinterpret_cast<long>(bytes.constData()));
    if (m_bulkEdits > 0) {
        // Neither scrolled to nor measured: laying the line out costs more than the edit.
        send(SCI_SETEMPTYSELECTION, a.Pos + bytes.size());
        return;
    }
    send(SCI_GOTOPOS, a.Pos + bytes.size());
    send(SCI_CHOOSECARETX);
    FlushTextChange();
}

// --- Caret and selection ---

TBufferCoord SqlEditor::CaretXY() const
{
    if (send(SCI_SELECTIONISRECTANGLE))
        return m_map.ToCoord(send(SCI_GETRECTANGULARSELECTIONCARET),
                             send(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE));
    const long main = send(SCI_GETMAINSELECTION);
    return m_map.ToCoord(send(SCI_GETCURRENTPOS), send(SCI_GETSELECTIONNCARETVIRTUALSPACE, main));
}

static TBufferCoord anchorOf(const SqlEditor *e, const TEditorPositionMap &map)
{
    if (e->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE))
        return map.ToCoord(e->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHOR),
                           e->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE));
    const long main = e->SendScintilla(Sci::SCI_GETMAINSELECTION);
    return map.ToCoord(e->SendScintilla(Sci::SCI_GETANCHOR),
                       e->SendScintilla(Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, main));
}

TBufferCoord SqlEditor::BlockBegin() const
{
    if (m_selectionMode == smLine && SelAvail())
        return m_map.ToCoord(send(SCI_GETSELECTIONSTART));
    return std::min(anchorOf(this, m_map), CaretXY());
}

TBufferCoord SqlEditor::BlockEnd() const
{
    if (m_selectionMode == smLine && SelAvail())
        return m_map.ToCoord(send(SCI_GETSELECTIONEND));
    return std::max(anchorOf(this, m_map), CaretXY());
}

bool SqlEditor::SelAvail() const
{
    if (send(SCI_GETSELECTIONSTART) != send(SCI_GETSELECTIONEND))
        return true;
    return anchorOf(this, m_map) != CaretXY();
}

// The break Enter types in place of the selection, as Scintilla's line-end mode. A typed LF
// after a lone CR, or a typed CR before a lone LF, would make one CR LF of the two and lose a
// line: there the neighbour's own kind goes in, and CR LF between a CR and an LF.
long SqlEditor::breakKeepingNeighbours(long eolMode) const
{
    const long start = send(SCI_GETSELECTIONSTART);
    const bool crBefore = start > 0 && send(SCI_GETCHARAT, start - 1) == '\r';
    const bool lfAfter = send(SCI_GETCHARAT, send(SCI_GETSELECTIONEND)) == '\n';
    if (crBefore && lfAfter)
        return SC_EOL_CRLF;
    if (crBefore && eolMode == SC_EOL_LF)
        return SC_EOL_CR;
    if (lfAfter && eolMode == SC_EOL_CR)
        return SC_EOL_LF;
    return eolMode;
}

void SqlEditor::setSelectionRaw(TBufferCoord anchor, TBufferCoord caret)
{
    if (!(m_options & eoScrollPastEol) && m_selectionMode != smColumn) {
        anchor = m_map.ClampToText(anchor);
        caret = m_map.ClampToText(caret);
    }
    if (m_selectionMode == smLine && anchor != caret) {
        // Whole lines: from the start of the first to the start of the line after the last.
        const bool forward = anchor < caret;
        const int first = std::min(anchor.Line, caret.Line);
        const int last = std::max(anchor.Line, caret.Line);
        const TBufferCoord start{1, first};
        const TBufferCoord end = last < m_map.LineCount()
                                     ? TBufferCoord{1, last + 1}
                                     : TBufferCoord{m_map.LineLength(last) + 1, last};
        anchor = forward ? start : end;
        caret = forward ? end : start;
    }
    const TEditorPositionMap::Position a = m_map.ToPosition(anchor);
    const TEditorPositionMap::Position c = m_map.ToPosition(caret);
    auto setMode = [this](int mode) {
        // Scintilla's mode switch also toggles "moves extend the selection"; switch it back.
        if (send(SCI_GETSELECTIONMODE) != mode || send(SCI_GETMOVEEXTENDSSELECTION)) {
            send(SCI_SETSELECTIONMODE, mode);
            if (send(SCI_GETMOVEEXTENDSSELECTION))
                send(SCI_SETSELECTIONMODE, mode);
        }
    };
    if (m_selectionMode == smColumn) {
        setMode(SC_SEL_RECTANGLE);
        send(SCI_SETRECTANGULARSELECTIONANCHOR, a.Pos);
        send(SCI_SETRECTANGULARSELECTIONCARET, c.Pos);
        send(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, a.Virtual);
        send(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, c.Virtual);
    } else {
        setMode(m_selectionMode == smLine ? SC_SEL_LINES : SC_SEL_STREAM);
        send(SCI_SETSELECTION, c.Pos, a.Pos);
        send(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, c.Virtual);
        send(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, a.Virtual);
        if (m_selectionMode == smLine)
            setMode(SC_SEL_LINES);
    }
    if (m_bulkEdits > 0)
        return; // measured and reported once, at the end of the bulk edit
    send(SCI_CHOOSECARETX);
    onUpdateUi(SC_UPDATE_SELECTION);
}

void SqlEditor::SetCaretAndSelection(TBufferCoord caret, TBufferCoord blockBegin,
                                     TBufferCoord blockEnd)
{
    const TBufferCoord anchor = caret == blockBegin ? blockEnd : blockBegin;
    setSelectionRaw(anchor, caret);
}

void SqlEditor::SetCaretXY(TBufferCoord pos)
{
    setSelectionRaw(pos, pos);
    EnsureCursorPosVisible();
}

QString SqlEditor::SelText() const
{
    const long length = send(SCI_GETSELTEXT);
    QByteArray bytes(length + 1, '\0');
    send(SCI_GETSELTEXT, 0, reinterpret_cast<long>(bytes.data()));
    // Older Scintilla counts the terminating zero in the length.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    // A column selection comes with a line break after its last line too.
    if (send(SCI_SELECTIONISRECTANGLE)) {
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    }
    return KeptBytesUtf8::Decode(bytes);
}

void SqlEditor::SetSelText(const QString &text)
{
    if (m_selectionMode == smColumn && send(SCI_SELECTIONISRECTANGLE)) {
        const QByteArray bytes = KeptBytesUtf8::Encode(text);
        send(SCI_REPLACESEL, 0, reinterpret_cast<long>(bytes.constData()));
        FlushTextChange();
        return;
    }
    ReplaceRange(BlockBegin(), BlockEnd(), text);
}

int SqlEditor::SelLength() const
{
    if (m_selectionMode == smNormal) {
        const long a = send(SCI_GETSELECTIONSTART);
        const long b = send(SCI_GETSELECTIONEND);
        return int(send(SCI_COUNTCODEUNITS, a, b));
    }
    return int(SelText().size());
}

void SqlEditor::SetSelectionMode(TSynSelectionMode mode)
{
    if (mode == m_selectionMode)
        return;
    const TBufferCoord anchor = anchorOf(this, m_map);
    const TBufferCoord caret = CaretXY();
    m_selectionMode = mode;
    setSelectionRaw(anchor, caret);
}

void SqlEditor::SelectAll()
{
    m_selectionMode = smNormal;
    send(SCI_SELECTALL);
}

void SqlEditor::paste()
{
    const QMimeData *source = QApplication::clipboard()->mimeData();
    bool own = source && !ReadOnly() && source->hasFormat(kOwnTextMime) &&
               !send(SCI_SELECTIONISRECTANGLE);
    if (own) {
        bool rectangular = false;
        QsciScintilla::fromMimeData(source, rectangular);
        own = !rectangular;
    }
    if (!own) {
        if (send(SCI_SELECTIONISRECTANGLE)) {
            QsciScintilla::paste();
            FlushTextChange();
        } else {
            insertFromMime(source, [this] { QsciScintilla::paste(); }, false);
        }
        return;
    }
    // Our own copy: its bytes and line breaks go in unchanged, but for a break that would join
    // a lone one beside it.
    QByteArray bytes = source->data(kOwnTextMime);
    keepNeighbouringBreaks(send(SCI_GETSELECTIONSTART), send(SCI_GETSELECTIONEND), bytes);
    BeginUndoBlock();
    ReplaceRange(BlockBegin(), BlockEnd(), KeptBytesUtf8::Decode(bytes));
    EndUndoBlock();
}

QMimeData *SqlEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // Other programs read the text/plain part: UTF-8, a stray byte as U+FFFD.
    QMimeData *data = QsciScintilla::toMimeData(text, rectangular);
    data->setData(kOwnTextMime, text);
    return data;
}

QByteArray SqlEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    const QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    return source->hasFormat(kOwnTextMime) ? source->data(kOwnTextMime) : text;
}

void SqlEditor::insertFromMime(const QMimeData *source, const std::function<void()> &insert,
                               bool ownBytes)
{
    bool rectangular = false;
    if (source)
        QsciScintilla::fromMimeData(source, rectangular);
    // A rectangular block goes in line by line, each line taking the text's main break.
    if (!source || rectangular) {
        insert();
        FlushTextChange();
        return;
    }
    if (ownBytes && source->hasFormat(kOwnTextMime)) {
        m_ownInsert = source->data(kOwnTextMime);
        m_keepOwnInsert = true;
    } else {
        // What Scintilla inserts: the text with each break as the main one. Its check of
        // the insertion carries no text, so the text is made here.
        const QByteArray text = fromMimeData(source, rectangular);
        const QByteArray eol = LineBreak().toLatin1();
        m_ownInsert.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                m_ownInsert += eol;
            } else {
                m_ownInsert += text[i];
            }
        }
        m_keepNeighbours = true;
    }
    send(SCI_SETMODEVENTMASK, kModEvents | SC_MOD_INSERTCHECK);
    insert();
    send(SCI_SETMODEVENTMASK, kModEvents);
    m_keepOwnInsert = false;
    m_keepNeighbours = false;
    m_ownInsert.clear();
    FlushTextChange();
}

// Pasted text, ours or another program's (which comes with the main break in place of its
// own): where its first break would make one CR LF of a lone CR before it, or its last one of
// a lone LF after it, that break takes the neighbour's kind instead, as Enter types it.
bool SqlEditor::keepNeighbouringBreaks(long before, long after, QByteArray &text) const
{
    if (text.isEmpty())
        return false;
    const bool crBefore = before > 0 && send(SCI_GETCHARAT, before - 1) == '\r';
    const bool lfAfter = send(SCI_GETCHARAT, after) == '\n';
    bool changed = false;
    if (crBefore && text.front() == '\n') {
        text.front() = '\r';
        changed = true;
    }
    if (lfAfter && text.back() == '\r') {
        if (text.size() == 1 && crBefore)
            text = "\r\n";
        else
            text.back() = '\n';
        changed = true;
    }
    return changed;
}

void SqlEditor::dropEvent(QDropEvent *event)
{
    insertFromMime(event->mimeData(), [&] { QsciScintilla::dropEvent(event); });
}

void SqlEditor::dragMoveEvent(QDragMoveEvent *event)
{
    // A drop goes in where the last move pointed, which Scintilla may take inside a character:
    // the move points at the character's nearer edge instead.
    const QPoint at = event->position().toPoint();
    const long pos = send(SCI_POSITIONFROMPOINT, at.x(), at.y());
    const long edge = m_map.OutsideCharacter(pos);
    if (edge == pos) {
        QsciScintilla::dragMoveEvent(event);
        return;
    }
    QDragMoveEvent moved(QPoint(int(send(SCI_POINTXFROMPOSITION, 0, edge)), at.y()),
                         event->possibleActions(), event->mimeData(), event->buttons(),
                         event->modifiers());
    QsciScintilla::dragMoveEvent(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

void SqlEditor::mouseButtonEvent(QMouseEvent *event, const std::function<void()> &handle)
{
    if (event->button() == Qt::MiddleButton)
        insertFromMime(QApplication::clipboard()->mimeData(QClipboard::Selection), handle);
    else
        handle();
    keepSelectionOnCharacters();
}

void SqlEditor::mousePressEvent(QMouseEvent *event)
{
    mouseButtonEvent(event, [&] { QsciScintilla::mousePressEvent(event); });
}

void SqlEditor::mouseReleaseEvent(QMouseEvent *event)
{
    mouseButtonEvent(event, [&] { QsciScintilla::mouseReleaseEvent(event); });
}

void SqlEditor::mouseMoveEvent(QMouseEvent *event)
{
    QsciScintilla::mouseMoveEvent(event);
    keepSelectionOnCharacters();
}

void SqlEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QsciScintilla::mouseDoubleClickEvent(event);
    keepSelectionOnCharacters();
}

void SqlEditor::inputMethodEvent(QInputMethodEvent *event)
{
    keepSelectionOnCharacters();
    QsciScintilla::inputMethodEvent(event);
}

int SqlEditor::DisplayColumn(TBufferCoord pos) const
{
    if (m_map.LineCount() == 0 || pos.Line < 1 || pos.Line > m_map.LineCount())
        return pos.Char;
    const TEditorPositionMap::Position p = m_map.ToPosition(pos);
    const long start = send(SCI_POSITIONFROMLINE, pos.Line - 1);
    return int(send(SCI_COUNTCHARACTERS, start, p.Pos) + 1 + p.Virtual);
}

int SqlEditor::RowColToCharIndex(TBufferCoord pos) const
{
    return m_map.ToCharIndex(pos);
}

TBufferCoord SqlEditor::CharIndexToRowCol(int index) const
{
    return m_map.FromCharIndex(index);
}

// --- View ---

int SqlEditor::TopLine() const
{
    return int(send(SCI_GETFIRSTVISIBLELINE)) + 1;
}

void SqlEditor::SetTopLine(int line)
{
    send(SCI_SETFIRSTVISIBLELINE, std::max(line - 1, 0));
}

int SqlEditor::LinesInWindow() const
{
    return int(send(SCI_LINESONSCREEN));
}

void SqlEditor::EnsureCursorPosVisible()
{
    send(SCI_SCROLLCARET);
}

void SqlEditor::ScrollCaretFromLeft()
{
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETXOFFSET, 0);
    send(SCI_SCROLLCARET);
}

QPoint SqlEditor::RowColumnToPixels(TBufferCoord pos) const
{
    const TEditorPositionMap::Position p = m_map.ToPosition(pos);
    const int space = int(SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, " "));
    return QPoint(int(send(SCI_POINTXFROMPOSITION, 0, p.Pos)) + int(p.Virtual) * space,
                  int(send(SCI_POINTYFROMPOSITION, 0, p.Pos)));
}

int SqlEditor::LineHeight() const
{
    return int(send(SCI_TEXTHEIGHT, 0));
}

// --- Undo ---

void SqlEditor::BeginUndoBlock()
{
    ++m_undoBlocks;
    send(SCI_BEGINUNDOACTION);
}

void SqlEditor::EndUndoBlock()
{
    if (m_undoBlocks == 0)
        return;
    --m_undoBlocks;
    send(SCI_ENDUNDOACTION);
}

void SqlEditor::ClearUndo()
{
    send(SCI_EMPTYUNDOBUFFER);
}

void SqlEditor::LockUndo()
{
    if (m_undoLocks++ == 0)
        send(SCI_SETUNDOCOLLECTION, 0);
}

void SqlEditor::UnlockUndo()
{
    if (m_undoLocks > 0 && --m_undoLocks == 0)
        send(SCI_SETUNDOCOLLECTION, 1);
}

// --- State and options ---

void SqlEditor::SetModified(bool value)
{
    FlushTextChange();
    if (value) {
        if (!m_forcedModified) {
            m_forcedModified = true;
            emit statusChanged(scModified);
        }
        return;
    }
    const bool was = Modified();
    m_forcedModified = false;
    // Lines changed so far now count as saved changes.
    for (long line = send(SCI_MARKERNEXT, 0, 1 << markerChanged); line >= 0;
         line = send(SCI_MARKERNEXT, line + 1, 1 << markerChanged)) {
        send(SCI_MARKERDELETE, line, markerChanged);
        send(SCI_MARKERADD, line, markerSaved);
    }
    send(SCI_SETSAVEPOINT);
    if (was)
        emit statusChanged(scModified);
}

void SqlEditor::SetOptions(TEditorOptions options)
{
    m_options = options;
    send(SCI_SETVIRTUALSPACEOPTIONS,
         SCVS_RECTANGULARSELECTION | ((options & eoScrollPastEol) ? SCVS_USERACCESSIBLE : 0));
    setIndentationsUseTabs(!(options & eoTabsToSpaces));
    setAutoIndent(options & eoAutoIndent);
    setTabIndents(options & eoTabIndent);
    setWhitespaceVisibility((options & eoShowSpecialChars) ? WsVisible : WsInvisible);
    setEolVisibility(options & eoShowSpecialChars);
    send(SCI_SETCARETSTYLE, (options & eoNoCaret) ? CARETSTYLE_INVISIBLE : CARETSTYLE_LINE);
    send(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, (options & eoAltSetsColumnMode) ? 1 : 0);
}

void SqlEditor::SetTabWidth(int width)
{
    if (width > 0)
        setTabWidth(width);
}

// --- Bookmarks ---

void SqlEditor::SetBookMark(int number, TBufferCoord pos)
{
    if (number < 0 || number > 9 || pos.Line < 1 || pos.Line > m_map.LineCount())
        return;
    send(SCI_MARKERDELETEALL, number);
    send(SCI_MARKERADD, pos.Line - 1, number);
    m_bookmarkChars[number] = std::max(pos.Char, 1);
}

bool SqlEditor::GetBookMark(int number, TBufferCoord &pos) const
{
    if (number < 0 || number > 9)
        return false;
    const long line = send(SCI_MARKERNEXT, 0, 1 << number);
    if (line < 0)
        return false;
    pos = {m_bookmarkChars[number], int(line) + 1};
    return true;
}

void SqlEditor::ClearBookMark(int number)
{
    if (number >= 0 && number <= 9)
        send(SCI_MARKERDELETEALL, number);
}

void SqlEditor::GotoBookMark(int number)
{
    TBufferCoord pos;
    if (GetBookMark(number, pos))
        SetCaretXY(pos);
}

void SqlEditor::toggleBookMark(int number)
{
    TBufferCoord pos;
    if (GetBookMark(number, pos) && pos.Line == CaretY())
        ClearBookMark(number);
    else
        SetBookMark(number, CaretXY());
}

// --- Gutter ---

void SqlEditor::SetGutterVisible(bool visible)
{
    m_gutterVisible = visible;
    applyMargins();
}

void SqlEditor::SetMarksVisible(bool visible)
{
    m_marksVisible = visible;
    applyMargins();
}

void SqlEditor::SetLineNumbersVisible(bool visible)
{
    m_lineNumbersVisible = visible;
    applyMargins();
}

void SqlEditor::SetChangeTrackerVisible(bool visible)
{
    m_changeTrackerVisible = visible;
    applyMargins();
}

void SqlEditor::SetChangeTrackerBackground(TGutterBandBackground background)
{
    m_changeTrackerBackground = background;
    applyMargins();
}

void SqlEditor::SetMarginBandVisible(bool visible)
{
    m_marginBandVisible = visible;
    applyMargins();
}

bool SqlEditor::IsLineChanged(int line) const
{
    const_cast<SqlEditor *>(this)->FlushTextChange();
    return line >= 1 && (send(SCI_MARKERGET, line - 1) & (1 << markerChanged));
}

bool SqlEditor::IsLineSavedChange(int line) const
{
    const_cast<SqlEditor *>(this)->FlushTextChange();
    return line >= 1 && (send(SCI_MARKERGET, line - 1) & (1 << markerSaved));
}

void SqlEditor::updateLineNumberWidth()
{
    const int digits = std::max(2, int(QString::number(std::max(m_map.LineCount(), 1)).size()));
    if (digits == m_lineNumberDigits)
        return;
    m_lineNumberDigits = digits;
    applyMargins();
}

void SqlEditor::defineBookmarkImages()
{
    // Pictures rather than character markers: Scintilla clips a character marker to a slice
    // when the band is wider than the character, and a band as narrow as a digit leaves no
    // room around it.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(font().toString(), m_gutterFontColor.name())
                            .arg(LineHeight());
    if (key == m_bookmarkImagesKey)
        return;
    m_bookmarkImagesKey = key;
    const QFontMetrics metrics(font());
    int digitWidth = 0;
    for (char d = '0'; d <= '9'; ++d)
        digitWidth = std::max(digitWidth, metrics.horizontalAdvance(QLatin1Char(d)));
    const int width = std::max(16, digitWidth + 6);
    const int height = std::max(metrics.height(), LineHeight());
    m_marksWidth = width;
    QFont bold = font();
    bold.setBold(true);
    for (int n = 0; n <= 9; ++n) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(1.5, 1.5, width - 3.0, height - 3.0);
        p.setPen(QColor(196, 160, 0));
        p.setBrush(QColor(255, 240, 160));
        p.drawRoundedRect(tile, 2.0, 2.0);
        p.setPen(m_gutterFontColor.isValid() ? m_gutterFontColor : QColor(Qt::black));
        p.setFont(bold);
        p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QString::number(n));
        p.end();
        markerDefine(image, n);
    }
}

void SqlEditor::applyMargins()
{
    const bool on = m_gutterVisible;
    defineBookmarkImages();
    send(SCI_SETMARGINTYPEN, marginMarks, SC_MARGIN_COLOUR);
    send(SCI_SETMARGINMASKN, marginMarks, 0x3FF);
    send(SCI_SETMARGINWIDTHN, marginMarks, on && m_marksVisible ? m_marksWidth : 0);

    send(SCI_SETMARGINTYPEN, marginNumbers, SC_MARGIN_NUMBER);
    send(SCI_SETMARGINMASKN, marginNumbers, 0);
    if (m_lineNumberDigits == 0)
        m_lineNumberDigits =
            std::max(2, int(QString::number(std::max(m_map.LineCount(), 1)).size()));
    const QByteArray sample = "_" + QByteArray(m_lineNumberDigits, '9');
    const int numberWidth = int(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, sample.constData()));
    send(SCI_SETMARGINWIDTHN, marginNumbers, on && m_lineNumbersVisible ? numberWidth : 0);

    send(SCI_SETMARGINTYPEN, marginChanges, SC_MARGIN_COLOUR);
    send(SCI_SETMARGINMASKN, marginChanges, (1 << markerChanged) | (1 << markerSaved));
    SendScintilla(SCI_SETMARGINBACKN, marginChanges,
                  m_changeTrackerBackground == gbbEditor ? m_editorColor : m_gutterColor);
    send(SCI_SETMARGINWIDTHN, marginChanges, on && m_changeTrackerVisible ? 4 : 0);
    // Scintilla paints a marker that no shown margin takes over the whole line: a hidden
    // change tracker's markers must draw nothing.
    const int trackerMark = on && m_changeTrackerVisible ? SC_MARK_FULLRECT : SC_MARK_EMPTY;
    send(SCI_MARKERDEFINE, markerChanged, trackerMark);
    send(SCI_MARKERDEFINE, markerSaved, trackerMark);

    send(SCI_SETMARGINTYPEN, marginBand, SC_MARGIN_COLOUR);
    send(SCI_SETMARGINMASKN, marginBand, 0);
    send(SCI_SETMARGINWIDTHN, marginBand, on && m_marginBandVisible ? 2 : 0);
    send(SCI_SETMARGINWIDTHN, marginUnused, 0);
}

// --- Appearance ---

void SqlEditor::SetEditorColor(const QColor &color)
{
    m_editorColor = color;
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, color);
    if (m_lexer)
        m_lexer->SetBaseColors(m_fontColor, m_editorColor);
    else
        for (int s = 0; s < SqlAttributeCount; ++s)
            SendScintilla(SCI_STYLESETBACK, s, color);
    applyMargins();
}

void SqlEditor::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, color);
    if (m_lexer)
        m_lexer->SetBaseColors(m_fontColor, m_editorColor);
    else
        for (int s = 0; s < SqlAttributeCount; ++s)
            SendScintilla(SCI_STYLESETFORE, s, color);
}

void SqlEditor::SetEditorFont(const QFont &requested)
{
    const QFont font = InstalledEditorFont(requested);
    setFont(font);
    // While a lexer draws the text QScintilla leaves the widget's font alone; a later lexer,
    // the cell viewers and the error dialog take the editor's font from there.
    QWidget::setFont(font);
    if (m_lexer)
        m_lexer->SetBaseFont(font);
    m_lineNumberDigits = 0;
    applyMargins();
}

void SqlEditor::SetSelectionColors(const QColor &text, const QColor &background)
{
    m_selectionText = text;
    applySelectionForeground();
    SendScintilla(SCI_SETSELBACK, 1UL, background);
}

void SqlEditor::applySelectionForeground()
{
    // Under a see-through selection the text keeps its own colours: the selection's text
    // colour (white in most palettes) would vanish on the light tint.
    const bool opaque = m_selectionAlpha >= 1.0;
    if (opaque && m_selectionText.isValid())
        SendScintilla(SCI_SETSELFORE, 1UL, m_selectionText);
    else
        SendScintilla(SCI_SETSELFORE, 0UL, QColor(Qt::black));
}

void SqlEditor::SetSelectionFillsLines(bool fill)
{
    send(SCI_SETSELEOLFILLED, fill ? 1 : 0);
}

void SqlEditor::SetSelectionAlpha(double opacity)
{
    m_selectionAlpha = std::clamp(opacity, 0.0, 1.0);
    send(SCI_SETSELALPHA, m_selectionAlpha >= 1.0 ? SC_ALPHA_NOALPHA : int(m_selectionAlpha * 255));
    applySelectionForeground();
}

void SqlEditor::SetGutterColors(const QColor &background, const QColor &text, const QColor &border)
{
    m_gutterColor = background;
    m_gutterFontColor = text;
    m_gutterBorderColor = border;
    SendScintilla(SCI_STYLESETBACK, STYLE_LINENUMBER, background);
    SendScintilla(SCI_STYLESETFORE, STYLE_LINENUMBER, text);
    SendScintilla(SCI_SETMARGINBACKN, marginMarks, background);
    SendScintilla(SCI_SETMARGINBACKN, marginBand, border);
    applyMargins();
}

void SqlEditor::SetHighlightedChars(const QList<TBufferCoord> &positions, const QColor &color)
{
    send(SCI_SETINDICATORCURRENT, bracketIndicator);
    send(SCI_INDICATORCLEARRANGE, 0, send(SCI_GETLENGTH));
    if (positions.isEmpty())
        return;
    SendScintilla(SCI_INDICSETFORE, bracketIndicator, color);
    for (const TBufferCoord &pos : positions) {
        const TEditorPositionMap::Position p = m_map.ToPosition(pos);
        if (p.Virtual > 0)
            continue;
        const long next = send(SCI_POSITIONAFTER, p.Pos);
        if (next > p.Pos)
            send(SCI_INDICATORFILLRANGE, p.Pos, next - p.Pos);
    }
}

// --- Keys and commands ---

int SqlEditor::AddKeyPressHook(KeyPressHook hook)
{
    m_keyPressHooks.emplace_back(m_nextKeyHookId, std::move(hook));
    return m_nextKeyHookId++;
}

int SqlEditor::AddKeyPressedHook(KeyPressedHook hook)
{
    m_keyPressedHooks.emplace_back(m_nextKeyHookId, std::move(hook));
    return m_nextKeyHookId++;
}

void SqlEditor::RemoveKeyHook(int id)
{
    std::erase_if(m_keyPressHooks, [id](const auto &h) { return h.first == id; });
    std::erase_if(m_keyPressedHooks, [id](const auto &h) { return h.first == id; });
}

void SqlEditor::keyPressEvent(QKeyEvent *event)
{
    // Typed text never goes in inside a character.
    keepSelectionOnCharacters();
    const auto onCharacters = qScopeGuard(
        [this, before = send(SCI_GETCURRENTPOS)] { keepSelectionOnCharacters(before); });
    // A hook may add or remove hooks: ask a copy.
    const auto before = m_keyPressHooks;
    for (const auto &hook : before) {
        if (hook.second && hook.second(event)) {
            event->accept();
            return;
        }
    }
    handleKeyPress(event);
    const auto after = m_keyPressedHooks;
    for (const auto &hook : after)
        if (hook.second)
            hook.second(event);
}

void SqlEditor::handleKeyPress(QKeyEvent *event)
{
    int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (OnKeyDown) {
        OnKeyDown(key, mods);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    int lookup = key;
    if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier))
        lookup = shiftedDigit(key);
    const TEditorCommand command = m_keystrokes.FindKey(lookup, mods);
    if (command != ecNone) {
        ExecuteCommand(command);
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
    FlushTextChange();
}

void SqlEditor::paintEvent(QPaintEvent *event)
{
    FlushTextChange(); // the change tracker's marks of the last change show in this paint
    markWholeCharacters();
    QsciScintilla::paintEvent(event);
}

// Scintilla draws each byte of a non-character (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF) as a stray
// byte's box, and its representations cannot tell them apart: it looks a representation up by
// the first byte alone wherever the bytes are no character to it. So the characters on screen
// get a frame, which a stray byte of a file never has. Only what is on screen is looked at,
// and the frames are set only where they differ, or setting them would paint again.
void SqlEditor::markWholeCharacters()
{
    const int width = viewport()->width();
    const long firstLine = send(SCI_GETFIRSTVISIBLELINE);
    const long lastLine = firstLine + send(SCI_LINESONSCREEN) + 1;
    const long length = send(SCI_GETLENGTH);
    std::vector<std::pair<long, long>> wanted;
    long from = -1, to = 0, before = -1;
    for (long visible = firstLine; visible <= lastLine; ++visible) {
        const long line = send(SCI_DOCLINEFROMVISIBLE, visible);
        // Past the last line Scintilla names the last line again.
        if (line <= before || line >= send(SCI_GETLINECOUNT))
            break;
        before = line;
        const int y = int(send(SCI_POINTYFROMPOSITION, 0, send(SCI_POSITIONFROMLINE, line)));
        // The part of the line in the window, widened by a character on both sides.
        const long start =
            std::max(send(SCI_POSITIONFROMLINE, line), send(SCI_POSITIONFROMPOINT, 0, y) - 4);
        const long end =
            std::min(send(SCI_GETLINEENDPOSITION, line), send(SCI_POSITIONFROMPOINT, width, y) + 4);
        if (from < 0)
            from = start;
        to = std::max(to, end);
        // A short range: the document's gap moves no further than across it.
        const auto *bytes = reinterpret_cast<const unsigned char *>(
            send(SCI_GETRANGEPOINTER, start, std::max(end - start, 0L)));
        for (long i = 0; bytes && i < end - start;) {
            // The non-characters start with EF (U+FDD0.., U+FFFE) or F0..F4.
            const int sequence =
                bytes[i] < 0xEF ? 0 : KeptBytesUtf8::SequenceLength(bytes + i, end - start - i);
            if (sequence > 1 && send(SCI_POSITIONAFTER, start + i) < start + i + sequence) {
                wanted.emplace_back(start + i, start + i + sequence);
                i += sequence;
            } else {
                ++i;
            }
        }
    }
    if (from < 0 || from >= to)
        return;
    to = std::min(to, length);
    std::vector<std::pair<long, long>> marked;
    for (long pos = from; pos < to;) {
        const long end = std::min(send(SCI_INDICATOREND, characterIndicator, pos), to);
        if (send(SCI_INDICATORVALUEAT, characterIndicator, pos))
            marked.emplace_back(pos, end);
        if (end <= pos)
            break;
        pos = end;
    }
    if (marked == wanted)
        return;
    send(SCI_SETINDICATORCURRENT, characterIndicator);
    send(SCI_INDICATORCLEARRANGE, from, to - from);
    // Two shades by turns: characters side by side get a frame each.
    int shade = 0;
    for (const auto &[start, end] : wanted) {
        send(SCI_SETINDICATORVALUE, kCharacterFrames[shade]);
        send(SCI_INDICATORFILLRANGE, start, end - start);
        shade = 1 - shade;
    }
}

void SqlEditor::contextMenuEvent(QContextMenuEvent *event)
{
    if (OnContextPopup) {
        bool handled = false;
        const QPoint pos =
            event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->pos();
        OnContextPopup(pos, handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    QsciScintilla::contextMenuEvent(event);
}

// Scintilla takes the non-characters (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF) for stray bytes and
// would delete one byte of them, leaving the rest of the character as bytes that are no text: a
// character is deleted whole. False where Scintilla's own step is the same (or there is a
// selection, which the command acts on instead).
bool SqlEditor::deleteWholeCharacter(TEditorCommand command)
{
    if (send(SCI_GETSELECTIONS) != 1 || !send(SCI_GETSELECTIONEMPTY))
        return false;
    const long pos = send(SCI_GETCURRENTPOS);
    const bool back = command == ecDeleteLastChar;
    const TEditorPositionMap::Character c = m_map.CharacterAround(back ? pos - 1 : pos + 1);
    if ((back ? c.End : c.Start) != pos || c.End - c.Start < 2 ||
        send(back ? SCI_POSITIONBEFORE : SCI_POSITIONAFTER, pos) == (back ? c.Start : c.End))
        return false;
    send(SCI_DELETERANGE, c.Start, c.End - c.Start);
    return true;
}

// Scintilla puts a caret inside such a character wherever it places one itself (a click on one
// of its byte boxes, a drag, a step, a word), and typing there would split it. Every caret and
// anchor found inside a character moves to an edge of it: a caret that stood on one edge
// before goes on to the other (a step over it), any other to the nearer edge.
void SqlEditor::keepSelectionOnCharacters(long caretBefore)
{
    bool moved = false;
    if (send(SCI_SELECTIONISRECTANGLE)) {
        const long caret = send(SCI_GETRECTANGULARSELECTIONCARET);
        const long anchor = send(SCI_GETRECTANGULARSELECTIONANCHOR);
        const long newCaret = m_map.OutsideCharacter(caret);
        const long newAnchor = m_map.OutsideCharacter(anchor);
        if (newCaret != caret || newAnchor != anchor) {
            send(SCI_SETRECTANGULARSELECTIONANCHOR, newAnchor);
            send(SCI_SETRECTANGULARSELECTIONCARET, newCaret);
            moved = true;
        }
    }
    const long selections = send(SCI_GETSELECTIONS);
    const long main = send(SCI_GETMAINSELECTION);
    for (long i = 0; i < selections; ++i) {
        const long caret = send(SCI_GETSELECTIONNCARET, i);
        const long anchor = send(SCI_GETSELECTIONNANCHOR, i);
        const long newCaret = m_map.OutsideCharacter(caret, i == main ? caretBefore : -1);
        // An empty selection stays empty.
        const long newAnchor = anchor == caret ? newCaret : m_map.OutsideCharacter(anchor);
        if (newCaret != caret)
            send(SCI_SETSELECTIONNCARET, i, newCaret);
        if (newAnchor != anchor)
            send(SCI_SETSELECTIONNANCHOR, i, newAnchor);
        moved = moved || newCaret != caret || newAnchor != anchor;
    }
    if (moved)
        send(SCI_CHOOSECARETX);
}

void SqlEditor::pageTopBottom(bool bottom, bool extend)
{
    const int top = TopLine();
    const int lines = std::max(LinesInWindow(), 1);
    const int target = bottom ? std::min(top + lines - 1, std::max(m_map.LineCount(), 1)) : top;
    const TBufferCoord anchor = anchorOf(this, m_map);
    TBufferCoord caret{CaretX(), target};
    if (!(m_options & eoScrollPastEol))
        caret = m_map.ClampToText(caret);
    setSelectionRaw(extend ? anchor : caret, caret);
}

void SqlEditor::ExecuteCommand(TEditorCommand command)
{
    const auto onCharacters = qScopeGuard(
        [this, before = send(SCI_GETCURRENTPOS)] { keepSelectionOnCharacters(before); });
    const bool enhanceHome = m_options & eoEnhanceHomeKey;
    if (m_selectionMode == smColumn) {
        // Extending a column selection keeps it a column selection.
        unsigned int rect = 0;
        switch (command) {
        case ecSelLeft:
            rect = SCI_CHARLEFTRECTEXTEND;
            break;
        case ecSelRight:
            rect = SCI_CHARRIGHTRECTEXTEND;
            break;
        case ecSelUp:
            rect = SCI_LINEUPRECTEXTEND;
            break;
        case ecSelDown:
            rect = SCI_LINEDOWNRECTEXTEND;
            break;
        case ecSelLineStart:
            rect = enhanceHome ? SCI_VCHOMERECTEXTEND : SCI_HOMERECTEXTEND;
            break;
        case ecSelLineEnd:
            rect = SCI_LINEENDRECTEXTEND;
            break;
        case ecSelPageUp:
            rect = SCI_PAGEUPRECTEXTEND;
            break;
        case ecSelPageDown:
            rect = SCI_PAGEDOWNRECTEXTEND;
            break;
        default:
            break;
        }
        if (rect) {
            send(rect);
            return;
        }
    }
    const bool extendsLines =
        m_selectionMode == smLine && command >= ecSelLeft && command <= ecSelEditorBottom;
    const TBufferCoord lineAnchor = extendsLines ? anchorOf(this, m_map) : TBufferCoord{};
    switch (command) {
    case ecNone:
        return;
    case ecLeft:
        send(SCI_CHARLEFT);
        break;
    case ecRight:
        send(SCI_CHARRIGHT);
        break;
    case ecUp:
        send(SCI_LINEUP);
        break;
    case ecDown:
        send(SCI_LINEDOWN);
        break;
    case ecWordLeft:
        send(SCI_WORDLEFT);
        break;
    case ecWordRight:
        send(SCI_WORDRIGHT);
        break;
    case ecLineStart:
        send(enhanceHome ? SCI_VCHOME : SCI_HOME);
        break;
    case ecLineEnd:
        send(SCI_LINEEND);
        break;
    case ecPageUp:
        send(SCI_PAGEUP);
        break;
    case ecPageDown:
        send(SCI_PAGEDOWN);
        break;
    case ecPageTop:
        pageTopBottom(false, false);
        break;
    case ecPageBottom:
        pageTopBottom(true, false);
        break;
    case ecEditorTop:
        send(SCI_DOCUMENTSTART);
        break;
    case ecEditorBottom:
        send(SCI_DOCUMENTEND);
        break;
    case ecSelLeft:
        send(SCI_CHARLEFTEXTEND);
        break;
    case ecSelRight:
        send(SCI_CHARRIGHTEXTEND);
        break;
    case ecSelUp:
        send(SCI_LINEUPEXTEND);
        break;
    case ecSelDown:
        send(SCI_LINEDOWNEXTEND);
        break;
    case ecSelWordLeft:
        send(SCI_WORDLEFTEXTEND);
        break;
    case ecSelWordRight:
        send(SCI_WORDRIGHTEXTEND);
        break;
    case ecSelLineStart:
        send(enhanceHome ? SCI_VCHOMEEXTEND : SCI_HOMEEXTEND);
        break;
    case ecSelLineEnd:
        send(SCI_LINEENDEXTEND);
        break;
    case ecSelPageUp:
        send(SCI_PAGEUPEXTEND);
        break;
    case ecSelPageDown:
        send(SCI_PAGEDOWNEXTEND);
        break;
    case ecSelPageTop:
        pageTopBottom(false, true);
        break;
    case ecSelPageBottom:
        pageTopBottom(true, true);
        break;
    case ecSelEditorTop:
        send(SCI_DOCUMENTSTARTEXTEND);
        break;
    case ecSelEditorBottom:
        send(SCI_DOCUMENTENDEXTEND);
        break;
    case ecScrollUp:
        send(SCI_LINESCROLLUP);
        break;
    case ecScrollDown:
        send(SCI_LINESCROLLDOWN);
        break;
    case ecToggleMode:
        send(SCI_EDITTOGGLEOVERTYPE);
        break;
    case ecCut:
        send(SCI_CUT);
        break;
    case ecCopy:
        send(SCI_COPY);
        break;
    case ecPaste:
        paste();
        break;
    case ecDeleteChar:
        if (!deleteWholeCharacter(command))
            send(SCI_CLEAR);
        break;
    case ecDeleteLastChar:
        if (!deleteWholeCharacter(command))
            send(SCI_DELETEBACK);
        break;
    case ecDeleteLastWord:
        send(SCI_DELWORDLEFT);
        break;
    case ecDeleteBOL:
        send(SCI_DELLINELEFT);
        break;
    case ecUndo:
        send(SCI_UNDO);
        break;
    case ecRedo:
        send(SCI_REDO);
        break;
    case ecLineBreak: {
        // The break and the indentation after it are one step to undo.
        BeginUndoBlock();
        const long typed = send(SCI_GETEOLMODE);
        const long kept = breakKeepingNeighbours(typed);
        if (kept != typed)
            send(SCI_SETEOLMODE, kept);
        send(SCI_NEWLINE);
        if (kept != typed)
            send(SCI_SETEOLMODE, typed);
        EndUndoBlock();
        break;
    }
    case ecTab:
        send(SCI_TAB);
        break;
    case ecShiftTab:
        send(SCI_BACKTAB);
        break;
    case ecBlockIndent:
        blockIndent(true);
        break;
    case ecBlockUnindent:
        blockIndent(false);
        break;
    case ecUpperCase:
    case ecLowerCase:
    case ecTitleCase:
    case ecToggleCase:
        caseCommand(command);
        break;
    default:
        if (command >= ecGotoMarker0 && command <= ecGotoMarker9)
            GotoBookMark(command - ecGotoMarker0);
        else if (command >= ecSetMarker0 && command <= ecSetMarker9)
            toggleBookMark(command - ecSetMarker0);
        break;
    }
    if (extendsLines) // a line selection stays whole lines
        setSelectionRaw(lineAnchor, CaretXY());
    FlushTextChange();
}

void SqlEditor::caseCommand(TEditorCommand command)
{
    if (ReadOnly())
        return;
    const TBufferCoord caret = CaretXY();
    TBufferCoord begin = BlockBegin();
    TBufferCoord end = BlockEnd();
    const bool hadSelection = SelAvail();
    if (!hadSelection && !WordBoundsAt(caret, begin, end))
        return;
    const QString text = TextRange(begin, end);
    QString result;
    switch (command) {
    case ecUpperCase:
        result = CharwiseUpperCase(text);
        break;
    case ecLowerCase:
        result = CharwiseLowerCase(text);
        break;
    case ecTitleCase: {
        result = CharwiseLowerCase(text);
        bool startOfWord = true;
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QChar c = result[i];
            if (c.isLetterOrNumber()) {
                if (startOfWord && !c.isSurrogate())
                    result[i] = QChar(c.toUpper().unicode());
                startOfWord = false;
            } else if (!c.isSurrogate()) {
                startOfWord = true;
            }
        }
        break;
    }
    default: {
        result = text;
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QChar c = result[i];
            if (c.isLower())
                result[i] = c.toUpper();
            else if (c.isUpper())
                result[i] = c.toLower();
        }
        break;
    }
    }
    if (result == text)
        return;
    BeginUndoBlock();
    ReplaceRange(begin, end, result);
    EndUndoBlock();
    // The case change keeps every position, so the selection stays as it was.
    if (hadSelection)
        SetCaretAndSelection(caret, begin, end);
    else
        SetCaretAndSelection(caret, caret, caret);
}

void SqlEditor::blockIndent(bool indent)
{
    if (ReadOnly() || LineCount() == 0)
        return;
    TBufferCoord begin = BlockBegin();
    TBufferCoord end = BlockEnd();
    const TBufferCoord caret = CaretXY();
    int last = end.Line;
    if (end.Line > begin.Line && end.Char == 1)
        --last;
    const QString blanks(m_blockIndent, u' ');
    int beginShift = 0;
    int endShift = 0;
    BeginUndoBlock();
    for (int line = begin.Line; line <= last; ++line) {
        int shift = 0;
        if (indent) {
            ReplaceRange({1, line}, {1, line}, blanks);
            shift = m_blockIndent;
        } else {
            const QString text = LineText(line);
            int n = 0;
            if (text.startsWith(u'\t'))
                n = 1;
            else
                while (n < m_blockIndent && n < text.size() && text[n] == u' ')
                    ++n;
            if (n > 0)
                ReplaceRange({1, line}, {n + 1, line}, QString());
            shift = -n;
        }
        if (line == begin.Line)
            beginShift = shift;
        if (line == end.Line)
            endShift = shift;
    }
    EndUndoBlock();
    auto moved = [](TBufferCoord p, int shift) {
        if (p.Char > 1 || shift > 0)
            p.Char = std::max(1, p.Char + shift);
        return p;
    };
    const TBufferCoord newBegin = moved(begin, beginShift);
    const TBufferCoord newEnd = moved(end, endShift);
    SetCaretAndSelection(caret == begin ? newBegin : newEnd, newBegin, newEnd);
}

// --- Update lock ---

void SqlEditor::BeginUpdate()
{
    if (m_updateCount++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void SqlEditor::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

// --- Highlighter ---

void SqlEditor::SetHighlighter(TSynKvSQLSyn *highlighter)
{
    if (Highlighter() == highlighter)
        return;
    FlushTextChange(); // the old lexer has seen every change
    TSqlEditorLexer *old = m_lexer;
    m_lexer = nullptr;
    if (highlighter) {
        m_lexer = new TSqlEditorLexer(highlighter, this);
        m_lexer->SetBaseColors(m_fontColor, m_editorColor);
        m_lexer->SetBaseFont(font());
    }
    setLexer(m_lexer);
    delete old;
    if (!m_lexer) {
        SetFontColor(m_fontColor);
        SetEditorColor(m_editorColor);
    }
    applyMargins();
}

TSynKvSQLSyn *SqlEditor::Highlighter() const
{
    return m_lexer ? m_lexer->Model() : nullptr;
}

int SqlEditor::LineStartRange(int line)
{
    return m_lexer ? m_lexer->RangeAtLineStart(line) : 0;
}

QList<TSqlToken> SqlEditor::LineTokens(int line)
{
    QList<TSqlToken> tokens;
    TSynKvSQLSyn *model = Highlighter();
    if (!model || line < 1 || line > m_map.LineCount())
        return tokens;
    model->ScanLine(LineText(line), LineStartRange(line), &tokens);
    return tokens;
}

bool SqlEditor::GetHighlighterAttriAt(TBufferCoord pos, TtkTokenKind &kind,
                                      THighlighterAttributes *&attribute, QString *token)
{
    TSynKvSQLSyn *model = Highlighter();
    if (!model || pos.Line < 1 || pos.Line > LineCount())
        return false;
    const QString text = LineText(pos.Line);
    const int index = pos.Char - 1;
    if (index < 0 || index >= text.size())
        return false;
    QList<TSqlToken> tokens;
    model->ScanLine(text, LineStartRange(pos.Line), &tokens);
    for (const TSqlToken &t : std::as_const(tokens)) {
        if (index >= t.Start && index < t.Start + t.Length) {
            kind = t.Kind;
            attribute = model->GetTokenAttribute(t.Kind);
            if (token)
                *token = text.mid(t.Start, t.Length);
            return true;
        }
    }
    return false;
}

bool SqlEditor::IsIdentChar(QStringView line, int index) const
{
    if (TSynKvSQLSyn *model = Highlighter())
        return model->IsIdentCharAt(line, index);
    if (index < 0 || index >= line.size())
        return false;
    const char16_t c = line[index].unicode();
    if (QChar::isLowSurrogate(c))
        return true;
    if (QChar::isHighSurrogate(c) && index + 1 < line.size())
        return isBasicIdentChar(QChar::surrogateToUcs4(c, line[index + 1].unicode()));
    return isBasicIdentChar(c);
}

bool SqlEditor::WordBoundsAt(TBufferCoord pos, TBufferCoord &start, TBufferCoord &end) const
{
    if (pos.Line < 1 || pos.Line > LineCount())
        return false;
    const QString text = LineText(pos.Line);
    int index = pos.Char - 1;
    if (!(index >= 0 && index < text.size() && IsIdentChar(text, index))) {
        --index; // the word just before the position
        if (!(index >= 0 && index < text.size() && IsIdentChar(text, index)))
            return false;
    }
    int first = index;
    while (first > 0 && IsIdentChar(text, first - 1))
        --first;
    int last = index + 1;
    while (last < text.size() && IsIdentChar(text, last))
        ++last;
    start = {first + 1, pos.Line};
    end = {last + 1, pos.Line};
    return true;
}

QString SqlEditor::WordAtCursor() const
{
    TBufferCoord start, end;
    if (!WordBoundsAt(CaretXY(), start, end))
        return QString();
    return LineText(start.Line).mid(start.Char - 1, end.Char - start.Char);
}

QList<int> SqlEditor::LineAttributes(int line, const QString &lineText)
{
    QList<int> attrs(lineText.size(), SqlNoAttribute);
    if (Highlighter())
        for (const TSqlToken &t : LineTokens(line))
            for (int i = t.Start; i < t.Start + t.Length && i < attrs.size(); ++i)
                attrs[i] = SqlAttributeOfToken(t.Kind);
    return attrs;
}

TBufferCoord SqlEditor::GetMatchingBracketEx(TBufferCoord pos, const QString &brackets,
                                             TEditorSearchDeadline *deadline)
{
    const TBufferCoord none{0, 0};
    if (pos.Line < 1 || pos.Line > LineCount())
        return none;
    QString text = LineText(pos.Line);
    const int index = pos.Char - 1;
    if (index < 0 || index >= text.size())
        return none;
    const qsizetype which = brackets.indexOf(text[index]);
    if (which < 0)
        return none;
    const QChar self = brackets[which];
    const QChar partner = brackets[which ^ 1];
    const bool forward = (which % 2) == 0;

    // Only brackets drawn like this one count.
    QList<int> attrs = LineAttributes(pos.Line, text);
    const int wanted = attrs.value(index, SqlNoAttribute);
    int depth = 1;
    int line = pos.Line;
    int i = index;
    const int lines = LineCount();
    for (;;) {
        i += forward ? 1 : -1;
        while (i < 0 || i >= text.size()) {
            line += forward ? 1 : -1;
            if (line < 1 || line > lines || (deadline && deadline->Expired()))
                return none;
            text = LineText(line);
            attrs.clear(); // read only when the line holds one of the two brackets
            i = forward ? 0 : int(text.size()) - 1;
        }
        const QChar c = text[i];
        if (c != self && c != partner)
            continue;
        if (attrs.isEmpty())
            attrs = LineAttributes(line, text);
        if (attrs.value(i, SqlNoAttribute) != wanted)
            continue;
        if (c == self)
            ++depth;
        else if (--depth == 0)
            return {i + 1, line};
    }
}

// --- Notifications ---

void SqlEditor::onModified(int position, int modificationType, const char *text, int length, int,
                           int, int, int, int, int)
{
    if (modificationType & SC_MOD_INSERTCHECK) {
        if (m_keepOwnInsert) {
            m_keepOwnInsert = false;
            keepNeighbouringBreaks(position, position, m_ownInsert);
            send(SCI_CHANGEINSERTION, m_ownInsert.size(),
                 reinterpret_cast<long>(m_ownInsert.constData()));
        } else if (m_keepNeighbours) {
            m_keepNeighbours = false;
            if (length == m_ownInsert.size() &&
                keepNeighbouringBreaks(position, position, m_ownInsert))
                send(SCI_CHANGEINSERTION, m_ownInsert.size(),
                     reinterpret_cast<long>(m_ownInsert.constData()));
        }
        return;
    }
    if (!(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // The change before this one is complete now. Scintilla is inside this change, so only
    // our own records follow it here; nothing that could change the text runs.
    takePendingChange();
    m_pending.Active = true;
    m_pending.Loading = m_loading;
    m_pending.Line = int(send(SCI_LINEFROMPOSITION, position));
    m_pending.LinesBefore = int(send(SCI_GETLINECOUNT));
    m_pending.Accessible = QAccessible::isActive();
    if (m_pending.Accessible) {
        m_pending.Insertion = modificationType & SC_MOD_BEFOREINSERT;
        m_pending.Offset = m_map.ToCharIndex(m_map.ToCoord(position));
        if (!m_pending.Insertion)
            text = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, position, length));
        m_pending.Text = text ? KeptBytesUtf8::Decode(QByteArrayView(text, length)) : QString();
    }
}

void SqlEditor::takePendingChange()
{
    if (!m_pending.Active)
        return;
    const PendingChange change = m_pending;
    m_pending.Active = false;
    const int linesAdded = int(send(SCI_GETLINECOUNT)) - change.LinesBefore;
    if (!change.Loading) {
        // Change tracker: every line the change touched.
        const long last = change.Line + std::max(linesAdded, 0);
        for (long l = change.Line; l <= last; ++l) {
            const long markers = send(SCI_MARKERGET, l);
            if (!(markers & (1 << markerChanged))) {
                if (markers & (1 << markerSaved))
                    send(SCI_MARKERDELETE, l, markerSaved);
                send(SCI_MARKERADD, l, markerChanged);
            }
        }
    }
    if (m_lexer)
        m_lexer->TextModified(change.Line, linesAdded);
    if (change.Accessible && QAccessible::isActive()) {
        if (change.Insertion) {
            QAccessibleTextInsertEvent event(this, change.Offset, change.Text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(this, change.Offset, change.Text);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_owesTextChanged = true;
    m_owesLinesChanged = m_owesLinesChanged || linesAdded != 0;
}

void SqlEditor::FlushTextChange()
{
    takePendingChange();
    if (m_owesTextChanged) {
        m_owesTextChanged = false;
        emit textChanged();
    }
    if (m_owesLinesChanged) {
        m_owesLinesChanged = false;
        emit linesChanged();
    }
}

void SqlEditor::onUpdateUi(int updated)
{
    if (!(updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)))
        return;
    // Scintilla's own moves between events too (a drag scrolling the view on its timer).
    keepSelectionOnCharacters();
    // The tracked scroll width only ever grows: once the text is gone it starts again, or the
    // empty editor would keep the scroll bar of a long line deleted.
    if ((updated & SC_UPDATE_CONTENT) && send(SCI_GETLENGTH) == 0 && send(SCI_GETSCROLLWIDTH) > 1) {
        send(SCI_SETSCROLLWIDTH, 1);
        send(SCI_SETXOFFSET, 0);
    }
    const TBufferCoord caret = CaretXY();
    const bool selAvail = SelAvail();
    int changes = 0;
    if (caret.Char != m_lastCaret.Char)
        changes |= scCaretX;
    if (caret.Line != m_lastCaret.Line)
        changes |= scCaretY;
    if (selAvail || selAvail != m_lastSelAvail)
        changes |= scSelection;
    m_lastCaret = caret;
    m_lastSelAvail = selAvail;
    if ((changes & (scCaretX | scCaretY)) && QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, m_map.ToCharIndex(caret));
        QAccessible::updateAccessibility(&event);
    }
    if (changes)
        emit statusChanged(changes);
}

// --- Bulk edits ---

void SqlEditor::BeginBulkEdit()
{
    if (m_bulkEdits++ > 0)
        return;
    FlushTextChange();
    send(SCI_SETMODEVENTMASK, 0);
}

void SqlEditor::EndBulkEdit(const std::vector<int> &changedLines, int linesAdded)
{
    if (m_bulkEdits == 0 || --m_bulkEdits > 0)
        return;
    send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    send(SCI_CHOOSECARETX);
    onUpdateUi(SC_UPDATE_SELECTION);
    if (changedLines.empty())
        return;
    int first = changedLines.front();
    int last = first;
    for (const int line : changedLines) {
        first = std::min(first, line);
        last = std::max(last, line);
        const long markers = send(SCI_MARKERGET, line - 1);
        if (!(markers & (1 << markerChanged))) {
            if (markers & (1 << markerSaved))
                send(SCI_MARKERDELETE, line - 1, markerSaved);
            send(SCI_MARKERADD, line - 1, markerChanged);
        }
    }
    if (m_lexer) {
        m_lexer->TextModified(first - 1, linesAdded);
        m_lexer->TextModified(last - 1, 0);
    }
    m_owesTextChanged = true;
    m_owesLinesChanged = m_owesLinesChanged || linesAdded != 0;
    FlushTextChange();
}
