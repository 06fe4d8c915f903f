#pragma once

#include "EditorKeystrokes.h"
#include "EditorPositionMap.h"
#include "EditorTypes.h"
#include "editoraids/highlighter/SqlHighlighterTypes.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class TSynKvSQLSyn;
class THighlighterAttributes;
class TSqlEditorLexer;
class TEditorSearchDeadline;

// The SQL editor control: QScintilla behind the interface the editor routines, the query tab
// and the pop-ups use. All positions are TBufferCoord (Char, Line from 1, UTF-16 units; Char
// may lie past the line's end). The document holds the text as its file does: each line keeps
// its own break (CR LF, LF or CR; U+2028 stays inside its line) and bytes that are not UTF-8
// stay as they are (U+DC80..U+DCFF in a QString, see KeptBytesUtf8). Save, the runner and every
// edit read and write that one text.
class SqlEditor : public QsciScintilla
{
    Q_OBJECT
public:
    // Bits of statusChanged.
    enum StatusChange
    {
        scCaretX = 1,
        scCaretY = 2,
        scSelection = 4,
        scModified = 8
    };
    // Line-break kinds (the order of the file formats).
    enum LineBreakFormat
    {
        lbfCRLF = 0,
        lbfLF = 1,
        lbfCR = 2,
        lbfUnicodeLineSeparator = 3
    };

    explicit SqlEditor(QWidget *parent = nullptr);
    ~SqlEditor() override;

    // --- Text ---
    QString Text() const;
    // The document as it holds the text (KeptBytesUtf8), valid until the next change.
    QByteArrayView DocumentBytes() const;
    // Replaces the whole text (one undoable change); the first line break found sets
    // LineBreakFormat (CR LF when there is none) and with it the break Enter types.
    void SetText(const QString &text);
    // Like SetText, but not undoable and leaving the editor unmodified (loading a file).
    // Hand the text over (std::move) for it to be freed before the document takes its bytes.
    // A text of kPlainTextBytes or more is shown without colours (PlainDocument).
    void LoadText(QString text);
    // LoadText for a text already in the document's form (KeptBytesUtf8, as a file of ASCII
    // or well-formed UTF-8 is): Fill hands the bytes to the function it is given, in parts
    // that never cut a character, about Size in all.
    using TAppend = std::function<void(QByteArrayView)>;
    using TFill = std::function<void(const TAppend &)>;
    void LoadBytes(qsizetype size, const TFill &fill);
    // True while the document holds a text loaded without colours: colouring costs a byte
    // for each byte of the text, as much memory again as the text, where a script of that size
    // is run rather than read.
    bool PlainDocument() const { return m_plainDocument; }
    static constexpr qsizetype kPlainTextBytes = 32 << 20;
    int LineCount() const;            // 0 for an empty text
    QString LineText(int line) const; // without its line break; empty outside the text
    int LineLength(int line) const;
    QStringList Lines() const;
    int TextLength() const; // UTF-16 units
    int GetLineBreakFormat() const { return m_lineBreakFormat; }
    void SetLineBreakFormat(int format);
    // The break a new line takes: the text's main one (CR LF when that is U+2028, which the
    // editor shows inside its line).
    QString LineBreak() const;
    // The break that ends a line (from 1) as the text holds it; empty after the last line.
    QString LineBreakAfter(int line) const;
    static QString LineBreakText(int kind);
    // Text between two positions (in either order).
    QString TextRange(TBufferCoord from, TBufferCoord to) const;
    // The text between two 0-based UTF-16 offsets of Text(), line breaks as the text holds them.
    QString TextBetween(int from, int to) const;
    // Replaces the text between two positions; the caret ends after the new text, which is
    // put in as it is (its own line breaks and stray bytes).
    void ReplaceRange(TBufferCoord from, TBufferCoord to, const QString &text);

