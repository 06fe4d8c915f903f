#pragma once

#include "SqlHighlighterTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

class TSynKvSQLSyn;

// Splits one line of SQL into tokens under the dialect and dictionary of a highlighter model.
// Use: SetRange (or ResetRange for the first line), SetLine, then read the current token and
// call Next until GetEol. The line is given without its line break.
class TSqlScanner
{
public:
    explicit TSqlScanner(const TSynKvSQLSyn &highlighter);

    void SetLine(QStringView line);
    void Next();
    bool GetEol() const { return Run > FLine.size(); }

    int GetRange() const { return MakeSqlRange(FRange, FCurrentQStringDelimiter); }
    void SetRange(int range);
    void ResetRange();

    TtkTokenKind GetTokenID() const { return FTokenID; }
    int GetTokenPos() const { return int(FTokenPos); }
    int GetTokenLen() const { return int(Run - FTokenPos); }
    QStringView GetToken() const
    {
        return FLine.mid(FTokenPos, qMin(Run, FLine.size()) - FTokenPos);
    }

    // Convenience: all tokens of a line (without the end-of-line token); returns the end range.
    int ScanLine(QStringView line, int startRange, QList<TSqlToken> *tokens);

private:
    char16_t at(qsizetype i) const { return i < FLine.size() ? FLine[i].unicode() : 0; }
    bool isLineEnd(qsizetype i) const;
    bool isIdentAt(qsizetype i) const;
    void toLineEnd();

    void dispatch();
    // At the end of the text or at a line break of a continued item: takes the null or space
    // token there and returns true.
    bool lineEndProc();
    void nullProc();
    void spaceProc();
    void symbolProc(int length);
    void numberProc();
    void minusProc();
    void slashProc();
    void blockCommentProc();
    void stringProc();
    void dquoteProc();
    void bracketProc(char16_t open, char16_t close);
    void variableProc();
    void identProc();
    void qStringProc();

    const TSynKvSQLSyn &FHighlighter;
    TSQLDialect FDialect;
    QStringView FLine;
    qsizetype Run = 0;
    qsizetype FTokenPos = 0;
    TRangeState FRange = rsUnknown;
    char16_t FCurrentQStringDelimiter = 0;
    TtkTokenKind FTokenID = tkNull;
};
