/*
 * Answers questions about a piece of SQL: whether its first word makes it a query, where the last
 * open parenthesis stands and which identifier ends it. The first reads forward through the
 * scanner; the other two walk back from the end and take comments as plain text.
 */
#include "SqlStatementTests.h"

#include "SqlCharClass.h"
#include "SqlScanner.h"
#include "SqlWords.h"

using namespace SqlChar;

namespace {

QString UpperAscii(const QString &S)
{
    QString Up(S);
    for (QChar &C : Up)
        C = QChar(UpAscii(C.unicode()));
    return Up;
}

} // namespace

bool IsRowReturningStatement(const QString &Statement, const QString &Protocol)
{
    if (Statement.isEmpty())
        return false;
    const QChar *End = Statement.constData() + Statement.size();
    // Comments as the server reads them ("#" lines on MariaDB).
    const TSqlLiteralRules Rules = TSqlLiteralRules::ForProtocol(Protocol);
    // Without a word the skip gives null, the token is empty and every test below fails.
    const QString Word =
        UpperAscii(GetTokenAt(SkipToWordStart(Statement.constData(), End, Rules), End, Rules));
    if (Word == u"SELECT" || Word == u"WITH")
        return true;
    if (Protocol == u"ORACLE")
        return false;
    return Word == u"SHOW" || Word == u"EXPLAIN" ||
           IsKeywordAbbreviation(Word, QStringLiteral("DESCRIBE"), 4);
}

int FindUnmatchedOpenParen(const QString &Text)
{
    // Starts as if one ")" had been seen: in "f(a, g(b)" it goes 2, 1, 0 and the result is 2.
    int Depth = 1;
    for (qsizetype I = Text.size() - 1; I >= 0; --I) {
        const QChar C = Text.at(I);
        if (C == u')') {
            ++Depth;
        } else if (C == u'(') {
            if (--Depth == 0)
                return int(I) + 1;
        }
    }
    return 0;
}

QString GetTrailingIdentifier(const QString &Text, bool KeepCase, QChar Quote)
{
    if (Text.isEmpty())
        return {};
    const QChar *Begin = Text.constData();
    const QChar *End = Begin + Text.size();
    const QChar *P = End;
    QChar InQuotes; // the quote of the part being passed, null outside one
    bool SawQuote = false;
    while (P > Begin) {
        const QChar *C = P - 1;
        // Going backwards, the closing quote comes first; only the same character ends the part.
        if (InQuotes.isNull() ? (*C == u'"' || *C == Quote) : *C == InQuotes) {
            InQuotes = InQuotes.isNull() ? *C : QChar();
            SawQuote = true;
        } else if (InQuotes.isNull() && !(ClassAt(C, Begin, End) & Trailing)) {
            break;
        }
        P = C;
    }
    const QString Identifier(P, End - P);
    return SawQuote || KeepCase ? Identifier : UpperAscii(Identifier);
}
