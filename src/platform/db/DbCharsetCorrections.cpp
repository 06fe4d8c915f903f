/*
 * Expands a table of character ranges, once at the first lookup, into encoding and decoding hashes
 * for each set. For then hands out pointers into that map, which is not changed afterwards.
 */
#include "DbCharsetCorrections.h"

#include <map>

namespace {

struct TRow
{
    const char *set;
    char32_t first, last;
    const char *bytes; // hex; nullptr: no place on the server
    bool decode = false;
};

constexpr TRow kRows[] = {
#include "DbCharsetCorrections.inc"
};

// Bytes counted up by N as one big-endian number.
QByteArray countedUp(const QByteArray &bytes, char32_t n)
{
    QByteArray out = bytes;
    // A carry moves into the byte to the left: 81 FF counted up by 1 gives 82 00. One out of the
    // first byte is dropped, so the length stays the same.
    for (qsizetype i = out.size() - 1; i >= 0 && n; --i) {
        const uint sum = uchar(out[i]) + (n & 0xFF);
        out[i] = char(sum & 0xFF);
        n = (n >> 8) + (sum >> 8);
    }
    return out;
}

} // namespace

const TDbCharsetCorrections *TDbCharsetCorrections::For(QByteArrayView key)
{
    static const std::map<QByteArray, TDbCharsetCorrections> all = [] {
        std::map<QByteArray, TDbCharsetCorrections> map;
        for (const TRow &row : kRows) {
            TDbCharsetCorrections &set = map[QByteArray(row.set)];
            const QByteArray bytes = row.bytes ? QByteArray::fromHex(row.bytes) : QByteArray();
            for (char32_t c = row.first; c <= row.last; ++c) {
                // Without bytes the whole range maps to an empty array, which Encoded returns as
                // distinct from nullptr.
                const QByteArray these = bytes.isEmpty() ? bytes : countedUp(bytes, c - row.first);
                if (row.decode)
                    set.m_decode.insert(these, c);
                else
                    set.m_encode.insert(c, these);
            }
        }
        return map;
    }();
    const auto it = all.find(key.toByteArray());
    return it == all.end() ? nullptr : &it->second;
}
