#pragma once

#include <QChar>

#include <array>

// Character classes of the SQL lexical routines. ASCII follows a fixed table; a UTF-16 unit
// at or above U+0080 is classed by Unicode: letters, digits and combining marks (a surrogate
// pair by the character it encodes) are word, identifier and trailing-identifier characters.
namespace SqlChar {

enum : unsigned char
{
    Blank = 0x01,      // space, tab, LF, CR
    Identifier = 0x02, // letters, digits, _ # $ & * . @ ' "
    Word = 0x04,       // letters, digits, _ # $
    Trailing = 0x08,   // letters, digits, _ # $ & * . @
};

inline constexpr std::array<unsigned char, 128> AsciiClass = [] {
    std::array<unsigned char, 128> T{};
    for (int C = 0; C < 128; ++C) {
        unsigned char F = 0;
        if (C == ' ' || C == '\t' || C == '\n' || C == '\r')
            F |= Blank;
        if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
            C == '_' || C == '#' || C == '$')
            F |= Word | Identifier | Trailing;
        if (C == '&' || C == '*' || C == '.' || C == '@')
            F |= Identifier | Trailing;
        if (C == '\'' || C == '"')
            F |= Identifier;
        T[C] = F;
    }
    return T;
}();

// Class of a unit at or above U+0080; Begin and End bound the look at a surrogate's partner.
unsigned char WideClass(const QChar *P, const QChar *Begin, const QChar *End);

inline unsigned char ClassAt(const QChar *P, const QChar *Begin, const QChar *End)
{
    const char16_t C = P->unicode();
    return C < 0x80 ? AsciiClass[C] : WideClass(P, Begin, End);
}

inline bool IsBlank(char16_t C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r';
}

inline bool IsLineBreak(char16_t C)
{
    return C == u'\r' || C == u'\n';
}

inline bool IsWordAt(const QChar *P, const QChar *Begin, const QChar *End)
{
    return ClassAt(P, Begin, End) & Word;
}

inline bool IsIdentifierAt(const QChar *P, const QChar *Begin, const QChar *End)
{
    return ClassAt(P, Begin, End) & Identifier;
}

// Folds ASCII letters only; every other unit is returned as it is.
inline char16_t UpAscii(char16_t C)
{
    return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C;
}

} // namespace SqlChar
