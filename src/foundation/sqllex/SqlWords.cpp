/*
 * Turns SQL text into lists of words and compares words with keywords that may be shortened.
 * StripComments rewrites the text without its comments, GetWordsWithPositions splits text at
 * blanks and quotes, and the statement functions run one after the other and then pad or cut the
 * list. Positions count from the start of the text that was split, so after stripping they refer
 * to the stripped copy and not to the caller's text. Padding entries have an empty text and
 * position 0.
 */
#include "SqlWords.h"

#include "SqlCharClass.h"
#include "SqlLiterals.h"
#include "SqlScanner.h"

#include <algorithm>

using namespace SqlChar;

namespace {

// The REM word of a REM line: REM, REMA, REMAR or REMARK and nothing else.
bool IsRemWord(const QChar *P, const QChar *End)
{
    static const char16_t Remark[] = u"REMARK";
    qsizetype Length = 0;
    while (P + Length < End && P[Length].unicode() > 0x20)
        ++Length;
    // This bound also keeps the loop below inside the six letters. The word ends only at a blank
    // or control character, so "REM;" has length 4 and fails on the semicolon.
    if (Length < 3 || Length > 6)
        return false;
    for (qsizetype I = 0; I < Length; ++I)
        if (UpAscii(P[I].unicode()) != Remark[I])
            return false;
    return true;
}

bool IsAtOrBelowSpace(QChar C)
{
    return C.unicode() <= 0x20;
}

void TrimTrailing(QString &S)
{
    qsizetype N = S.size();
    while (N > 0 && IsAtOrBelowSpace(S.at(N - 1)))
        --N;
    S.truncate(N);
}

void TrimBoth(QString &S)
{
    TrimTrailing(S);
    qsizetype Start = 0;
    while (Start < S.size() && IsAtOrBelowSpace(S.at(Start)))
        ++Start;
    S.remove(0, Start);
}

// Word upper-cased equals the first max(|Word|, MinLength) characters of Keyword upper-cased.
bool MatchesAbbreviation(const QString &Word, const QString &Keyword, int MinLength)
{
    // A minimum below 1 means that the keyword must be written in full.
    if (MinLength < 1)
        MinLength = int(Keyword.size());
    // For DESCRIBE with a minimum of 4, "DES" gives N = 4 and "DESCRIBED" gives N = 8, so both
    // fail the length test; "DESCR" gives 5 and its five letters are compared.
    const qsizetype N =
        std::min<qsizetype>(std::max<qsizetype>(Word.size(), MinLength), Keyword.size());
    if (Word.size() != N)
        return false;
    for (qsizetype I = 0; I < N; ++I)
        if (UpAscii(Word.at(I).unicode()) != UpAscii(Keyword.at(I).unicode()))
            return false;
    return true;
}

} // namespace

