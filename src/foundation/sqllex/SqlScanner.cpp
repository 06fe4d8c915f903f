/*
 * Walks SQL text from left to right, steps over the comments, REM lines, literals and quoted names
 * the options ask for, and returns the first position that meets the goal of the call. Scan does
 * the work; the other search functions choose its options and pack the literal rules into the
 * upper bits of Extra, which Scan unpacks again. No state survives a call, so a caller that
 * resumes in the middle of a text hides what came before from the tests that look back. An
 * unterminated block comment or double-quoted name met by the scan throws ESqlLexError.
 */
#include "SqlScanner.h"

#include "SqlCharClass.h"
#include "SqlLexError.h"
#include "SqlLiterals.h"

using namespace SqlChar;
using namespace SqlLexDetail;

// Looks only forward from Q; whether Q is the start of a line or of a word is for the caller to
// know.
bool IsRemLineAt(const QChar *Q, const QChar *End)
{
    // Past the end reads as 0, so a text that stops after "RE" fails the letter test instead of
    // being read out of bounds.
    const auto At = [&](qsizetype I) -> char16_t { return Q + I < End ? Q[I].unicode() : 0; };
    if (UpAscii(At(0)) != u'R' || UpAscii(At(1)) != u'E' || UpAscii(At(2)) != u'M')
        return false;
    if (IsBlank(At(3)))
        return true;
    // REMOVE fails here at its fourth letter, and REMARKS below at the character after the K.
    if (UpAscii(At(3)) != u'A' || UpAscii(At(4)) != u'R' || UpAscii(At(5)) != u'K')
        return false;
    const char16_t After = At(6);
    return After == u' ' || After == u'\t' || IsLineBreak(After);
}

namespace {

// The ASCII characters that can start a comment, literal, match or stop.
class SpecialSet
{
public:
    void AddChar(char16_t C)
    {
        // The upper part of the code picks the word and the low six bits the bit: a single quote
        // (39) is bit 39 of FBits[0], "q" (113) is bit 49 of FBits[1].
        if (C < 0x80)
            FBits[C >> 6] |= quint64(1) << (C & 63);
    }
    void Add(const char16_t *Chars)
    {
        for (; *Chars; ++Chars)
            AddChar(*Chars);
    }
    // True for a character the scan can pass without looking further: an unmarked ASCII
    // character, or a wide one other than the pattern's first.
    bool Passes(char16_t C, char16_t WideFirst) const
    {
        if (C < 0x80)
            return !(FBits[C >> 6] & (quint64(1) << (C & 63)));
        return C != WideFirst;
    }

private:
    quint64 FBits[2] = {0, 0};
};

// FirstUp is the folded first character of the pattern, worked out once by the caller so that most
// positions fail after one comparison. It plays no part when case counts.
bool PatternMatches(const QChar *Q, const QChar *End, const QChar *Pattern, int Length,
                    char16_t FirstUp, bool CaseSensitive)
{
    // A length of 0 fails here, which is why an empty delimiter is never found; the second test
    // keeps the comparison inside the text.
    if (Length <= 0 || End - Q < Length)
        return false;
    if (CaseSensitive) {
        for (int I = 0; I < Length; ++I)
            if (Q[I] != Pattern[I])
                return false;
        return true;
    }
    if (UpAscii(Q->unicode()) != FirstUp)
        return false;
    for (int I = 1; I < Length; ++I)
        if (UpAscii(Q[I].unicode()) != UpAscii(Pattern[I].unicode()))
            return false;
    return true;
}

} // namespace