    // --- Caret and selection ---
    TBufferCoord CaretXY() const;
    void SetCaretXY(TBufferCoord pos); // collapses the selection, scrolls the caret into view
    int CaretX() const { return CaretXY().Char; }
    int CaretY() const { return CaretXY().Line; }
    TBufferCoord BlockBegin() const; // the smaller end of the selection
    TBufferCoord BlockEnd() const;   // the larger end
    // Caret and selection in one step: the end that is not the caret becomes the anchor.
    void SetCaretAndSelection(TBufferCoord caret, TBufferCoord blockBegin, TBufferCoord blockEnd);
    bool SelAvail() const;
    QString SelText() const;
    void SetSelText(const QString &text); // replaces the selection (one undoable change)
    int SelLength() const;                // UTF-16 units of the selected text
    TSynSelectionMode SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(TSynSelectionMode mode);
    void SelectAll();
    // Pastes the program's own copies byte for byte; text from other programs takes the
    // text's main line break.
    void paste() override;
    // The column a person counts at a position: characters from the line's start, a character
    // outside the Basic Multilingual Plane counting one (Char counts its two UTF-16 units).
    int DisplayColumn(TBufferCoord pos) const;
    int RowColToCharIndex(TBufferCoord pos) const;
    TBufferCoord CharIndexToRowCol(int index) const;
    const TEditorPositionMap &PositionMap() const { return m_map; }

    // --- View ---
    int TopLine() const;
    void SetTopLine(int line);
    int LinesInWindow() const;
    void EnsureCursorPosVisible();
    // After long lines were replaced by shorter ones: the scroll width starts again from the
    // lines there are, and the view shows the caret as far left as it can.
    void ScrollCaretFromLeft();
    // Top-left pixel of a position in the editor's viewport.
    QPoint RowColumnToPixels(TBufferCoord pos) const;
    int LineHeight() const;

    // --- Undo ---
    void BeginUndoBlock();
    void EndUndoBlock();
    void Undo()
    {
        undo();
        FlushTextChange();
    }
    void Redo()
    {
        redo();
        FlushTextChange();
    }
    bool CanUndo() const { return isUndoAvailable(); }
    bool CanRedo() const { return isRedoAvailable(); }
    void ClearUndo();
    void LockUndo(); // changes are not recorded until UnlockUndo
    void UnlockUndo();

    // --- State and options ---
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    bool Modified() const { return isModified() || m_forcedModified; }
    void SetModified(bool value);
    TEditorOptions Options() const { return m_options; }
    void SetOptions(TEditorOptions options);
    int TabWidth() const { return tabWidth(); }
    void SetTabWidth(int width);
    int BlockIndent() const { return m_blockIndent; }
    void SetBlockIndent(int width) { m_blockIndent = width; }

    // --- Bookmarks 0 to 9 ---
    void SetBookMark(int number, TBufferCoord pos);
    bool GetBookMark(int number, TBufferCoord &pos) const;
    void ClearBookMark(int number);
    void GotoBookMark(int number);

    // --- Gutter bands: marks, line numbers, change tracker, margin ---
    void SetGutterVisible(bool visible);
    bool GutterVisible() const { return m_gutterVisible; }
    void SetMarksVisible(bool visible);
    bool MarksVisible() const { return m_marksVisible; }
    void SetLineNumbersVisible(bool visible);
    bool LineNumbersVisible() const { return m_lineNumbersVisible; }
    void SetChangeTrackerVisible(bool visible);
    bool ChangeTrackerVisible() const { return m_changeTrackerVisible; }
    void SetChangeTrackerBackground(TGutterBandBackground background);
    TGutterBandBackground ChangeTrackerBackground() const { return m_changeTrackerBackground; }
    void SetMarginBandVisible(bool visible);
    bool MarginBandVisible() const { return m_marginBandVisible; }
    // Lines changed since loading (and not saved yet / saved): for the change tracker.
    bool IsLineChanged(int line) const;
    bool IsLineSavedChange(int line) const;

    // --- Appearance ---
    void SetEditorColor(const QColor &color);
    QColor EditorColor() const { return m_editorColor; }
    void SetFontColor(const QColor &color);
    QColor FontColor() const { return m_fontColor; }
    void SetEditorFont(const QFont &font);
    void SetSelectionColors(const QColor &text, const QColor &background);
    void SetSelectionAlpha(double opacity); // 0 transparent .. 1 opaque
    double SelectionAlpha() const { return m_selectionAlpha; }
    void SetGutterColors(const QColor &background, const QColor &text, const QColor &border);
    QColor GutterColor() const { return m_gutterColor; }
    QColor GutterFontColor() const { return m_gutterFontColor; }
    QColor GutterBorderColor() const { return m_gutterBorderColor; }
    // Whether the selection colour runs to the window's edge after a line's end.
    void SetSelectionFillsLines(bool fill);
    // Draws the characters at the given positions in a colour (bracket highlighting); an
    // empty list removes it.
    void SetHighlightedChars(const QList<TBufferCoord> &positions, const QColor &color);

