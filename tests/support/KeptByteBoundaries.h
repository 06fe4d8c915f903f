#pragma once

#include "platform/KeptBytesUtf8.h"

#include <QString>

#include <string>
#include <vector>

// A byte that is no UTF-8 is held as one unit U+DC00..U+DCFF; the low half of a character
// past U+FFFF falls in the same range for U+10000..U+100FF, U+1F400..U+1F4FF (U+1F44D) and the
// first 256 code points of every block of 1,024. The characters on both sides of those
// bounds, and one real stray byte: a path that takes the half for a byte changes some of them.
struct TKeptByteBoundary
{
    std::string Name;
    QString Text;  // the character (or byte) alone
    bool KeptByte; // a real stray byte
};

inline std::vector<TKeptByteBoundary> KeptByteBoundaries()
{
    std::vector<TKeptByteBoundary> out;
    for (const char32_t c : {0xFFFFu, 0x10000u, 0x100FFu, 0x10100u, 0x1F3FFu, 0x1F400u, 0x1F44Du,
                             0x1F4FFu, 0x1F500u, 0x10FFFFu}) {
        out.push_back({"U+" + QString::number(uint(c), 16).toUpper().toStdString(),
                       QString::fromUcs4(&c, 1), false});
    }
    out.push_back({"byte FF", KeptBytesUtf8::Decode(QByteArrayView("\xFF")), true});
    return out;
}