namespace SqlLexDetail {

namespace {
// The ScanExtra flags share one number with the rule bits, so they must stay below 0x100.
constexpr int kRuleShift = 8;
}

unsigned LiteralExtra(const TSqlLiteralRules &Rules)
{
    return unsigned(Rules.Bits()) << kRuleShift;
}

// Each turn of the loop tries the forms to step over before the goal, so a match inside one of
// them goes unseen. Those forms are read up to TextEnd: a literal that starts before Stop and ends
// after it is taken whole, and the loop then ends.
const QChar *Scan(const QChar *Text, const QChar *Stop, const QChar *TextEnd, const QChar *Pattern,
                  int PatternLength, ScanOptions Options, unsigned Extra)
{
    if (!Text || Text >= TextEnd)
        return nullptr;
    if (Stop > TextEnd)
        Stop = TextEnd;
    const bool StatementEnd = Options & sqStatementEnd;
    // This has to come before the flags below are read from Options. A semicolon inside a literal,
    // name or comment must not end the statement, so all three are stepped over whatever the
    // caller passed.
    if (StatementEnd) {
        Options |= sqComments | sqStringLiterals | sqQuotedIdentifiers;
        Options &= ~sqRemLines;
        Pattern = nullptr;
    }
    const bool Comments = Options & sqComments;
    const bool Literals = Options & sqStringLiterals;
    const bool Quoted = Options & sqQuotedIdentifiers;
    const bool Rem = Options & sqRemLines;
    const TSqlLiteralRules Rules = TSqlLiteralRules::FromBits(Extra >> kRuleShift);
    const bool LineBreak = !StatementEnd && !Pattern && (Extra & seLineBreak);
    const bool CaseSensitive = Options & sqCaseSensitive;
    const bool WholeBefore = Options & sqWholeWordBefore;
    const bool WholeAfter = Options & sqWholeWordAfter;
    const bool FirstNonBlank = Options & sqFirstNonBlank;
    const bool StopAtParen = Options & sqStopAtParen;
    const char16_t FirstUp = Pattern && PatternLength > 0 ? UpAscii(Pattern->unicode()) : 0;
    const bool Parens = !StatementEnd && Pattern && (Extra & seParenDepth);
    qsizetype Depth = 0;

    // With a pattern (or in line-break mode) most characters can start nothing: mark the
    // ASCII ones that can, and pass the rest in a tight loop.
    const bool FastPath = (Pattern || LineBreak) && !(Extra & seNoFastPath);
    SpecialSet Special;
    // The set must hold every ASCII character that a branch of the main loop reacts to under these
    // options, since one left out would be passed unseen. A character marked without need only
    // costs a slower look.
    if (FastPath) {
        if (Comments)
            Special.Add(Rules.HashComments ? u"/-#" : u"/-");
        if (Rem)
            Special.Add(u"Rr");
        if (Literals)
            Special.Add(u"'NnQq$");
        if (Literals && Rules.EscapeStrings)
            Special.Add(u"Ee");
        if (Quoted)
            Special.Add(u"\"");
        if (Quoted && Rules.BacktickNames)
            Special.AddChar(u'`');
        if (Quoted && Rules.BracketNames)
            Special.AddChar(u'[');
        if (Parens)
            Special.Add(u"()");
        if (LineBreak)
            Special.Add(u"\r\n");
        if (Pattern && PatternLength > 0) {
            const char16_t First = Pattern->unicode();
            // When case is ignored both forms are marked: a pattern "go" has FirstUp "G" (71), and
            // 71 + 32 gives "g" (103).
            Special.AddChar(CaseSensitive ? First : FirstUp);
            if (!CaseSensitive && FirstUp >= u'A' && FirstUp <= u'Z')
                Special.AddChar(char16_t(FirstUp + 32));
        }
    }
    // SpecialSet drops characters from 0x80 up, so a pattern that begins with one is recognised
    // through this value. It stays 0 for other patterns, and then every wide character is passed.
    const char16_t WideFirst =
        Pattern && PatternLength > 0 && Pattern->unicode() >= 0x80 ? Pattern->unicode() : 0;

    const QChar *Q = Text;
    while (Q < Stop) {
        if (FastPath) {
            while (Q < Stop && Special.Passes(Q->unicode(), WideFirst))
                ++Q;
            // The tight loop may have run up to Stop, where there may be no character left to
            // read.
            if (Q >= Stop)
                break;
        }
        const char16_t C = Q->unicode();
        const char16_t Next = Q + 1 < TextEnd ? Q[1].unicode() : 0;
        if (Comments) {
            if (C == u'/' && Next == u'*' && IsBlockCommentAt(Q, TextEnd, Rules)) {
                Q = FindCommentClose(Q + 2, TextEnd, Rules.NestedComments);
                if (!Q)
                    throw ESqlLexError(QStringLiteral("Unterminated block comment."));
                continue;
            }
            if ((C == u'-' || C == u'#') && IsLineCommentAt(Q, TextEnd, Rules)) {
                Q = FindLineCommentEnd(Q + 1, TextEnd, Rules);
                // A line comment may end with the text: nothing is left to find, and that is no
                // error, unlike an open block comment.
                if (!Q)
                    return nullptr;
                continue;
            }
        }
        if (Rem && (C == u'R' || C == u'r') && IsRemLineAt(Q, TextEnd)) {
            Q = FindLineBreak(Q + 3, TextEnd);
            if (!Q)
                return nullptr;
            continue;
        }
        if (Literals && (C == u'\'' || C == u'N' || C == u'n' || C == u'Q' || C == u'q' ||
                         C == u'$' || C == u'E' || C == u'e')) {
            const QChar *After = SkipLiteralAt(Text, Q, TextEnd, Rules);
            // An unchanged pointer means no literal starts here, as at the "n" of "name"; the
            // character then goes on to the tests below.
            if (After != Q) {
                Q = After;
                continue;
            }
        }
        // A doubled quote needs no case of its own: "a""b" is passed as two names side by side,
        // the first ending at offset 3 and the second at 6.
        if (Quoted && C == u'"') {
            const QChar *Close = Q + 1;
            while (Close < TextEnd && *Close != u'"') {
                if (Rules.BackslashEscapes && Rules.DoubleQuotedStrings && *Close == u'\\' &&
                    Close + 1 < TextEnd)
                    ++Close; // "..." is a string there: \" does not close it
                ++Close;
            }
            if (Close >= TextEnd)
                throw ESqlLexError(QStringLiteral("Unterminated doublequote string."));
            Q = Close + 1;
            continue;
        }
        if (Quoted && (C == u'`' || C == u'[')) {
            const QChar *After = SkipQuotedNameAt(Q, TextEnd, Rules);
            if (After != Q) {
                Q = After;
                continue;
            }
        }
        if (StatementEnd) {
            // A semicolon with more code behind it on its line does not count: in "a := 1; b :=
            // 2;" the scan stops at the second one.
            if (C == u';' && IsRestOfLineBlank(Q + 1, TextEnd, Rules))
                return Q;
            ++Q;
            continue;
        }
        if (LineBreak) {
            if (IsLineBreak(C))
                return Q;
            ++Q;
            continue;
        }
        if (!Pattern) {
            if (FirstNonBlank) {
                if (!IsBlank(C))
                    return Q;
            } else if ((StopAtParen && C == u'(') || IsIdentifierAt(Q, Text, TextEnd)) {
                return Q;
            }
            ++Q;
            continue;
        }
        // Characters between parentheses are passed without a comparison. For ";" in "f(a;b);"
        // Depth is 1 at the first semicolon and 0 again at the second, so the result is offset 6.
        // A ")" with nothing open leaves Depth at 0.
        if (Parens && (C == u'(' || C == u')' || Depth > 0)) {
            if (C == u'(')
                ++Depth;
            else if (C == u')' && Depth > 0)
                --Depth;
            ++Q;
            continue;
        }
        if (PatternMatches(Q, TextEnd, Pattern, PatternLength, FirstUp, CaseSensitive)) {
            // With both whole-word options, GO is rejected in CARGO for the R before it and in
            // GOTO for the T after it. The start and end of the text count as word borders.
            const bool Rejected = (WholeBefore && Q > Text && IsWordAt(Q - 1, Text, TextEnd)) ||
                                  (WholeAfter && Q + PatternLength < TextEnd &&
                                   IsWordAt(Q + PatternLength, Text, TextEnd));
            if (!Rejected)
                return Q;
            // A rejected match is passed whole; it lay inside the text, so Q cannot go beyond
            // TextEnd.
            Q += PatternLength;
            continue;
        }
        ++Q;
    }
    return nullptr;
}

} // namespace SqlLexDetail

