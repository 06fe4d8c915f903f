/*
 * Finds where literals, quoted names, comments and lines end in SQL text. Skip routines scan a
 * pointer range, and the Extract and AtPos routines build on the same scans to return text or
 * 1-based positions. The rules passed in choose the variant, such as backslash escapes or nested
 * comments. For literals and quoted names, getting P back unchanged means that none starts there,
 * while one that starts but does not close raises ESqlLexError. No state is kept between calls.
 */
#include "SqlLiterals.h"

#include "SqlCharClass.h"
#include "SqlLexError.h"

using namespace SqlChar;

namespace SqlLexDetail {

const QChar *FindLineBreak(const QChar *P, const QChar *TextEnd)
{
    for (; P < TextEnd; ++P)
        if (IsLineBreak(P->unicode()))
            return P;
    return nullptr;
}

const QChar *FindLineCommentEnd(const QChar *P, const QChar *TextEnd,
                                const TSqlLiteralRules &Rules)
{
    if (Rules.CrEndsLineComment)
        return FindLineBreak(P, TextEnd);
    // A CR alone stays inside the comment here: "-- a", CR, "b", LF ends at the LF.
    for (; P < TextEnd; ++P)
        if (*P == u'\n')
            return P;
    return nullptr;
}

const QChar *SkipLineCommentPtr(const QChar *P, const QChar *TextEnd,
                                const TSqlLiteralRules &Rules)
{
    const QChar *Break = FindLineCommentEnd(P, TextEnd, Rules);
    return Break ? PastLineBreak(Break, TextEnd) : TextEnd;
}

const QChar *FindCommentClose(const QChar *P, const QChar *TextEnd)
{
    for (; P + 1 < TextEnd; ++P)
        if (*P == u'*' && P[1] == u'/')
            return P + 2;
    return nullptr;
}

const QChar *FindCommentClose(const QChar *P, const QChar *TextEnd, bool Nested)
{
    if (!Nested)
        return FindCommentClose(P, TextEnd);
    qsizetype Depth = 1;
    while (P + 1 < TextEnd) {
        if (*P == u'*' && P[1] == u'/') {
            P += 2;
            if (--Depth == 0)
                return P;
        } else if (*P == u'/' && P[1] == u'*') {
            ++Depth;
            P += 2;
        } else {
            ++P;
        }
    }
    return nullptr;
}

bool IsBlockCommentAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    if (TextEnd - P < 2 || *P != u'/' || P[1] != u'*')
        return false;
    if (!Rules.VersionedComments)
        return true;
    const auto At = [&](qsizetype I) -> char16_t { return P + I < TextEnd ? P[I].unicode() : 0; };
    return !(At(2) == u'!' || (At(2) == u'M' && At(3) == u'!'));
}

const QChar *PastLineBreak(const QChar *P, const QChar *TextEnd)
{
    // Without this test the LF of a CR LF pair would be taken for a second, empty line.
    if (*P == u'\r' && P + 1 < TextEnd && P[1] == u'\n')
        return P + 2;
    return P + 1;
}

namespace {

bool IsTagStart(const QChar *P, const QChar *Begin, const QChar *End)
{
    const char16_t C = P->unicode();
    if (C == u'_')
        return true;
    if (C < 0x80)
        return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
    return WideClass(P, Begin, End) & Word;
}

bool IsTagChar(const QChar *P, const QChar *Begin, const QChar *End)
{
    return IsTagStart(P, Begin, End) || (*P >= u'0' && *P <= u'9');
}

} // namespace

