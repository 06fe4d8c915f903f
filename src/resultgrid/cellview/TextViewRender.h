#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// The text viewer's views, in the order of its view list.
enum TTextViewKind
{
    tvkText,      // UTF-16 little-endian text
    tvkTextCodes, // the same with tabs, line breaks and control characters made visible
    tvkHex,       // hexadecimal dump, 16 bytes a line
    tvkUtf8,      // UTF-8 text (the hex dump when the bytes are not UTF-8)
    tvkUtf16,     // UTF-16 little-endian text without word wrap
    tvkAnsi       // Windows-1252 text
};

// Receives rendered text in pieces: UTF-8 with CR LF line breaks only, so it can be appended
// to the editor as it is.
using TTextChunkSink = std::function<void(QByteArrayView Utf8)>;

// Turns a cell's bytes into the text of each view, without widgets. The hex dump and the text
// with codes are written in one pass into a piece of ChunkSize bytes that is handed on and
// reused, so a large value is never held a second time as a whole.
class TTextViewRender
{
public:
    static constexpr qsizetype ChunkSize = 1 << 20;

    static QStringList ViewNames();

    // "XX " per byte, CR LF after every 16th byte: 3 n + 2 (n div 16) characters.
    static qint64 HexLength(qint64 ByteCount);
    // Where the caret goes in the dump for the byte at ByteOffset.
    static qint64 HexCaret(qint64 ByteOffset) { return HexLength(ByteOffset); }
    static void WriteHex(QByteArrayView Data, const TTextChunkSink &Sink);

    // TAB becomes {>>}, CR {CR}, LF {LF} and a line break, another control character U+25A1.
    // Returns the UTF-16 length written; Caret (when given) receives the offset after the
    // rewritten form of the character before SourceCaret.
    static qint64 WriteTextCodes(QStringView Text, qsizetype SourceCaret, qint64 *Caret,
                                 const TTextChunkSink &Sink);

    static QString Utf16Text(QByteArrayView Data);
    // False (and Text untouched) when the bytes are not valid UTF-8; stops at the first fault.
    static bool Utf8Text(QByteArrayView Data, QString &Text);
    static QString AnsiText(QByteArrayView Data);
};
