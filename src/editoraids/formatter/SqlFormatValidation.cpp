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

// The non-blank tokens with, for each, whether a blank run stands before it; the last entry's
// flag tells whether the text ends with blanks.
struct TSolid
{
    TSqlFormatToken Token;
    bool BlankBefore;
};

std::vector<TSolid> Solids(const QString &Text, const TSqlFormatDialect &D, bool &TrailingBlank)
{
    std::vector<TSolid> Out;
    bool Blank = false;
    for (const TSqlFormatToken &T : SqlFormatTokens(Text, D)) {
        if (T.Kind == Kind::Blank) {
            Blank = true;
            continue;
        }
        Out.push_back({T, Blank});
        Blank = false;
    }
    TrailingBlank = Blank;
    return Out;
}

} // namespace

bool ValidateSqlFormatting(const QString &Original, const QString &Formatted,
                           const TSqlFormatDialect &Dialect)
{
    if (SqlLiteralBoundariesAmbiguous(Original, Dialect))
        return false;
    bool TrailA = false, TrailB = false;
    const std::vector<TSolid> A = Solids(Original, Dialect, TrailA);
    const std::vector<TSolid> B = Solids(Formatted, Dialect, TrailB);
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        const TSqlFormatToken &TA = A[I].Token;
        const TSqlFormatToken &TB = B[I].Token;
        if (TA.Kind != TB.Kind || QStringView(Original).sliced(TA.Begin, TA.Length()) !=
                                      QStringView(Formatted).sliced(TB.Begin, TB.Length()))
            return false;
        if (A[I].BlankBefore != B[I].BlankBefore) {
            const TSqlFormatToken *Before = I > 0 ? &A[I - 1].Token : nullptr;
            const bool AfterLineComment = Before && Before->Kind == Kind::LineComment;
            if (!AfterLineComment && !IsHinge(Original, Before) && !IsHinge(Original, &TA))
                return false;
        }
    }
    return true;
}

bool SqlLiteralBoundariesAmbiguous(const QString &Text, const TSqlFormatDialect &Dialect)
{
    if (!Text.contains(u'\\'))
        return false;
    TSqlFormatDialect Other = Dialect;
    Other.Literals.BackslashEscapes = !Dialect.Literals.BackslashEscapes;
    const std::vector<TSqlFormatToken> A = SqlFormatTokens(Text, Dialect);
    const std::vector<TSqlFormatToken> B = SqlFormatTokens(Text, Other);
    if (A.size() != B.size())
        return true;
    for (size_t I = 0; I < A.size(); ++I)
        if (A[I].Kind != B[I].Kind || A[I].End != B[I].End)
            return true;
    return false;
}
