#pragma once

#include "SqlHighlighterTypes.h"

#include <QString>
#include <QStringView>

#include <vector>

// The highlighter's dictionary: lower-case words to token kinds. Looking a word up lower-cases
// it on the fly (character by character, no allocation for ASCII words), since it runs once
// per word of every line that is styled.
class TSqlKeywordTable
{
public:
    void Clear();
    // Adds a lower-case word unless it is already there; false when it was.
    bool Insert(const QString &lowerWord, TtkTokenKind kind);
    // The kind of a word in any case; fallback when the word is not in the table.
    TtkTokenKind Find(QStringView word, TtkTokenKind fallback) const;
    int Count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString word;
        quint32 hash;
        TtkTokenKind kind;
    };
    static quint32 hashOf(QStringView lowerWord);
    qsizetype findSlot(QStringView lowerWord, quint32 hash) const;
    void rehash(size_t slotCount);

    std::vector<Entry> m_entries;
    std::vector<qint32> m_slots; // index into m_entries, -1 when free; size a power of two
    qsizetype m_maxLength = 0;
};
