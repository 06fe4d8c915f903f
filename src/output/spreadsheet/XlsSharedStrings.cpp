#include "output/spreadsheet/XlsSharedStrings.h"

#include "output/spreadsheet/BiffBytes.h"

#include <algorithm>

namespace {

constexpr quint16 SstRecord = 0x00FC;
constexpr quint16 ContinueRecord = 0x003C;
constexpr quint16 ExtSstRecord = 0x00FF;
constexpr qsizetype MaxBody = 8224;

} // namespace

quint32 TXlsSharedStrings::Add(const QString &Text)
{
    ++FUses;
    const auto it = FIndex.constFind(Text);
    if (it != FIndex.cend())
        return it.value();
    const quint32 index = quint32(FStrings.size());
    FIndex.insert(Text, index);
    FStrings.append(Text);
    return index;
}

QByteArray TXlsSharedStrings::Write(qint64 StreamOffset) const
{
    QByteArray out;
    TBiffBytes body;
    quint16 type = SstRecord;
    auto flush = [&] {
        out += BiffRecord(type, body.Data());
        body = TBiffBytes();
        type = ContinueRecord;
    };
    body.U32(FUses).U32(quint32(FStrings.size()));

    // Every dsst-th string is indexed for quick lookup, in at most 128 buckets.
    const quint16 perBucket = quint16(std::max<qsizetype>(8, (FStrings.size() + 127) / 128));
    TBiffBytes ext;
    ext.U16(perBucket);

    for (qsizetype k = 0; k < FStrings.size(); ++k) {
        const QString &s = FStrings[k];
        const bool wide = BiffNeedsWide(s);
        const int charSize = wide ? 2 : 1;
        // A string's length and flags never split from its first character.
        if (body.Size() + 3 + (s.isEmpty() ? 0 : charSize) > MaxBody)
            flush();
        if (k % perBucket == 0)
            ext.U32(quint32(StreamOffset + out.size() + 4 + body.Size()))
                .U16(quint16(4 + body.Size()))
                .U16(0);
        body.U16(quint16(s.size())).U8(wide ? 1 : 0);
        qsizetype pos = 0;
        while (pos < s.size()) {
            const qsizetype room = (MaxBody - body.Size()) / charSize;
            if (room == 0) {
                flush();
                body.U8(wide ? 1 : 0); // a continued string repeats its flags
                continue;
            }
            const qsizetype n = std::min(room, s.size() - pos);
            body.Chars(s.mid(pos, n), wide);
            pos += n;
        }
    }
    flush();
    out += BiffRecord(ExtSstRecord, ext.Data());
    return out;
}
