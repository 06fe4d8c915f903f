/*
 * Cuts SQL text into adjoining pieces. The reader asks SqlFormatTokenAt for the piece at its
 * position and continues at that piece's end, holding only references to the text and the dialect,
 * so both must outlive it. A position is tried as a blank run, a REM line where allowed, an opaque
 * piece and a word, in that order; what is left becomes a single character. Opaque pieces come
 * before words because the N of N'x' would otherwise be split off as a word.
 */
#include "SqlFormatTokens.h"

#include "foundation/sqllex/SqlCharClass.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlScanner.h"

namespace {

using Kind = TSqlFormatTokenKind;

// Just past a block comment at P; with nesting each "/*" inside needs its own "*/".
const QChar *SkipBlock(const QChar *P, const QChar *End, bool Nested)
{
    int Depth = 0;
    const QChar *T = P;
    while (T + 1 < End) {
        if (*T == u'/' && T[1] == u'*' && (Depth == 0 || Nested)) {
            ++Depth;
            T += 2;
        } else if (*T == u'*' && T[1] == u'/') {
            T += 2;
            if (--Depth == 0)
                return T;
        } else {
            ++T;
        }
    }
    return End;
}

// Just past an opaque piece at P, or P when none starts there; unterminated pieces run to End.
const QChar *SkipOpaque(const QChar *Begin, const QChar *P, const QChar *End,
                        const TSqlFormatDialect &D, Kind &K)
{
    using namespace SqlLexDetail;
    // Reads as 0 past the end, so the cases below can look one or two characters ahead without
    // their own bounds checks.
    const auto At = [&](qsizetype I) -> char16_t { return P + I < End ? P[I].unicode() : 0; };
    // Asked only where a prefix letter starts the piece: most tokens never need it.
    const auto AfterWord = [&] { return P > Begin && SqlChar::IsWordAt(P - 1, Begin, End); };
    const TSqlLiteralRules &R = D.Literals;
    const auto Quoted = [&](const QChar *From, char16_t Q, bool Escapes) {
        return Escapes ? SkipEscapedQuotedPtr(From, End, Q) : SkipQuotedPtr(From, End, Q);
    };
    // Set even when no piece starts here; the caller uses K only when the returned pointer has
    // moved.
    K = Kind::Literal;
    try {
        switch (At(0)) {
        case u'\'':
            return Quoted(P, u'\'', R.BackslashEscapes);
        case u'"':
            return SkipDoubleQuotedAt(P, End, R);
        case u'`':
        case u'[':
            return SkipQuotedNameAt(P, End, R);
        case u'$':
            return R.DollarQuotes ? SkipDollarQuoted(Begin, P, End) : P;
        case u'N':
        case u'n':
            // A letter that follows a word character belongs to that word and cannot be a
            // literal's prefix.
            if (AfterWord())
                return P;
            if (At(1) == u'\'')
                return Quoted(P + 1, u'\'', R.BackslashEscapes);
            // For nq'[...]' the skip starts at the q, one past the N.
            if (R.QQuotes && (At(1) == u'Q' || At(1) == u'q') && At(2) == u'\'')
                return SkipOracleQLiteralPtr(P + 1, End);
            return P;
        case u'Q':
        case u'q':
            return !AfterWord() && R.QQuotes && At(1) == u'\'' ? SkipOracleQLiteralPtr(P, End) : P;
        case u'E':
        case u'e':
            return !AfterWord() && R.EscapeStrings && At(1) == u'\'' ? Quoted(P + 1, u'\'', true)
                                                                     : P;
        case u'U':
        case u'u':
            // The quote after U& also decides which quote closes the piece. Backslashes are plain
            // characters here, whatever the dialect's rule for ordinary strings.
            if (!AfterWord() && D.UnicodeStrings && At(1) == u'&' &&
                (At(2) == u'\'' || At(2) == u'"'))
                return Quoted(P + 2, At(2), false);
            return P;
        case u'-':
        case u'#':
            if (!IsLineCommentAt(P, End, R))
                return P;
            K = Kind::LineComment;
            return SkipLinePtr(P, End);
        case u'/':
            if (At(1) != u'*')
                return P;
            K = Kind::BlockComment;
            return SkipBlock(P, End, D.NestedComments);
        default:
            return P;
        }
    } catch (const ESqlLexError &) {
        // K was set before the skip that failed, so the rest of the text keeps the kind of the
        // piece left open.
        return End;
    }
}

} // namespace

bool IsSqlStringConstant(const QString &Text, const TSqlFormatToken &Token)
{
    // The length test keeps a lone unclosed quote at the end of the text from counting as a
    // constant.
    return Token.Kind == Kind::Literal && Token.Length() > 1 && Text.at(Token.End - 1) == u'\'';
}

TSqlFormatToken SqlFormatTokenAt(const QString &Text, qsizetype Pos,
                                 const TSqlFormatDialect &Dialect, bool RemLines)
{
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    const QChar *P = Begin + Pos;
    if (SqlChar::IsBlank(P->unicode())) {
        const QChar *T = P + 1;
        while (T < End && SqlChar::IsBlank(T->unicode()))
            ++T;
        return {Kind::Blank, Pos, T - Begin};
    }
    if (RemLines && IsRemLineAt(P, End))
        return {Kind::LineComment, Pos, SkipLinePtr(P, End) - Begin};
    Kind K = Kind::Other;
    const QChar *T = SkipOpaque(Begin, P, End, Dialect, K);
    if (T != P)
        return {K, Pos, T - Begin};
    const auto WordAt = [&](const QChar *C) {
        // Where # opens a comment it must end a word too: "a#b" then gives the word "a" and leaves
        // the # to start the next token.
        return SqlChar::IsWordAt(C, Begin, End) && !(Dialect.Literals.HashComments && *C == u'#');
    };
    if (WordAt(P)) {
        T = P + 1;
        // A surrogate pair's low half is classed with its high half.
        while (T < End && (WordAt(T) || T->isLowSurrogate()))
            ++T;
        return {Kind::Word, Pos, T - Begin};
    }
    T = P + 1;
    if (P->isHighSurrogate() && T < End && T->isLowSurrogate())
        ++T;
    return {Kind::Other, Pos, T - Begin};
}

bool TSqlFormatTokenReader::Next(TSqlFormatToken &Token)
{
    if (FPos >= FText.size())
        return false;
    Token = SqlFormatTokenAt(FText, FPos, FDialect, FBeforeFirstWord);
    FPos = Token.End;
    // Cleared after the read, so a REM line is still recognised right after leading comments. An
    // opening parenthesis or a literal ends this phase just as a word does.
    if (Token.Kind != Kind::Blank && Token.Kind != Kind::LineComment &&
        Token.Kind != Kind::BlockComment)
        FBeforeFirstWord = false;
    return true;
}

std::vector<TSqlFormatToken> SqlFormatTokens(const QString &Text, const TSqlFormatDialect &Dialect)
{
    std::vector<TSqlFormatToken> Tokens;
    TSqlFormatTokenReader Reader(Text, Dialect);
    TSqlFormatToken Token;
    while (Reader.Next(Token))
        Tokens.push_back(Token);
    return Tokens;
}