    // --- Keys and commands ---
    TEditorKeystrokes &Keystrokes() { return m_keystrokes; }
    void ExecuteCommand(TEditorCommand command);
    // Runs first for every key press; setting key to 0 consumes it.
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Key-press hooks for helpers that share the editor (pop-ups, shortcuts that must win over
    // the key table). Before-hooks are asked in the order added, ahead of OnKeyDown and the key
    // table; one returning true consumes the key. After-hooks run once the editor has handled a
    // key it did not consume (the typed text is in the document). The id removes a hook.
    using KeyPressHook = std::function<bool(QKeyEvent *event)>;
    using KeyPressedHook = std::function<void(QKeyEvent *event)>;
    int AddKeyPressHook(KeyPressHook hook);
    int AddKeyPressedHook(KeyPressedHook hook);
    void RemoveKeyHook(int id);
    // Asked before the editor's own context menu; mousePos is (-1, -1) from the keyboard.
    // Setting handled to true keeps the editor's menu closed.
    std::function<void(QPoint mousePos, bool &handled)> OnContextPopup;

    // --- Update lock: no painting until the outermost EndUpdate ---
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }

    // --- Highlighter ---
    void SetHighlighter(TSynKvSQLSyn *highlighter);
    TSynKvSQLSyn *Highlighter() const;
    // Token kind, attribute and token text at a position; false without a highlighter or
    // outside the text.
    bool GetHighlighterAttriAt(TBufferCoord pos, TtkTokenKind &kind,
                               THighlighterAttributes *&attribute, QString *token = nullptr);
    // Tokens of a line from its start range (styling the lines before it when needed).
    QList<TSqlToken> LineTokens(int line);
    int LineStartRange(int line);
    // Identifier characters: the highlighter's rule, else letters, digits and "_".
    bool IsIdentChar(QStringView line, int index) const;
    // Word at or just before a position: start and end (end exclusive); false when none.
    bool WordBoundsAt(TBufferCoord pos, TBufferCoord &start, TBufferCoord &end) const;
    QString WordAtCursor() const;
    // Partner of the bracket at a position, skipping brackets of a different highlighter
    // attribute (in strings or comments); (0, 0) when none, or when the deadline (looked at
    // before each further line) passes first.
    TBufferCoord GetMatchingBracketEx(TBufferCoord pos, const QString &brackets,
                                      TEditorSearchDeadline *deadline = nullptr);
    // Highlighter attribute of each character of a line (SqlNoAttribute without a
    // highlighter).
    QList<int> LineAttributes(int line, const QString &lineText);

    TSqlEditorLexer *SqlLexer() const { return m_lexer; }

    // Brings the change tracker and the highlighter up to date with the last change and sends
    // QScintilla's textChanged and linesChanged for it, when that has not happened yet.
    // Scintilla tells of each change before making it (see onModified), so its outcome is
    // taken up at the next change, and the signals follow at the end of the key or command,
    // before painting, or when something asks for the changed state.
    void FlushTextChange();

