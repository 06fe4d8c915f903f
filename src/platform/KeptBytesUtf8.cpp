#include "KeptBytesUtf8.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace KeptBytesUtf8 {

namespace {

// Well-formed UTF-8 to text; a byte-order mark at its start stays a character (QString's own
// conversion would drop it).
QString wellFormed(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Moves i past the eight bytes at it when all of them are ASCII: a script of megabytes is read
// whole more than once.
bool SkipEightAscii(const unsigned char *bytes, qsizetype n, qsizetype &i)
{
    if (i + 8 > n)
        return false;
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if ((word & 0x8080808080808080ULL) != 0)
        return false;
    i += 8;
    return true;
}

// Length of the well-formed UTF-8 at the start of p: the index of the first byte that starts
// no well-formed sequence, n when none does. NonAscii: whether a byte from 0x80 up came first.
qsizetype wellFormedLength(const unsigned char *p, qsizetype n, bool *nonAscii)
{
    qsizetype i = 0;
    while (i < n) {
        if (SkipEightAscii(p, n, i))
            continue;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        if (nonAscii)
            *nonAscii = true;
        const int length = SequenceLength(p + i, n - i);
        if (length == 0)
            break;
        i += length;
    }
    return i;
}

} // namespace

int SequenceLength(const unsigned char *p, qsizetype available)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b == 0xE0)
        length = 3, low = 0xA0;
    else if (b == 0xED)
        length = 3, high = 0x9F; // no surrogates
    else if (b >= 0xE1 && b <= 0xEF)
        length = 3;
    else if (b == 0xF0)
        length = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3)
        length = 4;
    else if (b == 0xF4)
        length = 4, high = 0x8F;
    else
        return 0;
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

int SequenceLengthBefore(const unsigned char *bytes, qsizetype end)
{
    for (int length = 1; length <= 4 && length <= end; ++length)
        if (SequenceLength(bytes + end - length, length) == length)
            return length;
    return 0;
}

QString Decode(QByteArrayView bytes)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // The well-formed text (nearly every file) goes through Qt's fast decoder whole.
    bool nonAscii = false;
    qsizetype i = wellFormedLength(begin, n, &nonAscii);
    // Plain ASCII (most cells of a result) needs no decoder.
    if (!nonAscii && n > 0)
        return QString::fromLatin1(bytes);
    if (i == n)
        return wellFormed(bytes);

    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    while (i < n) {
        const int length = begin[i] < 0x80 ? 1 : SequenceLength(begin + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(wellFormed(bytes.sliced(runStart, i - runStart)));
        out.append(QChar(char16_t(0xDC00 + begin[i])));
        runStart = ++i;
    }
    out.append(wellFormed(bytes.sliced(runStart)));
    return out;
}

void DecodeInto(QByteArrayView bytes, QString &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // A unit a byte at most. A string shared with another gets memory of its own, uncopied.
    if (!out.isDetached() || out.capacity() < n) {
        out = QString();
        out.reserve(n);
    }
    out.resize(0);
    qsizetype i = 0, run = 0; // the ASCII from run to i goes in whole, through Qt's widening
    while (i < n) {
        if (SkipEightAscii(p, n, i))
            continue;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        out.append(QLatin1String(bytes.data() + run, i - run));
        const int length = SequenceLength(p + i, n - i);
        if (length == 0) {
            out.append(QChar(char16_t(0xDC00 + b))); // a stray byte: kept
            run = ++i;
            continue;
        }
        char32_t c = char32_t(b & (0x7F >> length));
        for (int k = 1; k < length; ++k)
            c = (c << 6) | char32_t(p[i + k] & 0x3F);
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        run = i += length;
    }
    out.append(QLatin1String(bytes.data() + run, n - run));
}

QByteArray Encode(QStringView text)
{
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Plain ASCII, most of any text, holds no kept byte: four units are looked at at once.
    for (uint64_t units; i + 4 <= n; i += 4) {
        std::memcpy(&units, d + i, sizeof units);
        if (units & 0xFF80FF80FF80FF80ULL)
            break;
    }
    while (i < n && !IsKeptByteAt(text, i))
        ++i;
    if (i == n)
        return text.toUtf8();

    QByteArray out;
    out.reserve(n + n / 2);
    qsizetype runStart = 0;
    for (; i < n; ++i) {
        if (!IsKeptByteAt(text, i))
            continue;
        out.append(text.sliced(runStart, i - runStart).toUtf8());
        out.append(char(d[i] - 0xDC00));
        runStart = i + 1;
    }
    out.append(text.sliced(runStart).toUtf8());
    return out;
}

bool HoldsKeptBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsKeptByteAt(text, i))
            return true;
    return false;
}

bool BytesHoldKeptBytes(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return wellFormedLength(p, bytes.size(), nullptr) < bytes.size();
}

bool HoldsMultiByteSequence(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] >= 0xC2 && SequenceLength(p + i, n - i) > 1)
            return true;
    return false;
}

} // namespace KeptBytesUtf8