const QChar *SkipDollarQuoted(const QChar *Begin, const QChar *P, const QChar *TextEnd)
{
    if (P >= TextEnd || *P != u'$' || (P > Begin && IsWordAt(P - 1, Begin, TextEnd)))
        return P;
    const QChar *T = P + 1;
    if (T < TextEnd && *T != u'$') {
        // An ASCII digit cannot start a tag, so a parameter such as $1 is left alone.
        if (!IsTagStart(T, P, TextEnd))
            return P;
        while (T < TextEnd && IsTagChar(T, P, TextEnd))
            ++T;
    }
    if (T >= TextEnd || *T != u'$')
        return P;
    // Counts both dollar signs: 4 for "$ab$", 2 for "$$".
    const qsizetype TagLen = T - P + 1; // "$tag$"
    for (const QChar *S = T + 1; S + TagLen <= TextEnd; ++S) {
        if (*S != u'$')
            continue;
        qsizetype I = 1;
        // Compares with the opening tag unit by unit, case included, so $AB$ does not close $ab$.
        // The leading "$" has been matched already, hence the start at 1.
        while (I < TagLen && S[I] == P[I])
            ++I;
        if (I == TagLen)
            return S + TagLen;
    }
    throw ESqlLexError(QStringLiteral("Unterminated dollar-quoted string."));
}

const QChar *SkipLiteralAt(const QChar *Begin, const QChar *P, const QChar *TextEnd,
                           const TSqlLiteralRules &Rules)
{
    // P is read without a bounds check, so it must lie before TextEnd.
    const char16_t C = P->unicode();
    if (C == u'\'')
        return Rules.BackslashEscapes ? SkipEscapedQuotedPtr(P, TextEnd, u'\'')
                                      : SkipQuotedPtr(P, TextEnd, u'\'');
    // An ordinary word starting with N or Q comes back as P, because SkipStringLiteralPtr also
    // wants the quote after the prefix.
    if (C == u'N' || C == u'n' || C == u'Q' || C == u'q')
        return SkipStringLiteralPtr(P, TextEnd, Rules);
    if (C == u'E' || C == u'e') {
        // E'...' only where a token starts: ELSE'x' is the keyword and a plain literal.
        if (!Rules.EscapeStrings || (P > Begin && IsWordAt(P - 1, Begin, TextEnd)))
            return P;
        return SkipStringLiteralPtr(P, TextEnd, Rules);
    }
    if (Rules.DollarQuotes && C == u'$')
        return SkipDollarQuoted(Begin, P, TextEnd);
    return P;
}

const QChar *SkipDoubleQuotedAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    // Both rules are needed: where "..." is a name, a backslash in it is an ordinary character.
    return Rules.BackslashEscapes && Rules.DoubleQuotedStrings
               ? SkipEscapedQuotedPtr(P, TextEnd, u'"')
               : SkipQuotedPtr(P, TextEnd, u'"');
}

bool IsLineCommentAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    if (P >= TextEnd)
        return false;
    if (*P == u'#')
        return Rules.HashComments;
    if (*P != u'-' || P + 1 >= TextEnd || P[1] != u'-')
        return false;
    // A "--" that ends the text is a comment even where a blank is asked for, as nothing follows
    // it.
    if (!Rules.DashCommentNeedsBlank || P + 2 >= TextEnd)
        return true;
    // Under this rule "5--1" holds no comment, since "1" is neither a blank nor a control
    // character.
    const char16_t After = P[2].unicode();
    return After <= 0x20 || After == 0x7f;
}

const QChar *SkipQuotedNameAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    if (P >= TextEnd)
        return P;
    if (*P == u'`' && Rules.BacktickNames)
        return SkipQuotedPtr(P, TextEnd, u'`');
    if (*P != u'[' || !Rules.BracketNames)
        return P;
    // An inner "[" has no meaning of its own: [a]]b] is one name of six characters.
    for (const QChar *Q = P + 1; Q < TextEnd; ++Q) {
        if (*Q != u']')
            continue;
        if (Q + 1 < TextEnd && Q[1] == u']') {
            ++Q; // "]]" stands for one
            continue;
        }
        return Q + 1;
    }
    throw ESqlLexError(QStringLiteral("Unterminated qualified string"));
}

} // namespace SqlLexDetail

using namespace SqlLexDetail;

namespace {

// Backtick names share the last message with bracketed ones. As this does not return, the scans
// that call it need no return value after their loops.
[[noreturn]] void RaiseUnterminatedQuote(QChar QuoteChar)
{
    if (QuoteChar == u'\'')
        throw ESqlLexError(QStringLiteral("Unterminated single-quoted string"));
    if (QuoteChar == u'"')
        throw ESqlLexError(QStringLiteral("Unterminated double-quoted string"));
    throw ESqlLexError(QStringLiteral("Unterminated qualified string"));
}

} // namespace

