#include "EditorPositionMap.h"
#include "platform/KeptBytesUtf8.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using Sci = QsciScintillaBase;

void TEditorPositionMap::Attach()
{
    m_sci->SendScintilla(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
    m_sci->SendScintilla(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
    m_sci->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

int TEditorPositionMap::LineCount() const
{
    return int(m_sci->SendScintilla(Sci::SCI_GETLINECOUNT));
}

long TEditorPositionMap::lineStart(int line0) const
{
    return m_sci->SendScintilla(Sci::SCI_POSITIONFROMLINE, (unsigned long)line0);
}

long TEditorPositionMap::lineEnd(int line0) const
{
    return m_sci->SendScintilla(Sci::SCI_GETLINEENDPOSITION, (unsigned long)line0);
}

long TEditorPositionMap::lineIndex(int line0) const
{
    return m_sci->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, (unsigned long)line0,
                                long(Sci::SC_LINECHARACTERINDEX_UTF16));
}

int TEditorPositionMap::LineLength(int line) const
{
    const int lines = LineCount();
    if (line < 1 || line > lines)
        return 0;
    // The index holds one entry past the last line, the text's whole length; the last line has
    // no break after it. (Counting its units would walk it: seconds on a line of megabytes.)
    if (line == lines)
        return int(lineIndex(line) - lineIndex(line - 1));
    // The line break is one byte per UTF-16 unit, so its byte length is its unit length.
    const long breakLength = lineStart(line) - lineEnd(line - 1);
    return int(lineIndex(line) - lineIndex(line - 1) - breakLength);
}

int TEditorPositionMap::TextLength() const
{
    const int last = LineCount() - 1;
    return int(lineIndex(last)) + LineLength(last + 1);
}

TEditorPositionMap::Position TEditorPositionMap::ToPosition(TBufferCoord coord) const
{
    const int lines = LineCount();
    const int line = std::clamp(coord.Line, 1, lines);
    const int units = std::max(coord.Char - 1, 0);
    const long start = lineStart(line - 1);
    const int length = LineLength(line);
    if (units >= length)
        return {lineEnd(line - 1), long(units - length)};
    if (units == 0)
        return {start, 0};
    // Counted here: Scintilla counts U+FFFF, U+10FFFF and the other non-characters byte by
    // byte.
    const long pos = walkUnits(line - 1, start, units);
    if (pos >= start && pos <= lineEnd(line - 1))
        return {pos, 0};
    // The target lies inside a surrogate pair: snap back to the pair's start.
    const long before = walkUnits(line - 1, start, units - 1);
    if (before >= start)
        return {before, 0};
    return {m_sci->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, (unsigned long)start,
                                 long(units - 1)),
            0};
}

TBufferCoord TEditorPositionMap::ToCoord(long pos, long virtualSpace) const
{
    const long line0 = m_sci->SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)pos);
    const long start = lineStart(int(line0));
    return {int(countUnits(start, pos) + 1 + virtualSpace), int(line0 + 1)};
}

TBufferCoord TEditorPositionMap::ClampToText(TBufferCoord coord) const
{
    const int line = std::clamp(coord.Line, 1, LineCount());
    return {std::clamp(coord.Char, 1, LineLength(line) + 1), line};
}

int TEditorPositionMap::ToCharIndex(TBufferCoord coord) const
{
    const int line = std::clamp(coord.Line, 1, LineCount());
    return int(lineIndex(line - 1)) + std::max(coord.Char - 1, 0);
}

TBufferCoord TEditorPositionMap::FromCharIndex(int index) const
{
    index = std::clamp(index, 0, TextLength());
    const long line0 = m_sci->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, (unsigned long)index,
                                            long(Sci::SC_LINECHARACTERINDEX_UTF16));
    return {int(index - lineIndex(int(line0)) + 1), int(line0 + 1)};
}

long TEditorPositionMap::BytePositionOfCharIndex(int index) const
{
    if (index >= TextLength())
        return m_sci->SendScintilla(Sci::SCI_GETLENGTH);
    index = std::max(index, 0);
    const long line0 = m_sci->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, (unsigned long)index,
                                            long(Sci::SC_LINECHARACTERINDEX_UTF16));
    const long start = lineStart(int(line0));
    const long units = index - lineIndex(int(line0));
    if (units == 0)
        return start;
    // A line with as many bytes as UTF-16 units holds one-byte characters only, so the offset
    // is the byte count; Scintilla would walk the line from its start (seconds on a line of
    // megabytes, for each statement a script takes from it).
    if (lineEnd(int(line0)) - start == LineLength(int(line0) + 1))
        return start + units;
    const long pos = walkUnits(int(line0), start, units);
    if (pos >= 0)
        return pos;
    return m_sci->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, (unsigned long)start, units);
}