    // --- Bulk edits (Replace All) ---
    // Between the two calls Scintilla sends no change notices, so an edit far down a large
    // script costs no more than one at its top. EndBulkEdit is given every line (from 1, in the
    // text as it is now) the edits touched and the lines they added (negative: removed): the
    // change tracker marks them, the highlighter rescans them, the change signals follow.
    void BeginBulkEdit();
    void EndBulkEdit(const std::vector<int> &changedLines, int linesAdded);
    bool InBulkEdit() const { return m_bulkEdits > 0; }

signals:
    void statusChanged(int changes);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void handleKeyPress(QKeyEvent *event);
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Copies carry the editor's bytes beside the UTF-8 text (see paste).
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    // A drop and a middle-button paste of our own copy put its bytes in as they are, as paste
    // does; QScintilla's own path converts their line breaks to the main one.
    void dropEvent(QDropEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    long send(unsigned int msg, unsigned long w = 0, long l = 0) const;
    void setDocumentText(const QString &text);
    void setDocumentBytes(const QByteArray &bytes);
    void fillDocument(qsizetype size, const TFill &fill);
    // A new empty document, with colours or without (Scintilla's styles), that keeps the
    // old one's settings.
    void usePlainDocument(bool plain);
    void setSelectionRaw(TBufferCoord anchor, TBufferCoord caret);
    long breakKeepingNeighbours(long eolMode) const;
    // Runs Insert (QScintilla's paste, drop or selection paste of Source). When Source is our
    // own copy and OwnBytes is set, the one insertion it makes takes the copy's own bytes;
    // either keeps the lone breaks beside it (keepNeighbouringBreaks).
    void insertFromMime(const QMimeData *source, const std::function<void()> &insert,
                        bool ownBytes = true);
    // Text going in between Before and After (one position for an insertion).
    bool keepNeighbouringBreaks(long before, long after, QByteArray &text) const;
    // Handle runs QScintilla's own handling; the middle button's paste keeps our bytes.
    void mouseButtonEvent(QMouseEvent *event, const std::function<void()> &handle);
    void applyMargins();
    void applySelectionForeground();
    void updateLineNumberWidth();
    void pageTopBottom(bool bottom, bool extend);
    bool deleteWholeCharacter(TEditorCommand command);
    // Moves carets and anchors Scintilla left inside a character to its edges; caretBefore is
    // where the main caret stood before the action (-1: unknown).
    void keepSelectionOnCharacters(long caretBefore = -1);
    // Frames each character on screen that Scintilla draws as stray bytes (see paintEvent).
    void markWholeCharacters();
    void caseCommand(TEditorCommand command);
    void blockIndent(bool indent);
    void toggleBookMark(int number);
    void defineBookmarkImages();
    void onModified(int position, int modificationType, const char *text, int length,
                    int linesAdded, int line, int, int, int, int);
    void onUpdateUi(int updated);
    // Takes up the change announced last (markers, highlighter); owes its signals.
    void takePendingChange();

    // A change Scintilla announced and has made since, not handed on yet.
    struct PendingChange
    {
        bool Active = false;
        bool Loading = false;
        int Line = 0;        // from 0
        int LinesBefore = 0; // the document's line count before the change
        // For assistive tools, only while one is running: where the change starts (UTF-16
        // offset), and the text inserted or removed.
        bool Accessible = false;
        bool Insertion = false;
        int Offset = 0;
        QString Text;
    };

    TEditorPositionMap m_map;
    TEditorKeystrokes m_keystrokes;
    std::vector<std::pair<int, KeyPressHook>> m_keyPressHooks;
    std::vector<std::pair<int, KeyPressedHook>> m_keyPressedHooks;
    int m_nextKeyHookId = 1;
    TSqlEditorLexer *m_lexer = nullptr;
    TEditorOptions m_options = 0;
    TSynSelectionMode m_selectionMode = smNormal;
    int m_lineBreakFormat = lbfCRLF;
    int m_blockIndent = 2;
    int m_updateCount = 0;
    int m_undoBlocks = 0;
    bool m_loading = false;
    bool m_plainDocument = false;
    bool m_gutterVisible = true;
    bool m_marksVisible = true;
    bool m_lineNumbersVisible = true;
    bool m_changeTrackerVisible = false;
    bool m_marginBandVisible = true;
    TGutterBandBackground m_changeTrackerBackground = gbbGutter;
    QColor m_editorColor = Qt::white;
    QColor m_fontColor = Qt::black;
    QColor m_gutterColor;
    QColor m_gutterFontColor;
    QColor m_gutterBorderColor;
    double m_selectionAlpha = 1.0;
    QColor m_selectionText; // the selection's text colour while it is opaque
    TBufferCoord m_lastCaret;
    bool m_lastSelAvail = false;
    int m_lineNumberDigits = 0;
    int m_bookmarkChars[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool m_forcedModified = false;
    int m_undoLocks = 0;
    PendingChange m_pending;
    bool m_owesTextChanged = false;
    bool m_owesLinesChanged = false;
    int m_marksWidth = 16;
    QString m_bookmarkImagesKey;
    int m_bulkEdits = 0;
    QByteArray m_ownInsert; // the bytes the next insertion takes or checks (insertFromMime)
    bool m_keepOwnInsert = false;
    bool m_keepNeighbours = false; // the next insertion is another program's text
};
