/*
 * Cuts a line of SQL into tokens, one per call of Next, and carries unfinished comments and
 * strings over to the following line. Run is the read position and FTokenPos the start of the
 * current token; each procedure sets FTokenID and moves Run forward. FRange says which multi-line
 * item is open: Next looks at it first and goes to dispatch, which chooses by the first character,
 * only when none is. The range at the end of one line has to be passed in as the start range of
 * the next, so lines must be scanned in order. Word kinds and the identifier rule come from the
 * highlighter.
 */
#include "SqlScanner.h"

#include "SynKvSQLSyn.h"
#include "foundation/sqllex/SqlLiterals.h"

#include <QChar>

TSqlScanner::TSqlScanner(const TSynKvSQLSyn &highlighter)
    : FHighlighter(highlighter), FDialect(highlighter.SQLDialect())
{}

void TSqlScanner::SetRange(int range)
{
    // The packed integer holds both the open item and the closing character of a q-string. Both
    // must be restored, or a q-string continued from the previous line could not find its end.
    FRange = SqlRangeState(range);
    FCurrentQStringDelimiter = SqlRangeDelimiter(range);
}

void TSqlScanner::ResetRange()
{
    FRange = rsUnknown;
    FCurrentQStringDelimiter = 0;
}

void TSqlScanner::SetLine(QStringView line)
{
    // Read again for each line, because the highlighter's dialect may have changed since this
    // scanner was built.
    FDialect = FHighlighter.SQLDialect();
    FLine = line;
    Run = 0;
    // The first token is current on return, so callers read it before they call Next.
    Next();
}

int TSqlScanner::ScanLine(QStringView line, int startRange, QList<TSqlToken> *tokens)
{
    SetRange(startRange);
    SetLine(line);
    // The loop ends only after the null token has moved Run past the text. For "a", the first
    // token leaves Run at 1, which is not yet beyond the size of 1; the next call takes the null
    // token, Run becomes 2 and the loop stops. A NUL character inside the line also gives tkNull
    // and is left out of the list.
    while (!GetEol()) {
        if (tokens && FTokenID != tkNull)
            tokens->append({FTokenID, GetTokenPos(), GetTokenLen()});
        Next();
    }
    return GetRange();
}

bool TSqlScanner::isLineEnd(qsizetype i) const
{
    if (i >= FLine.size())
        return true;
    const char16_t c = FLine[i].unicode();
    return c == u'\n' || c == u'\r';
}

bool TSqlScanner::isIdentAt(qsizetype i) const
{
    return FHighlighter.IsIdentCharAt(FLine, i);
}

void TSqlScanner::toLineEnd()
{
    while (!isLineEnd(Run))
        ++Run;
}

void TSqlScanner::Next()
{
    FTokenPos = Run;
    // Past the end the token is left empty, since FTokenPos already equals Run.
    if (Run > FLine.size())
        return;
    // An open item takes precedence over the character found, so a word on the second line of a
    // comment is not looked up as code.
    switch (FRange) {
    case rsComment:
    case rsConditionalComment:
        blockCommentProc();
        break;
    case rsString:
        stringProc();
        break;
    case rsDString:
        dquoteProc();
        break;
    case rsQString:
        qStringProc();
        break;
    default:
        dispatch();
        break;
    }
}

void TSqlScanner::dispatch()
{
    if (Run >= FLine.size()) {
        nullProc();
        return;
    }
    const char16_t c = FLine[Run].unicode();
    switch (c) {
    case 0:
        nullProc();
        return;
    case u'\n':
        FTokenID = tkSpace;
        ++Run;
        return;
    case u'\r':
        FTokenID = tkSpace;
        // CR LF is taken as one token. Looking ahead at the end of the line is harmless because
        // at() gives 0 there.
        Run += at(Run + 1) == u'\n' ? 2 : 1;
        return;
    case u'!':
    case u'%':
    case u'*':
    case u'^':
        symbolProc(at(Run + 1) == u'=' ? 2 : 1);
        return;
    case u'&':
        symbolProc(at(Run + 1) == u'&' || at(Run + 1) == u'=' ? 2 : 1);
        return;
    case u'+':
        symbolProc(at(Run + 1) == u'+' || at(Run + 1) == u'=' ? 2 : 1);
        return;
    case u'=':
        symbolProc(at(Run + 1) == u'=' || at(Run + 1) == u'>' ? 2 : 1);
        return;
    case u'>':
        symbolProc(at(Run + 1) == u'=' || at(Run + 1) == u'>' ? 2 : 1);
        return;
    case u'|':
        symbolProc(at(Run + 1) == u'=' || at(Run + 1) == u'|' ? 2 : 1);
        return;
    case u'<':
        if (at(Run + 1) == u'=')
            symbolProc(2);
        else if (at(Run + 1) == u'<')
            symbolProc(at(Run + 2) == u'=' ? 3 : 2);
        else
            symbolProc(1);
        return;
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u';':
    case u'?':
    case u']':
    case u'{':
    case u'}':
    case u'~':
        symbolProc(1);
        return;
    case u'\'':
        stringProc();
        return;
    case u'"':
        dquoteProc();
        return;
    case u'#':
        if (FDialect == sqlMySQL) {
            FTokenID = tkComment;
            toLineEnd();
        } else {
            FTokenID = tkUnknown;
            ++Run;
        }
        return;
    case u'-':
        minusProc();
        return;
    case u'/':
        slashProc();
        return;
    case u':':
    case u'@':
        variableProc();
        return;
    case u'[':
        if (FDialect == sqlMSSQL7 || FDialect == sqlMSSQL2K)
            bracketProc(u'[', u']');
        else
            symbolProc(1);
        return;
    case u'`':
        if (FDialect == sqlMySQL)
            bracketProc(u'`', u'`');
        else {
            FTokenID = tkUnknown;
            ++Run;
        }
        return;
    default:
        break;
    }
    if (c >= u'0' && c <= u'9') {
        numberProc();
        return;
    }
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') {
        identProc();
        return;
    }
    if (c >= 1 && c <= 32) {
        spaceProc();
        return;
    }
    // A letter outside the basic plane arrives as two surrogates, so they are combined before the
    // letter test. identProc then keeps the pair together, because a low surrogate counts as an
    // identifier character.
    if (!QChar::isLowSurrogate(c)) {
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(Run + 1)))
            cp = QChar::surrogateToUcs4(c, at(Run + 1));
        if (QChar::isLetter(cp)) {
            identProc();
            return;
        }
    }
    FTokenID = tkUnknown;
    ++Run;
}