TEditorPositionMap::Character TEditorPositionMap::CharacterAround(long pos) const
{
    // Byte by byte: asking for a range of the text could move the document's gap.
    const auto byteAt = [this](long p) {
        return static_cast<unsigned char>(
            m_sci->SendScintilla(Sci::SCI_GETCHARAT, (unsigned long)p));
    };
    const long length = m_sci->SendScintilla(Sci::SCI_GETLENGTH);
    if (pos <= 0 || pos >= length)
        return {pos, pos};
    for (long start = pos - 1; start >= std::max(0L, pos - 3); --start) {
        const unsigned char b = byteAt(start);
        if (b < 0x80)
            break;
        if (b < 0xC0)
            continue; // a trail byte: the lead is further back
        unsigned char bytes[4] = {b, 0, 0, 0};
        const long available = std::min(4L, length - start);
        for (long i = 1; i < available; ++i)
            bytes[i] = byteAt(start + i);
        const int sequence = KeptBytesUtf8::SequenceLength(bytes, available);
        if (start + sequence > pos)
            return {start, start + sequence};
        break;
    }
    return {pos, pos};
}

long TEditorPositionMap::OutsideCharacter(long pos, long cameFrom) const
{
    const Character c = CharacterAround(pos);
    if (c.Start == c.End)
        return pos;
    if (cameFrom == c.Start || cameFrom == c.End)
        return cameFrom == c.Start ? c.End : c.Start;
    return pos - c.Start <= c.End - pos ? c.Start : c.End;
}

long TEditorPositionMap::walkUnits(int line0, long start, long units) const
{
    // The line with its break: an offset may lie inside a CR LF.
    const long limit = line0 + 1 < LineCount() ? lineStart(line0 + 1)
                                               : m_sci->SendScintilla(Sci::SCI_GETLENGTH);
    const auto *bytes = reinterpret_cast<const unsigned char *>(
        m_sci->SendScintilla(Sci::SCI_GETRANGEPOINTER, (unsigned long)start, limit - start));
    if (!bytes)
        return -1;
    const qsizetype n = limit - start;
    qsizetype i = 0;
    while (units > 0 && i < n) {
        if (units >= 8 && i + 8 <= n) { // eight ASCII bytes at a time
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                units -= 8;
                continue;
            }
        }
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            ++i;
            --units;
            continue;
        }
        // A character of four bytes is two units, any other one; a stray byte is one unit.
        // An offset inside a surrogate pair is left to the caller.
        const int length = std::max(KeptBytesUtf8::SequenceLength(bytes + i, n - i), 1);
        const int width = length == 4 ? 2 : 1;
        if (width > units)
            return -1;
        i += length;
        units -= width;
    }
    return units == 0 ? start + i : -1;
}

long TEditorPositionMap::countUnits(long start, long pos) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(
        m_sci->SendScintilla(Sci::SCI_GETRANGEPOINTER, (unsigned long)start, pos - start));
    if (!bytes)
        return m_sci->SendScintilla(Sci::SCI_COUNTCODEUNITS, (unsigned long)start, pos);
    const qsizetype n = pos - start;
    long units = 0;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) { // eight ASCII bytes at a time
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                units += 8;
                continue;
            }
        }
        // A character cut by pos counts its bytes, as Scintilla counts a caret inside it.
        const int length = std::max(KeptBytesUtf8::SequenceLength(bytes + i, n - i), 1);
        i += length;
        units += length == 4 ? 2 : 1;
    }
    return units;
}

void TEditorPositionMap::Utf8Offsets(QStringView text, std::vector<int> &offsets)
{
    const qsizetype n = text.size();
    offsets.resize(size_t(n) + 1);
    int total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        offsets[size_t(i)] = total;
        const char16_t c = text[i].unicode();
        if (c < 0x80 || KeptBytesUtf8::IsKeptByteAt(text, i)) {
            ++total;
        } else if (c < 0x800) {
            total += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            total += 4;
            offsets[size_t(i) + 1] = total;
            ++i;
        } else {
            total += 3;
        }
    }
    offsets[size_t(n)] = total;
}