const QChar *ScanSQLText(const QChar *Text, const QChar *TextEnd, const QChar *Pattern,
                         int PatternLength, ScanOptions Options, const TSqlLiteralRules &Rules)
{
    return Scan(Text, TextEnd, TextEnd, Pattern, PatternLength, Options, LiteralExtra(Rules));
}

const QChar *SkipToFirstToken(const QChar *Text, const QChar *TextEnd,
                              const TSqlLiteralRules &Rules)
{
    // Literals need no option here: an opening quote is itself non-blank and ends the scan.
    return ScanSQLText(Text, TextEnd, nullptr, 0, sqComments | sqRemLines | sqFirstNonBlank, Rules);
}

const QChar *SkipToWordStart(const QChar *Text, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    // Literals, quoted names and REM lines are not stepped over, so the result can lie inside one.
    return ScanSQLText(Text, TextEnd, nullptr, 0, sqComments, Rules);
}

QString GetTokenAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    if (!P || P >= TextEnd)
        return {};
    const QChar *End = SkipStringLiteralPtr(P, TextEnd, Rules);
    if (End == P) {
        while (End < TextEnd) {
            // A quoted part may stand anywhere in the token: x"a b"y is one token, blank included.
            // Without a closing quote the token runs to the end of the text, and nothing is
            // thrown.
            if (*End == u'"') {
                ++End;
                while (End < TextEnd && *End != u'"')
                    ++End;
                if (End < TextEnd)
                    ++End;
            } else if (IsIdentifierAt(End, P, TextEnd)) {
                ++End;
            } else {
                break;
            }
        }
    }
    return QString(P, End - P);
}

