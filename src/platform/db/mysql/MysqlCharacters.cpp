/*
 * Tells one-byte from two-byte characters by looking up a set's lead and second byte ranges.
 */
#include "MysqlCharacters.h"

struct TMysqlCharacters::TRule
{
    struct TRange
    {
        uchar Low = 1, High = 0; // empty by default
        bool Holds(uchar b) const { return b >= Low && b <= High; }
    };
    const char *Set;
    // Slots left out in the table keep the empty default range, so no count of ranges is needed.
    TRange Lead[2];
    TRange Second[3];
};

namespace {
// The server's own ranges (its ismbchar for each set).
constexpr TMysqlCharacters::TRule kRules[] = {
    {"sjis", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {"cp932", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {"gbk", {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}},
    {"big5", {{0xA1, 0xF9}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {"euckr", {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},
    {"gb2312", {{0xA1, 0xF7}}, {{0xA1, 0xFE}}},
};

template <size_t N> bool anyHolds(const TMysqlCharacters::TRule::TRange (&ranges)[N], uchar b)
{
    for (const auto &r : ranges)
        if (r.Holds(b))
            return true;
    return false;
}
} // namespace

TMysqlCharacters::TMysqlCharacters(QByteArrayView set)
{
    for (const TRule &r : kRules)
        if (set.compare(QByteArrayView(r.Set), Qt::CaseInsensitive) == 0)
            m_rule = &r;
}

// In sjis 0x95 0x5C gives 2, but 0x95 0x20 gives 1, as 0x20 is no second byte there. A lead byte
// at the very end also gives 1.
qsizetype TMysqlCharacters::Length(QByteArrayView bytes, qsizetype at) const
{
    return m_rule && at + 1 < bytes.size() && anyHolds(m_rule->Lead, uchar(bytes[at])) &&
                   anyHolds(m_rule->Second, uchar(bytes[at + 1]))
               ? 2
               : 1;
}
