#include "SqlFormatLayout.h"

#include "foundation/sqllex/SqlCharClass.h"

#include <algorithm>

namespace {

using Kind = TSqlFormatTokenKind;

bool EqualsAsciiNoCase(QStringView A, const char16_t *B)
{
    qsizetype I = 0;
    for (; B[I]; ++I) {
        if (I >= A.size())
            return false;
        char16_t C = A[I].unicode();
        if (C >= u'a' && C <= u'z')
            C = char16_t(C - 32);
        char16_t D = B[I];
        if (D >= u'a' && D <= u'z')
            D = char16_t(D - 32);
        if (C != D)
            return false;
    }
    return I == A.size();
}

bool IsBreakChar(QChar C)
{
    return C == u'\n' || C == u'\r';
}

} // namespace

TSqlFormatLayout::TSqlFormatLayout(const TKSQLFormatter &Settings, const QString &Statement)
    : F(Settings), Text(Statement)
{
    bool Blank = false;
    bool BlankAtStart = false;
    bool BlankBeganLine = false;
    // REM lines before the first word come as line comments, laid out alike.
    TSqlFormatTokenReader Reader(Text, F.Dialect);
    TSqlFormatToken T;
    while (Reader.Next(T)) {
        if (T.Kind == Kind::Blank) {
            Blank = true;
            BlankAtStart = T.Begin == 0;
            // A run of blanks that holds a break has only spaces and tabs after its last one.
            BlankBeganLine = false;
            for (qsizetype I = T.Begin; I < T.End && !BlankBeganLine; ++I)
                BlankBeganLine = IsBreakChar(Text[I]);
            continue;
        }
        TTok Tok;
        Tok.Piece = T;
        if (T.Kind == Kind::Word)
            Tok.Up = SqlChar::UpAscii(Text[T.Begin].unicode());
        const bool AfterBreak = !K.empty() && K.back().EndsBreak;
        Tok.Blank = Blank && !K.empty();
        // 'abc' and 'def' on the next line are one constant to some servers and an error
        // on one line: the line break stays.
        Tok.BreakBefore = Blank && BlankBeganLine && !K.empty() &&
                          IsSqlStringConstant(Text, K.back().Piece) && IsSqlStringConstant(Text, T);
        // Block comments are laid out like any other token: whether one began or ended its
        // line is not kept, since a layout that moved it would read differently next time.
        if (T.Kind == Kind::LineComment) {
            Tok.LineStart = (Blank && BlankBeganLine && !BlankAtStart) || AfterBreak;
            Tok.EndsBreak = IsBreakChar(Text[T.End - 1]);
        }
        K.push_back(Tok);
        Blank = false;
    }
    N = int(K.size());
    // Parentheses and CASE ... END pairs, matched once so that every routine can jump.
    std::vector<int> Parens, Cases;
    for (int I = 0; I < N; ++I) {
        if (IsChar(I, u'(')) {
            Parens.push_back(I);
        } else if (IsChar(I, u')')) {
            if (!Parens.empty()) {
                K[Parens.back()].Match = I;
                Parens.pop_back();
            }
        } else if (IsKeyword(I, u"CASE")) {
            Cases.push_back(I);
        } else if (IsKeyword(I, u"END") && !Cases.empty()) {
            K[Cases.back()].Match = I;
            Cases.pop_back();
        }
    }
}

QStringView TSqlFormatLayout::TextOf(int I) const
{
    return QStringView(Text).sliced(K[I].Piece.Begin, K[I].Piece.Length());
}

bool TSqlFormatLayout::WordEquals(int I, const char16_t *Word) const
{
    return EqualsAsciiNoCase(TextOf(I), Word);
}

bool TSqlFormatLayout::IsWordIn(int I, TWords Words) const
{
    return std::any_of(Words.begin(), Words.end(), [&](const char16_t *W) { return IsWord(I, W); });
}

bool TSqlFormatLayout::IsComment(int I) const
{
    return I >= 0 && I < N &&
           (K[I].Piece.Kind == Kind::LineComment || K[I].Piece.Kind == Kind::BlockComment);
}

// A keyword stands apart: a blank, a parenthesis, a comma, a semicolon or a comment on either
// side (a word like t.order is a name).
bool TSqlFormatLayout::IsKeyword(int I, const char16_t *Word) const
{
    if (!IsWord(I, Word))
        return false;
    const auto Apart = [&](int J) {
        return IsChar(J, u'(') || IsChar(J, u')') || IsChar(J, u',') || IsChar(J, u';') ||
               IsComment(J);
    };
    if (I > 0 && !SpaceAt(I) && !K[I - 1].EndsBreak && !Apart(I - 1))
        return false;
    if (I + 1 < N && !SpaceAt(I + 1) && !Apart(I + 1) && !IsChar(I + 1, u'*'))
        return false;
    return true;
}

