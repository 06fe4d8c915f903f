/*
 * Collects written text and keeps the column in step with it, so the current column is known
 * without a rescan. The tests on trailing blanks look back from the end of the text.
 */
#include "SqlFormatOutput.h"

void TSqlFormatOutput::Add(QStringView Text)
{
    const qsizetype Base = FText.size();
    FText += Text;
    // Only the last break decides the new column, so the search runs backwards: adding "ab\r\ncde"
    // gives column 3, whatever it was before.
    for (qsizetype I = Text.size() - 1; I >= 0; --I) {
        if (Text[I] == u'\n' || Text[I] == u'\r') {
            FLastBreak = Base + I;
            FColumn = int(Text.size() - I - 1);
            return;
        }
    }
    FColumn += int(Text.size());
}

void TSqlFormatOutput::Spaces(int Count)
{
    if (Count <= 0)
        return;
    FText.append(QString(Count, u' '));
    FColumn += Count;
}

void TSqlFormatOutput::TrimSpaces()
{
    qsizetype N = FText.size();
    while (N > 0 && (FText[N - 1] == u' ' || FText[N - 1] == u'\t'))
        --N;
    // A removed tab takes one column off, just as Add counted it.
    FColumn -= int(FText.size() - N);
    FText.truncate(N);
}

bool TSqlFormatOutput::EndsWithBreak() const
{
    return !FText.isEmpty() && (FText.back() == u'\n' || FText.back() == u'\r');
}

bool TSqlFormatOutput::EndsWithBlank() const
{
    if (FText.isEmpty())
        return false;
    const QChar C = FText.back();
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r';
}

bool TSqlFormatOutput::EndsWithBreakAmongBlanks() const
{
    for (qsizetype I = FText.size() - 1; I >= 0; --I) {
        const QChar C = FText[I];
        if (C == u'\n' || C == u'\r')
            return true;
        if (C != u' ' && C != u'\t')
            return false;
    }
    return false;
}