void TSqlScanner::nullProc()
{
    // Stepping one past the end is what makes GetEol true: in a line of 5 characters Run goes from
    // 5 to 6.
    FTokenID = tkNull;
    ++Run;
}

void TSqlScanner::spaceProc()
{
    FTokenID = tkSpace;
    ++Run;
    while (!isLineEnd(Run) && FLine[Run].unicode() <= 32)
        ++Run;
}

void TSqlScanner::symbolProc(int length)
{
    FTokenID = tkSymbol;
    Run += length;
}

void TSqlScanner::numberProc()
{
    FTokenID = tkNumber;
    ++Run;
    for (;;) {
        const char16_t c = at(Run);
        if (c >= u'0' && c <= u'9') {
            ++Run;
        } else if (c == u'.') {
            // Two dots are a range operator, not a decimal point: "1..10" gives the number 1, two
            // "." symbols and the number 10.
            if (at(Run + 1) == u'.')
                break;
            ++Run;
        } else if (c == u'-') {
            ++Run;
        } else {
            break;
        }
    }
}

void TSqlScanner::minusProc()
{
    // MySQL takes "--" as a comment only when a space follows, so "--x" there becomes two minus
    // symbols and a word.
    if (at(Run + 1) == u'-' && (FDialect != sqlMySQL || at(Run + 2) == u' ')) {
        FTokenID = tkComment;
        toLineEnd();
        return;
    }
    symbolProc(1);
}

void TSqlScanner::slashProc()
{
    const char16_t next = at(Run + 1);
    if (next == u'*') {
        // The range is set before the search, so a comment without its closing pair stays open for
        // the next line; only finding the pair resets it.
        if (FDialect == sqlMySQL && at(Run + 2) == u'!') {
            FRange = rsConditionalComment;
            FTokenID = tkConditionalComment;
        } else {
            FRange = rsComment;
            FTokenID = tkComment;
        }
        // The search for the closing pair starts after the opening "*", so "/*/" stays open.
        Run += 2;
        while (!isLineEnd(Run)) {
            if (FLine[Run] == u'*' && at(Run + 1) == u'/') {
                Run += 2;
                FRange = rsUnknown;
                return;
            }
            ++Run;
        }
        return;
    }
    if (next == u'=') {
        symbolProc(2);
        return;
    }
    if (next == u'/' && FDialect == sqlNexus) {
        FTokenID = tkComment;
        toLineEnd();
        return;
    }
    symbolProc(1);
}

bool TSqlScanner::lineEndProc()
{
    const char16_t c = at(Run);
    if (Run >= FLine.size() || c == 0) {
        nullProc();
        return true;
    }
    if (c == u'\n' || c == u'\r') {
        FTokenID = tkSpace;
        Run += (c == u'\r' && at(Run + 1) == u'\n') ? 2 : 1;
        return true;
    }
    return false;
}

void TSqlScanner::blockCommentProc()
{
    // A line break or the end of the text leaves FRange alone, so an empty line inside a comment
    // does not close it.
    if (lineEndProc())
        return;
    FTokenID = FRange == rsConditionalComment ? tkConditionalComment : tkComment;
    while (!isLineEnd(Run)) {
        if (FLine[Run] == u'*' && at(Run + 1) == u'/') {
            Run += 2;
            FRange = rsUnknown;
            return;
        }
        ++Run;
    }
}