QChar QLiteralClosingChar(QChar Opening)
{
    switch (Opening.unicode()) {
    case u'(':
        return u')';
    case u'<':
        return u'>';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    default:
        return Opening;
    }
}

const QChar *SkipQuotedPtr(const QChar *P, const QChar *TextEnd, QChar QuoteChar)
{
    if (!P || P >= TextEnd || *P != QuoteChar)
        return P;
    // In 'it''s' the quote at index 3 is followed by another, so both are passed; the one at index
    // 6 closes and index 7 is returned.
    for (const QChar *Q = P + 1; Q < TextEnd; ++Q) {
        if (*Q != QuoteChar)
            continue;
        if (Q + 1 < TextEnd && Q[1] == QuoteChar) {
            ++Q; // doubled quote
            continue;
        }
        return Q + 1;
    }
    RaiseUnterminatedQuote(QuoteChar);
}

const QChar *SkipEscapedQuotedPtr(const QChar *P, const QChar *TextEnd, QChar QuoteChar)
{
    if (!P || P >= TextEnd || *P != QuoteChar)
        return P;
    for (const QChar *Q = P + 1; Q < TextEnd; ++Q) {
        // Must come before the quote test, or \' would close the literal. The second backslash of
        // a pair is passed here too, so 'a\\' closes at its last quote. A backslash at the very
        // end of the text leaves the literal unterminated.
        if (*Q == u'\\') {
            ++Q; // the escaped character, whatever it is
            continue;
        }
        if (*Q != QuoteChar)
            continue;
        if (Q + 1 < TextEnd && Q[1] == QuoteChar) {
            ++Q; // doubled quote
            continue;
        }
        return Q + 1;
    }
    RaiseUnterminatedQuote(QuoteChar);
}

QString ExtractQuoted(const QChar *&P, const QChar *TextEnd, QChar QuoteChar)
{
    const QChar *End = SkipQuotedPtr(P, TextEnd, QuoteChar);
    if (End == P)
        return {};
    QString Value;
    // A literal found is at least two characters long, so this is not negative; doubled quotes
    // make the value shorter still.
    Value.reserve(End - P - 2);
    // Copied a run at a time (a literal may be megabytes long): each run ends with the first
    // quote of a doubled pair, whose second is left out.
    const QChar *Run = P + 1;
    const QChar *Closing = End - 1;
    for (const QChar *Q = Run; Q < Closing; ++Q) {
        if (*Q != QuoteChar)
            continue;
        // For 'a''b' the quote at index 2 appends "a" with that quote, the run restarts at index
        // 4, and the rest appends "b", giving a'b. SkipQuotedPtr has made sure that each quote met
        // before Closing is the first of a pair.
        Value.append(Run, Q + 1 - Run);
        ++Q;
        Run = Q + 1;
    }
    if (Run < Closing)
        Value.append(Run, Closing - Run);
    P = End;
    return Value;
}

const QChar *SkipOracleQLiteralPtr(const QChar *P, const QChar *TextEnd)
{
    // P[1] is taken to be the quote without a test, and P[2] is the opening delimiter. A quote
    // inside ends nothing unless the closing delimiter stands before it: q'[it's]' ends at the
    // "]'". Starting at P + 3 keeps the opening delimiter of q'!' from serving as the closing one.
    if (P + 2 < TextEnd) {
        const QChar Closing = QLiteralClosingChar(P[2]);
        for (const QChar *Q = P + 3; Q + 1 < TextEnd; ++Q)
            if (*Q == Closing && Q[1] == u'\'')
                return Q + 2;
    }
    throw ESqlLexError(QStringLiteral("Unterminated Oracle q' type string."));
}

