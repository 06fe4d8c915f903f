#include "SqlFormatValidation.h"

#include "SqlFormatTokens.h"

namespace {

using Kind = TSqlFormatTokenKind;

bool IsHinge(const QString &Text, const TSqlFormatToken *T)
{
    if (!T)
        return true; // either end
    if (T->Kind == Kind::LineComment)
        return false;
    if (T->Kind != Kind::Other || T->Length() != 1)
        return false;
    const char16_t C = Text.at(T->Begin).unicode();
    return C == u'(' || C == u')' || C == u',' || C == u';';
}

// Reads the non-blank tokens of a text one at a time, each with whether blanks stand before it.
class TSolidReader
{
public:
    TSolidReader(const QString &Text, const TSqlFormatDialect &D) : FText(Text), FTokens(Text, D)
    {}

    // False at the end of the text. BreakBefore: the blanks before it hold a line break.
    bool Next(TSqlFormatToken &Token, bool &BlankBefore, bool &BreakBefore)
    {
        BlankBefore = BreakBefore = false;
        while (FTokens.Next(Token)) {
            if (Token.Kind != Kind::Blank)
                return true;
            BlankBefore = true;
            for (qsizetype I = Token.Begin; I < Token.End && !BreakBefore; ++I)
                BreakBefore = FText.at(I) == u'\n' || FText.at(I) == u'\r';
        }
        return false;
    }

private:
    const QString &FText;
    TSqlFormatTokenReader FTokens;
};

} // namespace

bool ValidateSqlFormatting(const QString &Original, const QString &Formatted,
                           const TSqlFormatDialect &Dialect)
{
    if (SqlLiteralBoundariesAmbiguous(Original, Dialect))
        return false;
    TSolidReader ReadA(Original, Dialect), ReadB(Formatted, Dialect);
    TSqlFormatToken TA, TB, Before;
    bool HasBefore = false;
    while (true) {
        bool BlankA = false, BlankB = false, BreakA = false, BreakB = false;
        const bool MoreA = ReadA.Next(TA, BlankA, BreakA);
        if (MoreA != ReadB.Next(TB, BlankB, BreakB))
            return false;
        if (!MoreA)
            return true; // blanks at the end may differ
        if (TA.Kind != TB.Kind || QStringView(Original).sliced(TA.Begin, TA.Length()) !=
                                      QStringView(Formatted).sliced(TB.Begin, TB.Length()))
            return false;
        // Two string constants read as one when a line break stands between them.
        if (BreakA != BreakB && HasBefore && IsSqlStringConstant(Original, Before) &&
            IsSqlStringConstant(Original, TA))
            return false;
        if (BlankA != BlankB) {
            const TSqlFormatToken *Previous = HasBefore ? &Before : nullptr;
            const bool AfterLineComment = Previous && Previous->Kind == Kind::LineComment;
            if (!AfterLineComment && !IsHinge(Original, Previous) && !IsHinge(Original, &TA))
                return false;
        }
        Before = TA;
        HasBefore = true;
    }
}

bool SqlLiteralBoundariesAmbiguous(const QString &Text, const TSqlFormatDialect &Dialect)
{
    if (!Text.contains(u'\\'))
        return false;
    TSqlFormatDialect Other = Dialect;
    Other.Literals.BackslashEscapes = !Dialect.Literals.BackslashEscapes;
    // Both readings step through the text together; they agree while every token ends alike.
    TSqlFormatTokenReader ReadA(Text, Dialect), ReadB(Text, Other);
    TSqlFormatToken A, B;
    while (ReadA.Next(A)) {
        ReadB.Next(B);
        if (A.Kind != B.Kind || A.End != B.End)
            return true;
    }
    return false;
}