bool TSqlFormatLayout::SplitsAsComment(int I) const
{
    return I < N && K[I].Piece.Kind == Kind::LineComment;
}

bool TSqlFormatLayout::SpaceAt(int I) const
{
    return I < N && K[I].Blank && !(I > 0 && K[I - 1].EndsBreak);
}

int TSqlFormatLayout::NextWord(int I, int E) const
{
    for (int J = I + 1; J < E; ++J)
        if (!IsComment(J))
            return J;
    return -1;
}

// Just past the parenthesised group that opens at I (or I + 1 when I opens none), within E.
int TSqlFormatLayout::PastGroup(int I, int E) const
{
    if (!IsChar(I, u'('))
        return I + 1;
    return K[I].Match < 0 || K[I].Match >= E ? E : K[I].Match + 1;
}

void TSqlFormatLayout::WriteToken(TSqlFormatOutput &O, int I) const
{
    O.Add(TextOf(I));
}

// The tokens as normalized text: one space where a blank stood, a comment that began its line
// on a line of its own. Lead: the blank before B is written too.
void TSqlFormatLayout::Copy(TSqlFormatOutput &O, int B, int E, bool Lead, bool Trailing) const
{
    for (int I = B; I < E; ++I) {
        if (I > B || Lead) {
            if ((K[I].LineStart || K[I].BreakBefore) && O.Size() > 0 && !O.EndsWithBreak())
                O.LineBreak();
            else if (SpaceAt(I))
                O.Add(u' ');
        }
        WriteToken(O, I);
    }
    if (Trailing && O.Size() > 0 && !O.EndsWithBlank())
        O.Add(u' ');
}

TSqlFormatLayout::TStatementKind TSqlFormatLayout::Kind() const
{
    int I = 0;
    while (I < N && IsComment(I))
        ++I;
    if (I >= N || K[I].Piece.Kind != TSqlFormatTokenKind::Word)
        return TStatementKind::Other;
    // The first word runs to a blank or a comment: "select(" is not a SELECT, "select*" is.
    int Next = I + 1;
    const bool Select = IsWord(I, u"SELECT");
    if (Select && IsChar(Next, u'*') && (Next + 1 >= N || SpaceAt(Next + 1) || IsComment(Next + 1)))
        return TStatementKind::Select;
    if (Next < N && !SpaceAt(Next) && !IsComment(Next))
        return TStatementKind::Other;
    if (Select || IsWord(I, u"WITH"))
        return TStatementKind::Select;
    if (IsWord(I, u"INSERT"))
        return TStatementKind::Insert;
    if (IsWord(I, u"UPDATE"))
        return TStatementKind::Update;
    if (IsWord(I, u"DELETE"))
        return TStatementKind::Delete;
    return TStatementKind::Other;
}

QString TSqlFormatLayout::Format(TStatementKind StatementKind)
{
    TSqlFormatOutput O;
    switch (StatementKind) {
    case TStatementKind::Select:
        FormatSelect(O, 0, N, 0, 0);
        break;
    case TStatementKind::Insert:
        FormatInsert(O, 0, N);
        break;
    case TStatementKind::Update:
    case TStatementKind::Delete:
        FormatUpdateDelete(O, 0, N, StatementKind);
        break;
    case TStatementKind::Other:
        return Text;
    }
    return O.Text();
}

