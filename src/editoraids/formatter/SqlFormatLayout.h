#pragma once

#include "KSQLFormatter.h"
#include "SqlFormatOutput.h"
#include "SqlFormatTokens.h"

#include <QString>

#include <initializer_list>
#include <vector>

// The layout of one statement for TKSQLFormatter. The statement is read once into tokens;
// blank runs become one space (none after a piece that ends with a line break), and every
// routine below works on token ranges [B, E) and writes to one output.
class TSqlFormatLayout
{
public:
    enum class TStatementKind
    {
        Other,
        Select,
        Insert,
        Update,
        Delete,
    };

    // Thrown when subqueries or CASE expressions nest deeper than the formatter allows.
    struct ETooDeep
    {
    };

    TSqlFormatLayout(const TKSQLFormatter &Settings, const QString &Statement);

    TStatementKind Kind() const;
    QString Format(TStatementKind Kind);

private:
    enum TClauseType
    {
        fctOther,
        fctSelect,
        fctFrom,
        fctWhere,
        fctGroupBy,
        fctOrderBy,
        fctHaving,
        fctJoin,
        fctSetOperator,
        fctInsert,
        fctValues,
        fctUpdate,
        fctSet,
        fctReturningInto,
        fctDelete,
        fctWith,
        fctStartWith,
        fctConnectBy,
        fctForUpdate,
    };
    struct TTok
    {
        TSqlFormatToken Piece;
        bool Blank = false;     // blanks stood before it (one is written unless after a break)
        bool LineStart = false; // a line comment that began its line
        bool EndsBreak = false; // a line comment that ends with its line break
        bool BreakBefore = false; // a string constant continued over a line break
        int Match = -1;         // "(": its ")"; CASE: its END; -1 when none
        char16_t Up = 0;        // a word's first unit in upper case, a quick test for IsWord
    };
    struct TRange
    {
        int B, E;
        int Type = fctOther;
        bool Comment = false;
        bool Trailing = false; // a blank follows the range
    };
    using TWords = std::initializer_list<const char16_t *>;

    // Asked for nearly every token with many words: the quick tests stay inline.
    bool IsChar(int I, char16_t C) const
    {
        return I >= 0 && I < N && K[I].Piece.Kind == TSqlFormatTokenKind::Other &&
               K[I].Piece.Length() == 1 && Text[K[I].Piece.Begin] == C;
    }
    bool IsWord(int I, const char16_t *Word) const
    {
        const char16_t First = Word[0] >= u'a' && Word[0] <= u'z' ? Word[0] - 32 : Word[0];
        return I >= 0 && I < N && K[I].Up == First && WordEquals(I, Word);
    }
    bool WordEquals(int I, const char16_t *Word) const;
    bool IsWordIn(int I, TWords Words) const;
    bool IsKeyword(int I, const char16_t *Word) const;
    bool IsComment(int I) const;
    bool SplitsAsComment(int I) const;
    bool SpaceAt(int I) const;
    int NextWord(int I, int E) const;
    int PastGroup(int I, int E) const;
    QStringView TextOf(int I) const;

    void Copy(TSqlFormatOutput &O, int B, int E, bool Lead, bool Trailing = false) const;
    void WriteToken(TSqlFormatOutput &O, int I) const;

    std::vector<TRange> SplitClauses(int B, int E, TStatementKind Kind);
    int ClauseOpener(int I, int E, TStatementKind Kind, int &Type) const;
    void FormatSelect(TSqlFormatOutput &O, int B, int E, int Indent, int Depth);
    void FormatSetOperator(TSqlFormatOutput &O, const TRange &C, int Indent);
    void FormatJoin(TSqlFormatOutput &O, const TRange &C, int Indent);
    void FormatWith(TSqlFormatOutput &O, const TRange &C, int Indent, int Depth);
    void FormatInsert(TSqlFormatOutput &O, int B, int E);
    void FormatUpdateDelete(TSqlFormatOutput &O, int B, int E, TStatementKind Kind);

    void FormatListClause(TSqlFormatOutput &O, const TRange &C, TWords Prefix, int Indent,
                          int Depth);
    std::vector<TRange> SplitListItems(int B, int E) const;
    void FormatListItems(TSqlFormatOutput &O, int B, int E, int FirstColumn, int ItemIndent,
                         bool StartedOnNewLine, bool InsertList, int Depth);
    void FormatListItem(TSqlFormatOutput &O, int B, int E, bool Lead, int Column, int ItemIndent,
                        bool InsertList, int Depth);
    void FormatInsertList(TSqlFormatOutput &O, const TRange &C, int Depth);
    void FormatConditionClause(TSqlFormatOutput &O, const TRange &C, TWords Prefix, int Indent,
                               int Depth);
    std::vector<TRange> SplitAndOr(int B, int E, bool Trailing) const;
    void FormatCondition(TSqlFormatOutput &O, const TRange &P, int Indent, int Depth);
    void FormatCase(TSqlFormatOutput &O, int B, int E, int BaseIndent);

    const TKSQLFormatter &F;
    const QString &Text;
    std::vector<TTok> K;
    int N = 0;
};