const QChar *FindSQLDelimiter(const QChar *Text, const QChar *TextEnd, const QChar *Delimiter,
                              int DelimiterLength, bool CaseSensitive, bool WholeWordBefore,
                              bool WholeWordAfter, const TSqlLiteralRules &Rules)
{
    if (DelimiterLength < 0 || !Delimiter)
        DelimiterLength = 0;
    ScanOptions Options = sqComments | sqStringLiterals;
    // With quoted names stepped over, a delimiter that begins with a double quote would be passed
    // as the start of a name and never compared.
    if (DelimiterLength > 0 && *Delimiter != u'"')
        Options |= sqQuotedIdentifiers;
    if (CaseSensitive)
        Options |= sqCaseSensitive;
    if (WholeWordBefore)
        Options |= sqWholeWordBefore;
    if (WholeWordAfter)
        Options |= sqWholeWordAfter;
    TSqlLiteralRules SearchRules = Rules;
    // Otherwise "$$" would be read as the opening of a literal. The change is made on a copy, so
    // the caller's rules stay as they are.
    if (DelimiterLength > 0 && *Delimiter == u'$')
        SearchRules.DollarQuotes = false;
    // An empty delimiter still walks the text (so unterminated items are reported) but never
    // matches.
    static const QChar Empty;
    // Scan takes a null pattern as a request for the first identifier character, so a missing
    // delimiter is replaced by a real address with length 0.
    return Scan(Text, TextEnd, TextEnd, Delimiter ? Delimiter : &Empty, DelimiterLength, Options,
                LiteralExtra(SearchRules));
}

const QChar *FindSQLDelimiter(const QChar *Text, const QChar *TextEnd, const QString &Delimiter,
                              bool CaseSensitive, bool WholeWordBefore, bool WholeWordAfter,
                              const TSqlLiteralRules &Rules)
{
    return FindSQLDelimiter(Text, TextEnd, Delimiter.constData(), int(Delimiter.size()),
                            CaseSensitive, WholeWordBefore, WholeWordAfter, Rules);
}

bool IsRestOfLineBlank(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules)
{
    while (P && P < TextEnd) {
        const char16_t C = P->unicode();
        if (IsLineBreak(C))
            return true;
        const char16_t Next = P + 1 < TextEnd ? P[1].unicode() : 0;
        if (C == u'/' && Next == u'*' && IsBlockCommentAt(P, TextEnd, Rules)) {
            const QChar *After = FindCommentClose(P + 2, TextEnd, Rules.NestedComments);
            if (!After)
                throw ESqlLexError(QStringLiteral("Unterminated block comment."));
            // The range leaves out the two characters at each end, so only the body of the comment
            // is searched.
            if (FindLineBreak(P + 2, After - 2))
                return true; // the comment carries the statement end past the line
            P = After;
            continue;
        }
        if (IsLineCommentAt(P, TextEnd, Rules))
            return true;
        if (!IsBlank(C))
            return false;
        ++P;
    }
    // The end of the text counts as the end of the line, and so does a null P.
    return true;
}