// The clause a word opens, or -1; Type gets its type and the result is the index of the last
// token of the clause head (ORDER BY, LEFT OUTER JOIN, INSERT INTO, ...).
int TSqlFormatLayout::ClauseOpener(int I, int E, TStatementKind StatementKind, int &Type) const
{
    if (K[I].Piece.Kind != Kind::Word)
        return -1;
    const auto Kw = [&](const char16_t *W) { return IsKeyword(I, W); };
    const auto Then = [&](const char16_t *W) {
        const int J = NextWord(I, E);
        return J >= 0 && IsKeyword(J, W) ? J : -1;
    };
    switch (StatementKind) {
    case TStatementKind::Insert:
        if (Kw(u"INSERT")) {
            Type = fctInsert;
            const int J = Then(u"INTO");
            return J >= 0 ? J : I;
        }
        if (Kw(u"DEFAULT")) {
            Type = fctOther;
            const int J = Then(u"VALUES");
            return J >= 0 ? J : I;
        }
        Type = Kw(u"VALUES")      ? fctValues
               : Kw(u"SELECT")    ? fctSelect
               : Kw(u"RETURNING") ? fctReturningInto
               : Kw(u"INTO")      ? fctReturningInto
                                  : -1;
        return Type >= 0 ? I : -1;
    case TStatementKind::Update:
    case TStatementKind::Delete:
        Type = Kw(StatementKind == TStatementKind::Update ? u"UPDATE" : u"DELETE")
                   ? (StatementKind == TStatementKind::Update ? fctUpdate : fctDelete)
               : StatementKind == TStatementKind::Update && Kw(u"SET") ? fctSet
               : Kw(u"WHERE")                                          ? fctWhere
               : Kw(u"RETURNING") || Kw(u"INTO")                       ? fctReturningInto
                                                                       : -1;
        return Type >= 0 ? I : -1;
    default:
        break;
    }
    struct TPair
    {
        const char16_t *First, *Second;
        int Type;
    };
    static const TPair Pairs[] = {{u"ORDER", u"BY", fctOrderBy},
                                  {u"GROUP", u"BY", fctGroupBy},
                                  {u"CONNECT", u"BY", fctConnectBy},
                                  {u"START", u"WITH", fctStartWith},
                                  {u"FOR", u"UPDATE", fctForUpdate}};
    for (const TPair &P : Pairs) {
        if (!Kw(P.First))
            continue;
        int J = Then(P.Second);
        if (J < 0 && P.Type == fctOrderBy && Then(u"SIBLINGS") >= 0) {
            const int S = NextWord(I, E);
            J = NextWord(S, E);
            J = J >= 0 && IsKeyword(J, u"BY") ? J : -1;
        }
        Type = P.Type;
        return J;
    }
    if (Kw(u"NATURAL") || Kw(u"CROSS") || Kw(u"INNER") || Kw(u"LEFT") || Kw(u"RIGHT") ||
        Kw(u"FULL")) {
        for (int J = I; J >= 0; J = NextWord(J, E)) {
            if (IsKeyword(J, u"JOIN")) {
                Type = fctJoin;
                return J;
            }
            if (!IsWordIn(J,
                          {u"CROSS", u"INNER", u"OUTER", u"LEFT", u"RIGHT", u"FULL", u"NATURAL"}))
                return -1;
        }
        return -1;
    }
    Type = Kw(u"SELECT")      ? fctSelect
           : Kw(u"FROM")      ? fctFrom
           : Kw(u"WHERE")     ? fctWhere
           : Kw(u"HAVING")    ? fctHaving
           : Kw(u"JOIN")      ? fctJoin
           : Kw(u"UNION")     ? fctSetOperator
           : Kw(u"INTERSECT") ? fctSetOperator
           : Kw(u"EXCEPT")    ? fctSetOperator
           : Kw(u"MINUS")     ? fctSetOperator
           : Kw(u"WITH")      ? fctWith
                              : -1;
    return Type >= 0 ? I : -1;
}

std::vector<TSqlFormatLayout::TRange> TSqlFormatLayout::SplitClauses(int B, int E,
                                                                     TStatementKind Kind)
{
    std::vector<TRange> Clauses;
    TRange Cur{B, E, fctOther};
    int I = B;
    while (I < E) {
        if (IsChar(I, u'(')) {
            I = PastGroup(I, E);
            continue;
        }
        int Type = fctOther;
        const int Last = ClauseOpener(I, E, Kind, Type);
        if (Last < 0) {
            ++I;
            continue;
        }
        if (I > Cur.B) {
            Cur.E = I;
            Clauses.push_back(Cur);
        }
        Cur = TRange{I, E, Type};
        I = Last + 1;
    }
    Cur.E = E;
    Clauses.push_back(Cur);
    // A clause followed by another ends with one blank before the line break that comes
    // next, whether or not the input had one (a clause word needs no blank after a
    // parenthesis), so that the next layout reads the same.
    for (TRange &C : Clauses)
        C.Trailing = C.E < E;
    return Clauses;
}

