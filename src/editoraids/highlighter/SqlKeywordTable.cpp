/*
 * A hash table from lower-case words to token kinds, with linear probing. Words live in m_entries
 * in order of insertion; m_slots holds indexes into it, with -1 for a free slot. Insert expects
 * words already in lower case, while Find lowers its argument itself.
 */
#include "SqlKeywordTable.h"

#include "SqlCaseMapping.h"

namespace {

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

} // namespace

void TSqlKeywordTable::Clear()
{
    m_entries.clear();
    m_slots.clear();
    m_maxLength = 0;
}

quint32 TSqlKeywordTable::hashOf(QStringView lowerWord)
{
    quint32 h = 2166136261u;
    for (const QChar c : lowerWord) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

qsizetype TSqlKeywordTable::findSlot(QStringView lowerWord, quint32 hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    // The mask replaces a modulo only because the slot count is a power of two. The loop ends
    // because Insert keeps at least half the slots free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const qint32 index = m_slots[i];
        if (index < 0)
            return -1;
        const Entry &e = m_entries[size_t(index)];
        if (e.hash == hash && QStringView(e.word) == lowerWord)
            return index;
    }
}

void TSqlKeywordTable::rehash(size_t slotCount)
{
    m_slots.assign(slotCount, -1);
    const size_t mask = slotCount - 1;
    for (size_t n = 0; n < m_entries.size(); ++n) {
        size_t i = m_entries[n].hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = qint32(n);
    }
}

bool TSqlKeywordTable::Insert(const QString &lowerWord, TtkTokenKind kind)
{
    const quint32 hash = hashOf(lowerWord);
    // A repeated word is refused and keeps the kind it was first given.
    if (findSlot(lowerWord, hash) >= 0)
        return false;
    m_entries.push_back({lowerWord, hash, kind});
    m_maxLength = std::max(m_maxLength, lowerWord.size());
    // The new entry is already counted and rehash places it too. The first word creates 64 slots;
    // the 33rd (66 > 64) doubles them to 128.
    if (m_entries.size() * 2 > m_slots.size())
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    else {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = qint32(m_entries.size() - 1);
    }
    return true;
}

TtkTokenKind TSqlKeywordTable::Find(QStringView word, TtkTokenKind fallback) const
{
    // Lower-casing keeps the length, so a word longer than the longest entry cannot match.
    if (word.isEmpty() || word.size() > m_maxLength || m_slots.empty())
        return fallback;
    char16_t buffer[64];
    bool ascii = word.size() <= qsizetype(std::size(buffer));
    if (ascii) {
        for (qsizetype i = 0; i < word.size(); ++i) {
            const char16_t c = word[i].unicode();
            if (c >= 0x80) {
                // One non-ASCII character abandons the stack buffer, and the whole word takes the
                // allocating path below.
                ascii = false;
                break;
            }
            buffer[i] = asciiLower(c);
        }
    }
    qsizetype index;
    if (ascii) {
        const QStringView lower(buffer, word.size());
        index = findSlot(lower, hashOf(lower));
    } else {
        const QString lower = CharwiseLowerCase(word);
        index = findSlot(lower, hashOf(lower));
    }
    return index < 0 ? fallback : m_entries[size_t(index)].kind;
}