namespace SqlLexDetail {

// Copies the text in one pass. Quoted names, and literals unless BlankLiterals is set, are copied
// as written, so comment marks and runs of blanks inside them survive; elsewhere each run of
// blanks and comments shrinks to one space.
QString StripComments(const QChar *Begin, const QChar *End, bool TrimSemicolon, bool BlankLiterals,
                      bool StripRemLines, const TSqlLiteralRules &Rules)
{
    if (Begin >= End)
        return {};
    QString Out;
    Out.reserve((End - Begin) + 100);
    // Starts as true so that blanks and comments at the front add nothing.
    bool LastWasSpace = true;
    bool AtLineStart = true;
    const auto AddSpace = [&] {
        if (!LastWasSpace)
            Out.append(u' ');
        LastWasSpace = true;
    };
    const auto Add = [&](const QChar *From, const QChar *To) {
        Out.append(From, To - From);
        LastWasSpace = false;
    };

    const QChar *P = Begin;
    while (P < End) {
        const char16_t C = P->unicode();
        const char16_t Next = P + 1 < End ? P[1].unicode() : 0;
        // Literals and names are tried before comments, so that "--" inside quotes is not cut off
        // as a comment.
        if (C == u'\'' || C == u'N' || C == u'n' || C == u'Q' || C == u'q' || C == u'$' ||
            C == u'E' || C == u'e') {
            const QChar *After = SkipLiteralAt(Begin, P, End, Rules);
            if (After != P) {
                if (BlankLiterals)
                    AddSpace();
                else
                    Add(P, After);
                AtLineStart = false;
                P = After;
                continue;
            }
        }
        if (C == u'"' || C == u'`' || C == u'[') {
            const QChar *After =
                C == u'"' ? SkipDoubleQuotedAt(P, End, Rules) : SkipQuotedNameAt(P, End, Rules);
            if (After != P) {
                Add(P, After);
                AtLineStart = false;
                P = After;
                continue;
            }
        }
        if ((C == u'-' || C == u'#') && IsLineCommentAt(P, End, Rules)) {
            P = SkipLineCommentPtr(P + 1, End, Rules);
            AddSpace();
            // A line comment runs to its line break, so what follows may be a REM line.
            AtLineStart = true;
            continue;
        }
        if (C == u'/' && Next == u'*' && IsBlockCommentAt(P, End, Rules)) {
            P = SkipBlockCommentPtr(P, End, Rules);
            AddSpace();
            AtLineStart = false;
            continue;
        }
        // Blanks leave AtLineStart set, so an indented REM line is found too. It also stays set
        // after a REM line is removed, which lets several in a row go.
        if (StripRemLines && AtLineStart && UpAscii(C) == u'R' && UpAscii(Next) == u'E' &&
            P + 2 < End && UpAscii(P[2].unicode()) == u'M') {
            if (IsRemWord(P, End)) {
                P = SkipLinePtr(P, End);
                AddSpace();
                continue;
            }
            // For a word such as REMOVE only the R is copied here; with AtLineStart cleared, the
            // other letters take the ordinary path.
            Add(P, P + 1);
            AtLineStart = false;
            ++P;
            continue;
        }
        if (IsLineBreak(C))
            AtLineStart = true;
        if (IsBlank(C)) {
            AddSpace();
        } else {
            Add(P, P + 1);
            AtLineStart = false;
        }
        ++P;
    }

    TrimBoth(Out);
    // The text has to be trimmed first, or a blank after the semicolon would hide it. One
    // semicolon is removed at most: "x;;" becomes "x;".
    if (TrimSemicolon && Out.endsWith(u';')) {
        Out.chop(1);
        TrimBoth(Out);
    }
    return Out;
}

} // namespace SqlLexDetail

QString StripSQLComments(const QString &Text, bool TrimSemicolon, bool BlankLiterals,
                         bool StripRemLines, const TSqlLiteralRules &Rules)
{
    return SqlLexDetail::StripComments(Text.constData(), Text.constData() + Text.size(),
                                       TrimSemicolon, BlankLiterals, StripRemLines, Rules);
}

// Appends to List without clearing it, so entries already there count towards the padding.
// Comments and tokens are read by the default literal rules.
void ListLeadingWords(const QChar *Text, const QChar *TextEnd, int Count, TSqlWordList &List,
                      bool Pad)
{
    const QChar *P = Text;
    for (int I = 0; I < Count; ++I) {
        P = SkipToWordStart(P, TextEnd);
        if (!P)
            break;
        const QString Token = GetTokenAt(P, TextEnd);
        // An empty token would leave P where it is, so the loop ends instead of adding the same
        // place again.
        if (Token.isEmpty())
            break;
        List.append({Token, int(P - Text)});
        P += Token.size();
    }
    if (Pad)
        while (List.size() < Count)
            List.append({QString(), 0});
}