void TSqlFormatLayout::FormatSelect(TSqlFormatOutput &O, int B, int E, int Indent, int Depth)
{
    if (Depth > TKSQLFormatter::MaxNesting)
        throw ETooDeep();
    const qsizetype Start = O.Size();
    for (const TRange &C : SplitClauses(B, E, TStatementKind::Select)) {
        if (C.Type != fctSelect && C.Type != fctWith && O.Size() > Start && !O.EndsWithBreak())
            O.LineBreak();
        switch (C.Type) {
        case fctFrom:
        case fctWhere:
        case fctGroupBy:
        case fctOrderBy:
        case fctHaving:
        case fctJoin:
        case fctStartWith:
        case fctConnectBy:
            O.Spaces(Indent);
            break;
        default:
            break;
        }
        switch (C.Type) {
        case fctSelect:
            FormatListClause(O, C, {u"SELECT", u"ALL", u"DISTINCT", u"UNIQUE"}, Indent, Depth);
            break;
        case fctFrom:
            FormatListClause(O, C, {u"FROM", u"ONLY", u"OUTER"}, Indent, Depth);
            break;
        case fctGroupBy:
            FormatListClause(O, C, {u"GROUP", u"BY"}, Indent, Depth);
            break;
        case fctOrderBy:
            FormatListClause(O, C, {u"ORDER", u"BY", u"SIBLINGS"}, Indent, Depth);
            break;
        case fctWhere:
            FormatConditionClause(O, C, {u"WHERE"}, Indent, Depth);
            break;
        case fctHaving:
            FormatConditionClause(O, C, {u"HAVING"}, Indent, Depth);
            break;
        case fctStartWith:
            FormatConditionClause(O, C, {u"START", u"WITH"}, Indent, Depth);
            break;
        case fctConnectBy:
            FormatConditionClause(O, C, {u"CONNECT", u"BY", u"NOCYCLE"}, Indent, Depth);
            break;
        case fctJoin:
            FormatJoin(O, C, Indent);
            break;
        case fctSetOperator:
            FormatSetOperator(O, C, Indent);
            break;
        case fctWith:
            FormatWith(O, C, Indent, Depth);
            break;
        default:
            Copy(O, C.B, C.E, false, C.Trailing);
            break;
        }
    }
}

void TSqlFormatLayout::FormatSetOperator(TSqlFormatOutput &O, const TRange &C, int Indent)
{
    O.Spaces(Indent);
    Copy(O, C.B, C.E, false, C.Trailing);
    if (!O.EndsWithBreak())
        O.LineBreak();
    O.Spaces(Indent);
}

void TSqlFormatLayout::FormatJoin(TSqlFormatOutput &O, const TRange &C, int Indent)
{
    O.Spaces(F.IndentSize);
    int On = -1;
    for (int I = C.B; I < C.E; I = PastGroup(I, C.E)) {
        if (IsKeyword(I, u"ON")) {
            On = I;
            break;
        }
    }
    if (On < 0) {
        Copy(O, C.B, C.E, false, C.Trailing);
        return;
    }
    Copy(O, C.B, On + 1, false);
    const std::vector<TRange> Pieces = SplitAndOr(On + 1, C.E, C.Trailing);
    for (const TRange &P : Pieces) {
        if (!O.EndsWithBreak())
            O.LineBreak();
        O.Spaces(Indent + 2 * F.IndentSize);
        Copy(O, P.B, P.E, false, P.Trailing);
    }
}

void TSqlFormatLayout::FormatWith(TSqlFormatOutput &O, const TRange &C, int Indent, int Depth)
{
    int I = C.B;
    while (I < C.E && IsKeyword(I, u"WITH"))
        ++I;
    Copy(O, C.B, I, false);
    if (SpaceAt(I) && I < C.E)
        O.Add(u' ');
    for (const TRange &Item : SplitListItems(I, C.E)) {
        int As = -1;
        for (int J = Item.B; J < Item.E && !Item.Comment; J = PastGroup(J, Item.E)) {
            if (IsKeyword(J, u"AS")) {
                As = J;
                break;
            }
        }
        if (As < 0) {
            Copy(O, Item.B, Item.E, false);
        } else {
            Copy(O, Item.B, As + 1, false);
            FormatListItem(O, As + 1, Item.E, true, 0, Indent + F.IndentSize, false, Depth);
        }
        // Nothing is added after the last item when no query follows: a trailing break
        // could even change where an unterminated literal ends.
        if (!O.EndsWithBreak() && (Item.E < C.E || C.Trailing))
            O.LineBreak();
    }
}

void TSqlFormatLayout::FormatInsert(TSqlFormatOutput &O, int B, int E)
{
    for (const TRange &C : SplitClauses(B, E, TStatementKind::Insert)) {
        if (C.Type != fctInsert && !O.EndsWithBreakAmongBlanks())
            O.LineBreak();
        switch (C.Type) {
        case fctInsert:
        case fctValues:
            FormatInsertList(O, C, 0);
            break;
        case fctSelect:
            FormatSelect(O, C.B, C.E, 0, 1);
            break;
        case fctReturningInto:
            FormatListClause(O, C, {u"RETURNING", u"INTO"}, 0, 0);
            break;
        default:
            Copy(O, C.B, C.E, false, C.Trailing);
            break;
        }
    }
}

