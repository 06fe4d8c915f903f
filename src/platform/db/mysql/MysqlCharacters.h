#pragma once

#include <QByteArrayView>

// How MariaDB's parser groups a statement's bytes into the characters of the session's client
// character set. In SJIS, cp932, GBK, Big5, euckr and gb2312 a byte that leads a character of two takes
// the next one only where the set takes that byte second, and some ASCII bytes are such second
// bytes (0x5C, 0x60: no backslash, no backtick there). In every other set an ASCII byte is a
// character of its own and no byte past ASCII means anything to quotes or comments.
class TMysqlCharacters
{
public:
    // By the server's name of the set.
    explicit TMysqlCharacters(QByteArrayView set);

    // False for a set not named above: each of its bytes is read as a character of its own.
    bool Known() const { return m_rule != nullptr; }

    // Bytes of the character at At: 2 for a lead byte and a second byte the set takes, else 1.
    qsizetype Length(QByteArrayView bytes, qsizetype at) const;

    struct TRule;

private:
    const TRule *m_rule = nullptr;
};