// Splits "x='a b';" into "x=", "a b" and ";" at positions 0, 2 and 7: words in single or double
// quotes lose the quotes, but their position is that of the opening quote. Dollar quotes, E
// strings and bracketed or backtick names keep their delimiters. With TextCount at 0 or more,
// words beyond that number are listed with their position and an empty text, which saves copying
// them.
void GetWordsWithPositions(const QString &Text, TSqlWordList &List, const TSqlLiteralRules &Rules,
                           qsizetype TextCount)
{
    List.clear();
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    // Just past a dollar quote, an E'...' string or a `name` or [name] at Q, or Q: forms only
    // some servers have, taken whole so that the quotes inside them split nothing.
    const auto DialectLiteralEnd = [&](const QChar *Q) -> const QChar * {
        const char16_t C = Q->unicode();
        if (C == u'$' && Rules.DollarQuotes)
            return SqlLexDetail::SkipDollarQuoted(Begin, Q, End);
        if (C == u'`' || C == u'[')
            return SqlLexDetail::SkipQuotedNameAt(Q, End, Rules);
        // An E that ends a longer word, as in TYPE'x', opens no such string.
        if ((C == u'E' || C == u'e') && Rules.EscapeStrings && Q + 1 < End && Q[1] == u'\'' &&
            !(Q > Begin && IsWordAt(Q - 1, Begin, End)))
            return SkipStringLiteralPtr(Q, End, Rules);
        return Q;
    };
    const QChar *P = Begin;
    for (;;) {
        while (P < End && IsAtOrBelowSpace(*P))
            ++P;
        if (P >= End)
            break;
        const QChar *Start = P;
        const bool keepText = TextCount < 0 || List.size() < TextCount;
        QString Word;
        if (*P == u'\'' || *P == u'"') {
            if (Rules.BackslashEscapes && (*P == u'\'' || Rules.DoubleQuotedStrings)) {
                P = SkipEscapedQuotedPtr(P, End, *P);
                // P is just past the closing quote, so for 'ab' the length is 4 - 2 = 2.
                // Backslashes stay in the word as written.
                if (keepText)
                    Word = QString(Start + 1, P - Start - 2);
            } else if (keepText) {
                // ExtractQuoted also moves P past the literal; nothing else in this branch does.
                Word = ExtractQuoted(P, End, *P);
            } else {
                P = SkipQuotedPtr(P, End, *P);
            }
        } else if (const QChar *After = DialectLiteralEnd(P); After != P) {
            if (keepText)
                Word = QString(Start, After - Start);
            P = After;
        } else {
            // The first character is known to open nothing here, and taking it unseen guarantees
            // that the loop moves on.
            ++P;
            while (P < End && !IsAtOrBelowSpace(*P) && *P != u'\'' && *P != u'"' &&
                   DialectLiteralEnd(P) == P)
                ++P;
            if (keepText)
                Word = QString(Start, P - Start);
        }
        List.append({Word, int(Start - Begin)});
    }
}

void GetStatementWordList(const QString &Text, TSqlWordList &List, int MinCount, bool KeepComments,
                          const TSqlLiteralRules &Rules)
{
    List.clear();
    // Stripping also drops one semicolon at the end, so the last word comes without it; with
    // KeepComments it stays, and comments are split into words like other text.
    GetWordsWithPositions(KeepComments ? Text : StripSQLComments(Text, true, false, false, Rules),
                          List, Rules);
    while (List.size() < MinCount)
        List.append({QString(), 0});
}

// A positive Count gives exactly that many entries, cut or filled with empty strings; 0 or less
// gives all words.
QStringList GetStatementWordArray(const QString &Text, int Count, bool KeepComments,
                                  const TSqlLiteralRules &Rules)
{
    TSqlWordList List;
    GetStatementWordList(Text, List, 0, KeepComments, Rules);
    QStringList Words = WordTexts(List);
    if (Count > 0) {
        if (Words.size() > Count)
            Words.resize(Count);
        while (Words.size() < Count)
            Words.append(QString());
    }
    return Words;
}

// The result has an entry for every word, so its size is the full word count even though entries
// from TextCount on are empty.
QStringList GetStatementLeadingWords(const QString &Text, int TextCount,
                                     const TSqlLiteralRules &Rules)
{
    TSqlWordList List;
    GetWordsWithPositions(StripSQLComments(Text, true, false, false, Rules), List, Rules,
                          TextCount);
    return WordTexts(List);
}

bool IsKeywordAbbreviation(const QString &Word, const QString &Keyword, int MinLength)
{
    return MatchesAbbreviation(Word, Keyword, MinLength);
}

// Keyword is the full form and the entries of List are the words that may be shortened, not the
// other way round. The first match wins; -1 means none.
int IndexOfAbbreviation(const QString &Keyword, int MinLength, const QStringList &List)
{
    for (qsizetype I = 0; I < List.size(); ++I)
        if (MatchesAbbreviation(List.at(I), Keyword, MinLength))
            return int(I);
    return -1;
}

int IndexOfAbbreviation(const QString &Keyword, int MinLength, const TSqlWordList &List)
{
    for (qsizetype I = 0; I < List.size(); ++I)
        if (MatchesAbbreviation(List.at(I).Text, Keyword, MinLength))
            return int(I);
    return -1;
}

QStringList WordTexts(const TSqlWordList &List)
{
    QStringList Texts;
    Texts.reserve(List.size());
    for (const TSqlWord &W : List)
        Texts.append(W.Text);
    return Texts;
}