void TSqlFormatLayout::FormatUpdateDelete(TSqlFormatOutput &O, int B, int E, TStatementKind Kind)
{
    const int First = Kind == TStatementKind::Update ? fctUpdate : fctDelete;
    for (const TRange &C : SplitClauses(B, E, Kind)) {
        if (C.Type != First && (O.Size() == 0 || !O.EndsWithBreak()))
            O.LineBreak();
        switch (C.Type) {
        case fctSet:
            FormatListClause(O, C, {u"SET"}, 0, 0);
            break;
        case fctWhere:
            FormatConditionClause(O, C, {u"WHERE"}, 0, 0);
            break;
        case fctReturningInto:
            FormatListClause(O, C, {u"RETURNING", u"INTO"}, 0, 0);
            break;
        default:
            Copy(O, C.B, C.E, false, C.Trailing);
            break;
        }
    }
}

void TSqlFormatLayout::FormatListClause(TSqlFormatOutput &O, const TRange &C, TWords Prefix,
                                        int Indent, int Depth)
{
    int I = C.B;
    while (I < C.E && (IsWordIn(I, Prefix) || IsComment(I)))
        ++I;
    Copy(O, C.B, I, false);
    if (I >= C.E) {
        if (C.Trailing && !O.EndsWithBreak())
            O.Add(u' ');
        return;
    }
    if (SpaceAt(I))
        O.Add(u' ');
    int ItemIndent = Indent + F.IndentSize;
    bool StartedOnNewLine = false;
    if (O.EndsWithBreakAmongBlanks()) {
        O.Spaces(ItemIndent);
        StartedOnNewLine = true;
    } else if (F.ListItemsOnSeparateLines && !F.StartListItemsOnNewLine) {
        // Under the first item, counting the blank after the keywords even where the input
        // had none (a wrap would add one, and the next layout must line up the same).
        ItemIndent = O.Column() + (SpaceAt(I) ? 0 : 1);
    }
    FormatListItems(O, I, C.E, O.Column(), ItemIndent, StartedOnNewLine, false, Depth);
}

std::vector<TSqlFormatLayout::TRange> TSqlFormatLayout::SplitListItems(int B, int E) const
{
    std::vector<TRange> Items;
    int Start = B;
    bool InCase = false;
    int I = B;
    while (I < E) {
        if (IsChar(I, u'(')) {
            I = PastGroup(I, E);
            continue;
        }
        if (IsChar(I, u',')) {
            Items.push_back({Start, I + 1});
            Start = I + 1;
            InCase = false;
        } else if (IsKeyword(I, u"CASE")) {
            InCase = true;
        } else if (!InCase && SplitsAsComment(I)) {
            if (Start < I)
                Items.push_back({Start, I});
            TRange Comment{I, I + 1};
            Comment.Comment = true;
            Items.push_back(Comment);
            Start = I + 1;
        }
        ++I;
    }
    if (Start < E)
        Items.push_back({Start, E});
    return Items;
}

