#pragma once

#include <QChar>
#include <QStringView>

#include <bitset>
#include <initializer_list>

// A set of 8-bit character codes, as the set-based text routines take them. A character
// above U+00FF is never a member.
class TSysCharSet
{
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<char16_t> chars)
    {
        for (char16_t c : chars)
            include(c);
    }
    // Every character of Chars (those above U+00FF are ignored).
    static TSysCharSet of(QStringView chars)
    {
        TSysCharSet set;
        for (QChar c : chars)
            set.include(c.unicode());
        return set;
    }

    TSysCharSet &include(char16_t c)
    {
        if (c <= 0xFF)
            m_bits.set(c);
        return *this;
    }
    bool contains(QChar c) const { return c.unicode() <= 0xFF && m_bits.test(c.unicode()); }
    bool isEmpty() const { return m_bits.none(); }

    TSysCharSet operator+(const TSysCharSet &other) const
    {
        TSysCharSet set;
        set.m_bits = m_bits | other.m_bits;
        return set;
    }

private:
    std::bitset<256> m_bits;
};
