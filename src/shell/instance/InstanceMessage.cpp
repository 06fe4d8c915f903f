/*
 * Turns a hand-over into one flat run of bytes and parses it back from a buffer that may still be
 * growing. Decode keeps nothing between calls and starts at the first byte each time, so its
 * caller passes all bytes received so far and calls again with more after dsIncomplete. Encode and
 * Decode have to walk the fields in the same order; a change to that order needs a new kVersion,
 * so that copies with different layouts refuse each other.
 */
#include "InstanceMessage.h"

#include "platform/KeptBytesUtf8.h"

#include <QtEndian>

namespace InstanceMessage {

namespace {

constexpr char kMark[4] = {'T', 'V', 'H', 'O'};
constexpr quint32 kVersion = 2; // 2: the three-step exchange

void appendUInt(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// The count is of encoded bytes, not of characters: "é" goes over as the count 2 and two bytes.
void appendText(QByteArray &out, const QString &text)
{
    // A file name's stray bytes (no UTF-8) go over as themselves.
    const QByteArray utf8 = KeptBytesUtf8::Encode(text);
    appendUInt(out, quint32(utf8.size()));
    out.append(utf8);
}

// Reads from data at pos; false when the bytes are not there yet.
bool readUInt(const QByteArray &data, qsizetype &pos, quint32 &value)
{
    if (data.size() - pos < 4)
        return false;
    value = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    return true;
}

} // namespace

QByteArray Encode(const TInstanceHandOver &handOver)
{
    QByteArray out(kMark, 4);
    appendUInt(out, kVersion);
    appendText(out, handOver.WorkingFolder);
    appendUInt(out, quint32(handOver.Arguments.size()));
    for (const QString &argument : handOver.Arguments)
        appendText(out, argument);
    return out;
}

TDecodeState Decode(const QByteArray &data, TInstanceHandOver &handOver)
{
    if (data.size() > MaxRequestBytes)
        return dsInvalid;
    // Compares only as much of the mark as has arrived: "TV" alone is incomplete, "TX" is refused
    // at once.
    const qsizetype markBytes = qMin<qsizetype>(data.size(), 4);
    if (data.left(markBytes) != QByteArray(kMark, markBytes))
        return dsInvalid;
    // With fewer than four bytes pos lies past the end; the signed subtraction in readUInt then
    // goes negative and counts as "not there yet".
    qsizetype pos = 4;
    quint32 version = 0;
    if (!readUInt(data, pos, version))
        return dsIncomplete;
    if (version != kVersion)
        return dsInvalid;

    TInstanceHandOver result;
    auto readText = [&](QString &text) -> TDecodeState {
        quint32 size = 0;
        if (!readUInt(data, pos, size))
            return dsIncomplete;
        // Checked before the wait for the bytes: a text of this size could never arrive within the
        // limit.
        if (size > quint32(MaxRequestBytes))
            return dsInvalid;
        if (data.size() - pos < qsizetype(size))
            return dsIncomplete;
        const QByteArray utf8 = data.mid(pos, size);
        text = KeptBytesUtf8::Decode(utf8);
        pos += size;
        return dsComplete;
    };
    TDecodeState state = readText(result.WorkingFolder);
    if (state != dsComplete)
        return state;
    quint32 count = 0;
    if (!readUInt(data, pos, count))
        return dsIncomplete;
    // Each argument takes at least its four-byte size.
    if (count > quint32(MaxRequestBytes / 4))
        return dsInvalid;
    for (quint32 i = 0; i < count; ++i) {
        QString argument;
        state = readText(argument);
        if (state != dsComplete)
            return state;
        result.Arguments.append(argument);
    }
    // Bytes after the last argument spoil the request, so a sender must not send its confirmation
    // along with it.
    if (pos != data.size())
        return dsInvalid;
    // The only write to handOver: with any other result the caller's value stays as it was.
    handOver = std::move(result);
    return dsComplete;
}

} // namespace InstanceMessage