void TSqlFormatLayout::FormatListItems(TSqlFormatOutput &O, int B, int E, int FirstColumn,
                                       int ItemIndent, bool StartedOnNewLine, bool InsertList,
                                       int Depth)
{
    const std::vector<TRange> Items = SplitListItems(B, E);
    const bool Separate =
        InsertList ? F.InsertListItemsOnSeparateLines : F.ListItemsOnSeparateLines;
    const bool StartNew = InsertList ? F.StartInsertListItemsOnNewLine : F.StartListItemsOnNewLine;
    const qsizetype ListStart = O.Size();
    const auto NewLine = [&] {
        O.LineBreak();
        O.Spaces(ItemIndent);
    };
    bool AfterBreakingComment = false;
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        const TRange &Item = Items[Index];
        const bool LeadingBreak = Item.Comment && K[Item.B].LineStart;
        if (Index == 0) {
            if (!InsertList && !StartedOnNewLine &&
                ((F.StartListItemsOnNewLine && !(F.SingleLineWhenOneItem && Items.size() == 1)) ||
                 LeadingBreak)) {
                // The keyword line ends with a blank whether or not the input had one before
                // the first item, so that the next layout reads the same.
                if (O.Size() > 0 && !O.EndsWithBlank())
                    O.Add(u' ');
                NewLine();
            }
        } else if (AfterBreakingComment) {
            O.Spaces(ItemIndent);
        } else if (Item.Comment) {
            if (LeadingBreak)
                NewLine();
            else
                O.Add(u' ');
        } else if (Separate) {
            NewLine();
        } else {
            O.Add(u' ');
        }
        if (Item.Comment) {
            WriteToken(O, Item.B);
            AfterBreakingComment = K[Item.B].EndsBreak;
            continue;
        }
        AfterBreakingComment = false;
        // An item that follows its keyword without a blank gets one when it wraps, and the
        // next layout lays it out from there: lay it out one column on already, wrapped or
        // not, so that both layouts make the same choices inside it and measure it alike
        // (the list's first column counts only when items do not start on a new line).
        const int Gap = O.Size() > 0 && !O.EndsWithBlank() ? 1 : 0;
        TSqlFormatOutput Laid(O.Column() + Gap);
        FormatListItem(Laid, Item.B, Item.E, false, O.Column() + Gap, ItemIndent, InsertList,
                       Depth);
        const QStringView ItemText = Laid.Text();
        const bool ListHasBreak = O.LastBreak() >= ListStart;
        const int Offset = !StartNew && !ListHasBreak ? FirstColumn + Gap : 0;
        const int ListColumn = ListHasBreak ? O.Column() : O.Column() - FirstColumn;
        if (F.WrapListItems && F.WrapLength < ListColumn + Offset + ItemText.size() &&
            !(O.Size() > ListStart && O.EndsWithBreakAmongBlanks()) && Laid.LastBreak() < 0) {
            // Only a one-line item wraps: one that spans lines was laid out for the column it
            // started at, and would come out differently at the start of the next line.
            if (O.Size() > 0 && !O.EndsWithBlank())
                O.Add(u' '); // as before every line break the layout adds
            NewLine();
        } else if (ItemText.startsWith(u'\r') && O.Size() > 0 && !O.EndsWithBlank()) {
            O.Add(u' ');
        }
        O.Add(ItemText);
    }
}

void TSqlFormatLayout::FormatListItem(TSqlFormatOutput &O, int B, int E, bool Lead, int Column,
                                      int ItemIndent, bool InsertList, int Depth)
{
    const bool Separate =
        InsertList ? F.InsertListItemsOnSeparateLines : F.ListItemsOnSeparateLines;
    // Before a subquery or CASE: a new line when the item did not start at its indent, after
    // one blank whether or not the input had one there, so that the next layout reads the
    // same; otherwise the blank of the input, if any.
    const auto BlankOrNewLine = [&](bool Blank) {
        if (!Separate && Column != ItemIndent) {
            if (O.Size() > 0 && !O.EndsWithBlank())
                O.Add(u' ');
            O.LineBreak();
            O.Spaces(ItemIndent);
        } else if (Blank) {
            O.Add(u' ');
        }
    };
    int Pending = B;
    bool PendingLead = Lead;
    int I = B;
    while (I < E) {
        if (IsChar(I, u'(') && IsWord(I + 1, u"SELECT") && K[I].Match > I && K[I].Match < E) {
            Copy(O, Pending, I, PendingLead);
            BlankOrNewLine((I > Pending || PendingLead) && SpaceAt(I));
            O.Add(u'(');
            FormatSelect(O, I + 1, K[I].Match, ItemIndent + 1, Depth + 1);
            O.Add(u')');
            I = Pending = K[I].Match + 1;
            PendingLead = true;
            continue;
        }
        if (IsKeyword(I, u"CASE")) {
            // The whole item from its start: text already written is written again and the
            // validation refuses the layout (a subquery before a CASE is not laid out).
            BlankOrNewLine(Lead && SpaceAt(B));
            FormatCase(O, B, E, ItemIndent);
            return;
        }
        ++I;
    }
    Copy(O, Pending, E, PendingLead);
}

void TSqlFormatLayout::FormatInsertList(TSqlFormatOutput &O, const TRange &C, int Depth)
{
    int Open = -1;
    for (int I = C.B; I < C.E; ++I) {
        if (IsChar(I, u'(') && (SpaceAt(I) || (I > 0 && K[I - 1].EndsBreak))) {
            Open = I;
            break;
        }
    }
    if (Open < 0) {
        Copy(O, C.B, C.E, false, C.Trailing);
        return;
    }
    Copy(O, C.B, Open, false);
    if (SpaceAt(Open))
        O.Add(u' ');
    int FirstColumn, ItemIndent;
    if (F.StartInsertListItemsOnNewLine || O.EndsWithBreakAmongBlanks()) {
        if (!O.EndsWithBreakAmongBlanks())
            O.LineBreak();
        O.TrimSpaces();
        O.Spaces(F.IndentSize);
        O.Add(u'(');
        FirstColumn = ItemIndent = F.IndentSize + 1;
    } else {
        O.Add(u'(');
        FirstColumn = O.Column();
        ItemIndent = F.InsertListItemsOnSeparateLines ? O.Column() : F.IndentSize;
    }
    const bool HeldBack = C.E - 1 > Open && IsChar(C.E - 1, u')');
    FormatListItems(O, Open + 1, HeldBack ? C.E - 1 : C.E, FirstColumn, ItemIndent, true, true,
                    Depth);
    if (HeldBack)
        O.Add(u')');
}

