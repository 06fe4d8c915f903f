/*
 * Renders a cell's raw bytes in two ways: the hex dump and the text with visible codes go to a
 * caller's sink piece by piece, while the plain decodings come back as one QString. The pieces are
 * views of buffers that are reused or dropped after the call, so a sink has to consume each one
 * before it returns. HexLength and WriteHex describe the same layout and must change together, or
 * caret offsets stop matching the dump.
 */
#include "resultgrid/cellview/TextViewRender.h"

#include "foundation/encoding/Encoding.h"

#include <QStringDecoder>

#include <algorithm>

QStringList TTextViewRender::ViewNames()
{
    return {QStringLiteral("Text View"),  QStringLiteral("Text w/ ASCII Codes View"),
            QStringLiteral("HEX View"),   QStringLiteral("UTF8 View"),
            QStringLiteral("UTF16 View"), QStringLiteral("Ansi View")};
}

qint64 TTextViewRender::HexLength(qint64 ByteCount)
{
    // The integer division counts full lines only, as an unfinished last line gets no line break:
    // 20 bytes give 60 + 2 = 62 characters.
    return 3 * ByteCount + 2 * (ByteCount / 16);
}

void TTextViewRender::WriteHex(QByteArrayView Data, const TTextChunkSink &Sink)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Whole lines of 50 characters per piece.
    constexpr qsizetype lineBytes = 16;
    constexpr qsizetype lineChars = 3 * 16 + 2;
    // 1048576 / 50 rounds down to 20971 lines, so a full piece takes 335536 bytes of data and the
    // buffer is never overrun.
    constexpr qsizetype linesPerChunk = ChunkSize / lineChars;
    QByteArray chunk(linesPerChunk * lineChars, Qt::Uninitialized);
    // Unsigned, because a byte from 0x80 up would otherwise shift to a negative index into digits.
    const auto *p = reinterpret_cast<const unsigned char *>(Data.data());
    const qsizetype n = Data.size();
    qsizetype i = 0;
    while (i < n) {
        char *out = chunk.data();
        const qsizetype stop = std::min(n, i + linesPerChunk * lineBytes);
        for (; i < stop; ++i) {
            *out++ = digits[p[i] >> 4];
            *out++ = digits[p[i] & 15];
            *out++ = ' ';
            // i counts from the start of the data, which also fits the piece since each piece
            // starts at a multiple of 16.
            if ((i + 1) % lineBytes == 0) {
                *out++ = '\r';
                *out++ = '\n';
            }
        }
        Sink(QByteArrayView(chunk.constData(), out - chunk.constData()));
    }
}

qint64 TTextViewRender::WriteTextCodes(QStringView Text, qsizetype SourceCaret, qint64 *Caret,
                                       const TTextChunkSink &Sink)
{
    static const QString tab = QStringLiteral("{>>}");
    static const QString cr = QStringLiteral("{CR}");
    static const QString lf = QStringLiteral("{LF}\r\n");
    QString piece;
    piece.reserve(ChunkSize / 2 + 16);
    qint64 written = 0;
    const auto flush = [&] {
        // Counted in UTF-16 units before the conversion, the unit Caret and the return value use.
        written += piece.size();
        Sink(QByteArrayView(piece.toUtf8()));
        piece.clear();
    };
    if (Caret)
        *Caret = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\t')
            piece += tab;
        else if (c == u'\r')
            piece += cr;
        else if (c == u'\n')
            piece += lf;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            piece += QChar(0x25A1);
        else
            piece += c;
        // For "a", TAB, "b" and SourceCaret 2 this gives 1 + 4 = 5. A SourceCaret of 0 or beyond
        // the text matches no character and leaves the 0 set above.
        if (Caret && i + 1 == SourceCaret)
            *Caret = written + piece.size();
        // Never between the two halves of a surrogate pair.
        if (piece.size() >= ChunkSize / 2 && !c.isHighSurrogate())
            flush();
    }
    if (!piece.isEmpty())
        flush();
    return written;
}

QString TTextViewRender::Utf16Text(QByteArrayView Data)
{
    return TEncoding::Unicode().GetString(Data);
}

bool TTextViewRender::Utf8Text(QByteArrayView Data, QString &Text)
{
    // In pieces cut between characters, so random bytes fail at once instead of after
    // decoding them all; each piece must be complete, so a sequence cut off at the end fails.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString result;
    // UTF-8 never takes fewer bytes than the text takes UTF-16 units, so this is enough for the
    // whole result.
    result.reserve(Data.size());
    qsizetype at = 0;
    while (at < Data.size()) {
        qsizetype end = std::min(at + ChunkSize, Data.size());
        // Back off continuation bytes (10xxxxxx) to the start of the character.
        for (int k = 0; k < 3 && end < Data.size() && end > at + 1 &&
                        (static_cast<unsigned char>(Data[end]) & 0xC0) == 0x80;
             ++k)
            --end;
        result += decoder.decode(Data.sliced(at, end - at));
        if (decoder.hasError())
            return false;
        at = end;
    }
    Text = std::move(result);
    return true;
}

QString TTextViewRender::AnsiText(QByteArrayView Data)
{
    return TEncoding::ANSI().GetString(Data);
}