const QChar *SkipStringLiteralPtr(const QChar *P, const QChar *TextEnd,
                                  const TSqlLiteralRules &Rules)
{
    if (!P || P >= TextEnd)
        return P;
    // Lets the prefix tests look ahead near the end of the text without reading past it.
    const auto At = [&](qsizetype I) -> char16_t { return P + I < TextEnd ? P[I].unicode() : 0; };
    const auto Quoted = [&](const QChar *From) {
        return Rules.BackslashEscapes ? SkipEscapedQuotedPtr(From, TextEnd, u'\'')
                                      : SkipQuotedPtr(From, TextEnd, u'\'');
    };
    const char16_t C = At(0);
    if (C == u'\'')
        return Quoted(P);
    const bool IsQ0 = C == u'Q' || C == u'q';
    if (IsQ0 && At(1) == u'\'' && Rules.QQuotes)
        return SkipOracleQLiteralPtr(P, TextEnd);
    // The E form uses backslash escapes whatever Rules.BackslashEscapes says. The scan starts at P
    // + 1 because it expects to stand on the quote.
    if (Rules.EscapeStrings && (C == u'E' || C == u'e') && At(1) == u'\'')
        return SkipEscapedQuotedPtr(P + 1, TextEnd, u'\'');
    if (C == u'N' || C == u'n') {
        if (At(1) == u'\'')
            return Quoted(P + 1);
        // P + 1 passes the N, since the Q routine expects to stand on the Q.
        if ((At(1) == u'Q' || At(1) == u'q') && At(2) == u'\'' && Rules.QQuotes)
            return SkipOracleQLiteralPtr(P + 1, TextEnd);
    }
    return P;
}

QString ExtractStringLiteral(const QChar *&P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    const QChar *End = SkipStringLiteralPtr(P, TextEnd, Rules);
    if (End == P)
        return {};
    // Copied before P moves, as P is still the start of the literal; when the scan raises, P stays
    // where it was.
    QString Text(P, End - P);
    P = End;
    return Text;
}

const QChar *SkipBlockCommentPtr(const QChar *P, const QChar *TextEnd,
                                 const TSqlLiteralRules &Rules)
{
    const QChar *End =
        P + 2 <= TextEnd ? FindCommentClose(P + 2, TextEnd, Rules.NestedComments) : nullptr;
    if (!End)
        throw ESqlLexError(QStringLiteral("Unterminated /* */ style comment."));
    return End;
}

QString ExtractBlockComment(const QChar *&P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    const QChar *End = SkipBlockCommentPtr(P, TextEnd, Rules);
    QString Text(P, End - P);
    P = End;
    return Text;
}

const QChar *SkipLinePtr(const QChar *P, const QChar *TextEnd)
{
    const QChar *Break = FindLineBreak(P, TextEnd);
    return Break ? PastLineBreak(Break, TextEnd) : TextEnd;
}

QString ExtractLine(const QChar *&P, const QChar *TextEnd)
{
    const QChar *End = SkipLinePtr(P, TextEnd);
    QString Text(P, End - P);
    P = End;
    return Text;
}

void SkipLineAtPos(const QString &Text, int &Pos)
{
    if (Text.isEmpty())
        return;
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    // Pos - 1 is the index of a 1-based position, held within the text. For "ab", LF, "cd" and Pos
    // 1 the break is at index 2, so Pos becomes 4, the "c".
    const QChar *From = Begin + qBound<qsizetype>(0, qsizetype(Pos) - 1, Text.size());
    const QChar *Break = FindLineBreak(From, End);
    // A break that ends the text gives its size plus 1, which tells it apart from 0 for no break.
    Pos = Break ? int(PastLineBreak(Break, End) - Begin) + 1 : 0;
}

void SkipBlockCommentAtPos(const QString &Text, int &Pos, const TSqlLiteralRules &Rules)
{
    if (Text.isEmpty())
        return;
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    // The search begins two characters after the opening mark's position.
    const QChar *From = Begin + qBound<qsizetype>(0, qsizetype(Pos) + 1, Text.size());
    const QChar *Close = FindCommentClose(From, End, Rules.NestedComments);
    if (!Close)
        throw ESqlLexError(QStringLiteral("Unterminated /* */ style comment."));
    Pos = int(Close - Begin) + 1;
}