void TSqlFormatLayout::FormatConditionClause(TSqlFormatOutput &O, const TRange &C, TWords Prefix,
                                             int Indent, int Depth)
{
    int I = C.B;
    int Last = C.B;
    while (I < C.E && (IsWordIn(I, Prefix) || IsComment(I))) {
        if (!IsComment(I))
            Last = I;
        ++I;
    }
    Copy(O, C.B, Last + 1, false);
    O.TrimSpaces();
    O.LineBreak();
    const std::vector<TRange> Pieces = SplitAndOr(Last + 1, C.E, C.Trailing);
    for (size_t Index = 0; Index < Pieces.size(); ++Index) {
        O.Spaces(Indent + F.IndentSize);
        FormatCondition(O, Pieces[Index], Indent + F.IndentSize, Depth);
        if (Index + 1 < Pieces.size() || O.EndsWithBreakAmongBlanks()) {
            O.TrimSpaces();
            if (!O.EndsWithBreak())
                O.LineBreak();
        }
    }
}

std::vector<TSqlFormatLayout::TRange> TSqlFormatLayout::SplitAndOr(int B, int E,
                                                                   bool Trailing) const
{
    std::vector<TRange> Pieces;
    const auto Push = [&](int From, int To, bool Blank) {
        if (From < To) {
            TRange P{From, To};
            P.Trailing = Blank;
            Pieces.push_back(P);
        }
    };
    bool Between = false;
    int Start = B;
    int I = B;
    while (I < E) {
        if (IsChar(I, u'(')) {
            I = PastGroup(I, E);
            continue;
        }
        if (IsKeyword(I, u"CASE")) {
            I = K[I].Match > I && K[I].Match < E ? K[I].Match + 1 : E;
            continue;
        }
        if (IsKeyword(I, u"BETWEEN")) {
            Between = true;
        } else if (IsKeyword(I, u"AND") || IsKeyword(I, u"OR")) {
            if (Between) {
                Between = !IsWord(I, u"AND");
            } else if (F.AndOrPosition == faopEndOfClause) {
                Push(Start, I + 1, false);
                Start = I + 1;
            } else {
                Push(Start, I, true); // as for clauses: the next line starts with the keyword
                Start = I;
            }
        }
        ++I;
    }
    Push(Start, E, Trailing);
    return Pieces;
}

void TSqlFormatLayout::FormatCondition(TSqlFormatOutput &O, const TRange &P, int Indent, int Depth)
{
    bool AtLineStart = true;
    bool HadText = false;
    int Pending = P.B;
    bool PendingLead = false;
    // Writes the text not yet copied before I, then moves to a new line when text stands
    // before I on this line (ending it with one blank whether or not the input had one, so
    // that the next layout reads the same); otherwise writes the input's blank before I.
    const auto FlushAndBreak = [&](int I) {
        const qsizetype Before = O.Size();
        Copy(O, Pending, I, PendingLead);
        if (O.Size() > Before) {
            AtLineStart = false;
            HadText = true;
        }
        if (!AtLineStart) {
            if (!O.EndsWithBlank())
                O.Add(u' ');
            O.LineBreak();
            O.Spaces(Indent);
        } else if ((I > Pending || PendingLead) && SpaceAt(I) && !O.EndsWithBlank()) {
            O.Add(u' ');
        }
    };
    int I = P.B;
    while (I < P.E) {
        if (IsChar(I, u'(') && IsWord(I + 1, u"SELECT") && K[I].Match > I && K[I].Match < P.E) {
            FlushAndBreak(I);
            const int Step = HadText ? F.IndentSize : 0;
            O.Spaces(Step);
            O.Add(u'(');
            FormatSelect(O, I + 1, K[I].Match, Indent + std::max(Step, 0) + 1, Depth + 1);
            O.Add(u')');
            I = Pending = K[I].Match + 1;
            PendingLead = true;
            continue;
        }
        if (SplitsAsComment(I) && K[I].EndsBreak) {
            const bool TextBefore = I > Pending;
            Copy(O, Pending, I + 1, PendingLead);
            O.Spaces(Indent);
            AtLineStart = true;
            HadText = HadText || TextBefore;
            I = Pending = I + 1;
            PendingLead = false;
            continue;
        }
        if (IsKeyword(I, u"CASE")) {
            // The prefix is the text from the last blank up to CASE, as in "NVL(CASE".
            int Prefix = I;
            while (Prefix > Pending && !SpaceAt(Prefix) && !K[Prefix - 1].EndsBreak)
                --Prefix;
            FlushAndBreak(Prefix);
            const int Step = HadText ? F.IndentSize : 0;
            int End = K[I].Match > I && K[I].Match < P.E ? K[I].Match : P.E - 1;
            // END) and END, bring their punctuation along, but not a word written against it.
            while (End + 1 < P.E && !SpaceAt(End + 1) && K[End + 1].Piece.Kind == Kind::Other)
                ++End;
            O.Spaces(Step);
            const int PrefixColumn = O.Column();
            Copy(O, Prefix, I, false);
            FormatCase(O, I, End + 1, Indent + std::max(Step, 0) + (O.Column() - PrefixColumn));
            I = Pending = End + 1;
            PendingLead = true;
            AtLineStart = false;
            HadText = true;
            continue;
        }
        ++I;
    }
    Copy(O, Pending, P.E, PendingLead, P.Trailing);
}