void TSqlScanner::stringProc()
{
    if (Run >= FLine.size() || at(Run) == 0) {
        nullProc();
        return;
    }
    FTokenID = tkString;
    // This procedure serves both a new string and one continued from the line before. Only a new
    // one has an opening quote to skip.
    const bool continuing = FRange == rsString;
    if (!continuing) {
        FRange = rsString;
        ++Run; // the opening quote
    }
    const qsizetype first = Run;
    while (!isLineEnd(Run)) {
        if (FLine[Run] == u'\'') {
            // MySQL: a quote after a backslash stays inside the string; a quote at the very
            // start of a continuation line always closes.
            const bool escaped = FDialect == sqlMySQL && !(continuing && Run == first) && Run > 0 &&
                                 FLine[Run - 1] == u'\\';
            // A doubled quote needs no case of its own: it closes one string and the next call
            // opens another, so 'it''s' becomes two adjacent string tokens.
            if (!escaped) {
                ++Run;
                FRange = rsUnknown;
                return;
            }
        }
        ++Run;
    }
}

void TSqlScanner::dquoteProc()
{
    if (Run >= FLine.size() || at(Run) == 0) {
        nullProc();
        return;
    }
    FTokenID = tkDelimitedIdentifier;
    // As with strings, the opening quote is skipped only when the item starts on this line; FRange
    // stays rsDString until a closing quote is found.
    if (FRange != rsDString) {
        FRange = rsDString;
        ++Run;
    }
    while (!isLineEnd(Run)) {
        if (FLine[Run] == u'"') {
            ++Run;
            FRange = rsUnknown;
            return;
        }
        ++Run;
    }
}

void TSqlScanner::bracketProc(char16_t open, char16_t close)
{
    Q_UNUSED(open);
    // FRange is not touched, so an unclosed name ends with its line. In "[a]]b]" the doubled "]"
    // is stepped over and the last one closes, giving a single token.
    FTokenID = tkDelimitedIdentifier;
    ++Run;
    while (!isLineEnd(Run)) {
        if (FLine[Run] == close) {
            if (at(Run + 1) == close) {
                Run += 2; // a doubled closing character stands for itself
                continue;
            }
            ++Run;
            return;
        }
        ++Run;
    }
}

void TSqlScanner::variableProc()
{
    const char16_t c = FLine[Run].unicode();
    const bool msSql = FDialect == sqlMSSQL7 || FDialect == sqlMSSQL2K;
    // SQL Server names that start with "@@" are looked up as words, so the dictionary can give
    // them a kind; a single "@" goes on to become a variable.
    if (c == u'@' && msSql && at(Run + 1) == u'@') {
        identProc();
        return;
    }
    if (c == u'@' && (FDialect == sqlMySQL || FDialect == sqlOracle)) {
        symbolProc(1);
        return;
    }
    if (c == u':' && FDialect != sqlOracle && FDialect != sqlIngres) {
        symbolProc(1);
        return;
    }
    FTokenID = tkVariable;
    ++Run;
    // Where "-" is an identifier character, the extra test keeps a comment out of the name:
    // "@a--note" ends after "@a".
    while (isIdentAt(Run) && !(FLine[Run] == u'-' && at(Run + 1) == u'-'))
        ++Run;
}

void TSqlScanner::identProc()
{
    const char16_t c = FLine[Run].unicode();
    // Oracle's q'[it's]' form. The character after the quote decides what closes the literal, so
    // it must be on the same line; without it the "q" is read as an ordinary word.
    if (FDialect == sqlOracle && (c == u'q' || c == u'Q') && at(Run + 1) == u'\'' &&
        !isLineEnd(Run + 2)) {
        FCurrentQStringDelimiter = QLiteralClosingChar(FLine[Run + 2]).unicode();
        FRange = rsQString;
        Run += 3;
        qStringProc();
        return;
    }
    const qsizetype start = Run;
    ++Run;
    while (isIdentAt(Run) && !(FLine[Run] == u'-' && at(Run + 1) == u'-'))
        ++Run;
    FTokenID = FHighlighter.LookupWord(FLine.mid(start, Run - start));
    // A dictionary word of kind tkComment makes the rest of its line part of the same comment
    // token.
    if (FTokenID == tkComment)
        toLineEnd();
}

void TSqlScanner::qStringProc()
{
    // Entered at the start of a continuation line, or just after an opening q'<delimiter>.
    if (FTokenPos == Run && lineEndProc())
        return;
    FTokenID = tkQString;
    while (!isLineEnd(Run)) {
        // Only the closing character directly followed by a quote ends the literal, so single
        // quotes inside it are plain text.
        if (FLine[Run] == QChar(FCurrentQStringDelimiter) && at(Run + 1) == u'\'') {
            Run += 2;
            FRange = rsUnknown;
            FCurrentQStringDelimiter = 0;
            return;
        }
        ++Run;
    }
}
