#include "SqlStatementEnd.h"

#include "SqlCharClass.h"
#include "SqlLexError.h"
#include "SqlLiterals.h"
#include "SqlScanner.h"

using namespace SqlChar;
using namespace SqlLexDetail;

namespace {

enum class TToken
{
    Word,      // a run of word characters
    Open,      // "("
    Close,     // ")"
    Semicolon, // ";"
    Other,     // a literal, a quoted name or any other character
};

// Just past a literal or quoted name at Q, or Q: the forms and the order the scanner steps
// over them in, so that both find the same semicolons.
const QChar *OpaqueEnd(const QChar *Begin, const QChar *Q, const QChar *End,
                       const TSqlLiteralRules &Rules)
{
    const char16_t C = Q->unicode();
    if (C == u'\'' || C == u'N' || C == u'n' || C == u'Q' || C == u'q' || C == u'$' ||
        C == u'E' || C == u'e') {
        const QChar *After = SkipLiteralAt(Begin, Q, End, Rules);
        if (After != Q)
            return After;
    }
    if (C == u'"') {
        const QChar *Close = Q + 1;
        while (Close < End && *Close != u'"') {
            if (Rules.BackslashEscapes && Rules.DoubleQuotedStrings && *Close == u'\\' &&
                Close + 1 < End)
                ++Close;
            ++Close;
        }
        if (Close >= End)
            throw ESqlLexError(QStringLiteral("Unterminated doublequote string."));
        return Close + 1;
    }
    if (C == u'`' || C == u'[')
        return SkipQuotedNameAt(Q, End, Rules);
    return Q;
}

// Hands each token from Text on (comments and blanks passed) to OnToken(Kind, From, To) until
// it returns true; the result is where that token starts, or null at the end of the text.
template <class F>
const QChar *WalkTokens(const QChar *Text, const QChar *End, const TSqlLiteralRules &Rules,
                        F OnToken)
{
    const QChar *Q = Text;
    while (Q < End) {
        const char16_t C = Q->unicode();
        if (IsBlank(C)) {
            ++Q;
            continue;
        }
        if (C == u'/' && IsBlockCommentAt(Q, End, Rules)) {
            Q = FindCommentClose(Q + 2, End, Rules.NestedComments);
            if (!Q)
                throw ESqlLexError(QStringLiteral("Unterminated block comment."));
            continue;
        }
        if ((C == u'-' || C == u'#') && IsLineCommentAt(Q, End, Rules)) {
            Q = FindLineCommentEnd(Q + 1, End, Rules);
            if (!Q)
                return nullptr;
            continue;
        }
        TToken Kind = TToken::Other;
        const QChar *After = OpaqueEnd(Text, Q, End, Rules);
        if (After == Q) {
            After = Q + 1;
            if (C == u'(') {
                Kind = TToken::Open;
            } else if (C == u')') {
                Kind = TToken::Close;
            } else if (C == u';') {
                Kind = TToken::Semicolon;
            } else if (IsWordAt(Q, Text, End)) {
                Kind = TToken::Word;
                // A literal's prefix letter (N'x') ends the word, as the scanner reads it.
                while (After < End && IsWordAt(After, Text, End) &&
                       OpaqueEnd(Text, After, End, Rules) == After)
                    ++After;
            }
        }
        if (OnToken(Kind, Q, After))
            return Q;
        Q = After;
    }
    return nullptr;
}

bool WordIs(const QChar *From, const QChar *To, QLatin1String Keyword)
{
    if (To - From != Keyword.size())
        return false;
    for (qsizetype I = 0; I < Keyword.size(); ++I)
        if (UpAscii(From[I].unicode()) != char16_t(Keyword[I].unicode()))
            return false;
    return true;
}

// PostgreSQL's client: a ";" ends the statement outside parentheses and outside the BEGIN ...
// END body of CREATE [OR REPLACE] FUNCTION or PROCEDURE, where CASE ... END nests too.
const QChar *RoutineStatementEnd(const QChar *Text, const QChar *End,
                                 const TSqlLiteralRules &Rules)
{
    int Parens = 0;
    int Bodies = 0;
    int Words = 0;
    char Head[4] = {};
    bool Routine = false;
    return WalkTokens(Text, End, Rules, [&](TToken Kind, const QChar *From, const QChar *To) {
        switch (Kind) {
        case TToken::Open:
            ++Parens;
            return false;
        case TToken::Close:
            if (Parens > 0)
                --Parens;
            return false;
        case TToken::Semicolon:
            return (Parens == 0 || !Rules.ParenthesizedSemicolons) && Bodies == 0;
        case TToken::Word:
            break;
        case TToken::Other:
            return false;
        }
        if (Words < 4) {
            for (const char *W : {"CREATE", "FUNCTION", "PROCEDURE", "OR", "REPLACE"})
                if (WordIs(From, To, QLatin1String(W)))
                    Head[Words] = W[0];
            Routine = Head[0] == 'C' &&
                      (Head[1] == 'F' || Head[1] == 'P' ||
                       (Head[1] == 'O' && Head[2] == 'R' && (Head[3] == 'F' || Head[3] == 'P')));
        }
        ++Words;
        if (Routine && Parens == 0) {
            if (WordIs(From, To, QLatin1String("BEGIN")))
                ++Bodies;
            else if (Bodies > 0 && WordIs(From, To, QLatin1String("CASE")))
                ++Bodies;
            else if (Bodies > 0 && WordIs(From, To, QLatin1String("END")))
                --Bodies;
        }
        return false;
    });
}

// SQLite's client: after CREATE [TEMP | TEMPORARY] TRIGGER (EXPLAIN before it allowed) only a
// ";" that follows "; END" ends the statement.
const QChar *TriggerStatementEnd(const QChar *Text, const QChar *End,
                                 const TSqlLiteralRules &Rules)
{
    enum
    {
        tkSemi,
        tkOther,
        tkExplain,
        tkCreate,
        tkTemp,
        tkTrigger,
        tkEnd
    };
    enum
    {
        Start,
        Normal,
        Explain,
        Create,
        Trigger,
        Semi,
        AtEnd
    };
    static constexpr unsigned char Next[7][7] = {
        //          ;  other explain create temp trigger end
        /* Start   */ {Start, Normal, Explain, Create, Normal, Normal, Normal},
        /* Normal  */ {Start, Normal, Normal, Normal, Normal, Normal, Normal},
        /* Explain */ {Start, Explain, Normal, Create, Normal, Normal, Normal},
        /* Create  */ {Start, Normal, Normal, Normal, Create, Trigger, Normal},
        /* Trigger */ {Semi, Trigger, Trigger, Trigger, Trigger, Trigger, Trigger},
        /* Semi    */ {Semi, Trigger, Trigger, Trigger, Trigger, Trigger, AtEnd},
        /* AtEnd   */ {Start, Trigger, Trigger, Trigger, Trigger, Trigger, Trigger},
    };
    int State = Start;
    return WalkTokens(Text, End, Rules, [&](TToken Kind, const QChar *From, const QChar *To) {
        int Token = tkOther;
        if (Kind == TToken::Semicolon) {
            Token = tkSemi;
        } else if (Kind == TToken::Word) {
            if (WordIs(From, To, QLatin1String("EXPLAIN")))
                Token = tkExplain;
            else if (WordIs(From, To, QLatin1String("CREATE")))
                Token = tkCreate;
            else if (WordIs(From, To, QLatin1String("TEMP")) ||
                     WordIs(From, To, QLatin1String("TEMPORARY")))
                Token = tkTemp;
            else if (WordIs(From, To, QLatin1String("TRIGGER")))
                Token = tkTrigger;
            else if (WordIs(From, To, QLatin1String("END")))
                Token = tkEnd;
        }
        State = Next[State][Token];
        return Token == tkSemi && State == Start;
    });
}

bool StartsWithLetter(const QChar *Text, const QChar *End, char16_t Upper)
{
    return Text < End && UpAscii(Text->unicode()) == Upper;
}

} // namespace

const QChar *FindStatementEnd(const QChar *Text, const QChar *TextEnd, const QString &Delimiter,
                              const TSqlLiteralRules &Rules)
{
    const bool Semicolon = Delimiter.size() == 1 && Delimiter.front() == u';';
    if (Semicolon && Text && Text < TextEnd) {
        // Only a statement that begins CREATE (or EXPLAIN) can hold a body: the others are
        // read by the one scanner.
        if (Rules.RoutineBodies && StartsWithLetter(Text, TextEnd, u'C'))
            return RoutineStatementEnd(Text, TextEnd, Rules);
        if (Rules.TriggerBodies &&
            (StartsWithLetter(Text, TextEnd, u'C') || StartsWithLetter(Text, TextEnd, u'E')))
            return TriggerStatementEnd(Text, TextEnd, Rules);
        if (Rules.ParenthesizedSemicolons) {
            static const QChar Semi(u';');
            return Scan(Text, TextEnd, TextEnd, &Semi, 1,
                        sqComments | sqStringLiterals | sqQuotedIdentifiers,
                        LiteralExtra(Rules) | seParenDepth);
        }
    }
    return FindSQLDelimiter(Text, TextEnd, Delimiter, false, false, false, Rules);
}