void TSqlFormatLayout::FormatCase(TSqlFormatOutput &O, int B, int E, int BaseIndent)
{
    enum
    {
        Case,
        When,
        Else,
        End,
        Continued,
        CommentPiece
    };
    std::vector<TRange> Pieces;
    int Start = B;
    int Type = Case;
    int Depth = 0;
    const auto Close = [&](int To) {
        if (Start < To)
            Pieces.push_back({Start, To, Type});
    };
    for (int I = B; I < E; ++I) {
        if (SplitsAsComment(I)) {
            Close(I);
            Pieces.push_back({I, I + 1, CommentPiece, true});
            Start = I + 1;
            Type = Continued;
        } else if (IsKeyword(I, u"CASE")) {
            if (++Depth > TKSQLFormatter::MaxNesting)
                throw ETooDeep();
            if (!Pieces.empty()) {
                Close(I);
                Start = I;
                Type = Case;
            }
        } else if (IsKeyword(I, u"WHEN") || IsKeyword(I, u"ELSE") || IsKeyword(I, u"END")) {
            Close(I);
            Start = I;
            Type = IsWord(I, u"WHEN") ? When : IsWord(I, u"ELSE") ? Else : End;
            if (Type == End)
                --Depth;
        }
    }
    Close(E);

    const qsizetype Begin = O.Size();
    const auto EnsureBreak = [&] {
        if (O.Size() > Begin && !O.EndsWithBreak())
            O.LineBreak();
    };
    int Cur = BaseIndent;
    for (const TRange &P : Pieces) {
        switch (P.Type) {
        case CommentPiece:
            if (K[P.B].LineStart) {
                // Also as the first piece: a comment that began its line keeps beginning one,
                // or the next layout reads it as a comment within the line.
                if (O.Size() > 0 && !O.EndsWithBreakAmongBlanks())
                    O.LineBreak();
                if (O.EndsWithBreak())
                    O.Spaces(Cur);
            } else if (O.Size() > Begin && !O.EndsWithBlank()) {
                O.Add(u' ');
            }
            WriteToken(O, P.B);
            continue;
        case Case:
            if (Cur != BaseIndent) {
                Cur += F.IndentSize;
                EnsureBreak();
                O.Spaces(Cur);
            } else if (O.Size() > Begin && !O.EndsWithBlank()) {
                // A CASE after another's END, or nested with no indent step, must not join
                // the word before it.
                O.Add(u' ');
            }
            Copy(O, P.B, P.E, false);
            Cur += F.IndentSize;
            continue;
        case When:
        case Else:
            EnsureBreak();
            O.Spaces(Cur);
            Copy(O, P.B, P.E, false);
            continue;
        case End:
            EnsureBreak();
            Cur -= F.IndentSize;
            O.Spaces(Cur);
            Copy(O, P.B, P.E, false);
            Cur = std::max(BaseIndent, Cur - F.IndentSize);
            continue;
        default:
            if (O.EndsWithBreak())
                O.Spaces(Cur);
            else if (O.Size() > Begin && !O.EndsWithBlank())
                O.Add(u' ');
            Copy(O, P.B, P.E, false);
            continue;
        }
    }
}
