#include "ScriptParser.h"

#include "CommandLiteralRules.h"

#include "foundation/sqllex/CopyStatement.h"
#include "foundation/sqllex/SqlCharClass.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlScanner.h"
#include "foundation/sqllex/SqlStatementEnd.h"
#include "foundation/sqllex/SqlWords.h"

#include <algorithm>
#include <limits>

namespace {

// Length of a delimiter-change keyword at P ("DELIMITER " or "SET TERM ", ASCII letters in
// any case), or 0.
qsizetype ChangeKeywordLength(const QChar *P, const QChar *End)
{
    const auto StartsWith = [&](const char16_t *Keyword, qsizetype Length) {
        if (End - P < Length)
            return false;
        for (qsizetype I = 0; I < Length; ++I)
            if (SqlChar::UpAscii(P[I].unicode()) != Keyword[I])
                return false;
        return true;
    };
    if (StartsWith(u"DELIMITER ", 10))
        return 10;
    if (StartsWith(u"SET TERM ", 9))
        return 9;
    return 0;
}

// A delimiter-change or START line belongs to the client: no server's forms apply there
// (DELIMITER $$ is common).
TSqlLiteralRules ClientLineRules()
{
    TSqlLiteralRules Rules;
    Rules.DollarQuotes = false;
    return Rules;
}

// The first line break from P on that lies before Stop and outside literals and comments of a
// client line.
const QChar *LineBreakBefore(const QChar *P, const QChar *Stop, const QChar *End)
{
    using namespace SqlLexDetail;
    return Scan(P, Stop, End, nullptr, 0, sqComments | sqStringLiterals | sqQuotedIdentifiers,
                seLineBreak | LiteralExtra(ClientLineRules()));
}

// Where a START or "@" command at P ends when its line has no delimiter before Stop (the
// statement's delimiter, or the end): at that line's break. Nothing for other statements and
// for START TRANSACTION, as the runner dispatches them.
const QChar *StartCommandLineEnd(const QChar *P, const QChar *Stop, const QChar *End)
{
    if (*P != u'@') {
        // Only the first word is read unless it may be START.
        static const char16_t Start[] = u"START";
        qsizetype Length = 0;
        while (P + Length < End && Length < 5 &&
               SqlChar::UpAscii(P[Length].unicode()) == Start[Length])
            ++Length;
        if (Length < 3 || (P + Length < End && SqlChar::IsWordAt(P + Length, P, End)))
            return nullptr;
    }
    const QChar *B = LineBreakBefore(P, Stop, End);
    if (!B || *P == u'@')
        return B;
    // "START" alone on its line may go on with TRANSACTION on the next.
    const QStringList Words =
        GetStatementWordArray(StripSQLComments(QString(P, B - P), true), 2, false);
    const bool Transaction = Words.at(0).size() == 5 &&
                             (Words.at(1).isEmpty() ||
                              IsKeywordAbbreviation(Words.at(1), QStringLiteral("TRANSACTION"), 5));
    return Transaction ? nullptr : B;
}

// Where the line at P ends when it is pg_dump's guard for psql ("\restrict KEY" or
// "\unrestrict KEY"): it only forbids psql's own backslash commands, which are never run
// here, so it makes no statement. Null for any other line.
const QChar *DumpGuardLineEnd(const QChar *P, const QChar *End)
{
    if (*P != u'\\')
        return nullptr;
    for (const QLatin1String Word : {QLatin1String("\\restrict"), QLatin1String("\\unrestrict")}) {
        const qsizetype N = Word.size();
        if (End - P < N || QStringView(P, N) != Word)
            continue;
        if (P + N < End && !SqlChar::IsBlank(P[N].unicode()))
            continue;
        const QChar *B = SqlLexDetail::FindLineBreak(P + N, End);
        return B ? B : End;
    }
    return nullptr;
}

// The data block of a COPY FROM STDIN whose delimiter ends at P: from the next line up to a
// line that is "\." alone (or the end of the text). Sets DataEnd and returns where the
// scan goes on (past the "\." line).
const QChar *CopyDataEnd(const QChar *&P, const QChar *End, const QChar *&DataEnd)
{
    using namespace SqlLexDetail;
    const QChar *B = FindLineBreak(P, End);
    P = B ? PastLineBreak(B, End) : End;
    for (const QChar *Line = P; Line < End;) {
        const QChar *LineEnd = FindLineBreak(Line, End);
        if (!LineEnd)
            LineEnd = End;
        if (LineEnd - Line == 2 && Line[0] == u'\\' && Line[1] == u'.') {
            DataEnd = Line;
            return LineEnd < End ? PastLineBreak(LineEnd, End) : End;
        }
        Line = LineEnd < End ? PastLineBreak(LineEnd, End) : End;
    }
    DataEnd = End;
    return End;
}

// True when the stretch that SkipToFirstToken passed holds more than blanks: a comment or a
// REM line.
bool HoldsComment(const QChar *From, const QChar *To)
{
    for (; From < To; ++From)
        if (!SqlChar::IsBlank(From->unicode()))
            return true;
    return false;
}

ScanOptions SearchOptionsFor(const QString &Delimiter)
{
    ScanOptions Options = sqComments | sqStringLiterals;
    if (!Delimiter.isEmpty() && Delimiter.front() != u'"')
        Options |= sqQuotedIdentifiers;
    return Options;
}

} // namespace

TScriptParser::TScriptParser() : FCurrentDelimiter(QStringLiteral(";")) {}

TSqlLiteralRules TScriptParser::LiteralRules() const
{
    return FLiteralRules ? *FLiteralRules : SessionLiteralRules();
}

void TScriptParser::SetScriptText(const QString &Text, std::vector<int> DataEnds)
{
    FParsed = false;
    FScriptText = Text;
    FDataEnds = std::move(DataEnds);
    FSource = nullptr;
    FSourceLength = 0;
    Parse();
}

void TScriptParser::SetScriptSource(int Length, TTextRange Source, std::vector<int> DataEnds,
                                    int Window)
{
    FWindow = std::max(Window, 16);
    FParsed = false;
    FScriptText = QString();
    FDataEnds = std::move(DataEnds);
    FSource = std::move(Source);
    FSourceLength = Length;
    Parse();
}

void TScriptParser::Clear()
{
    StatementList.clear();
    FLines.clear();
}

QString TScriptParser::Range(int From, int Length) const
{
    if (!FSource)
        return FScriptText.mid(From, Length);
    QString text;
    FSource(From, Length, text);
    return text;
}

TScriptStatement *TScriptParser::GetStatement(int Index)
{
    return Index >= 0 && Index < StatementCount() ? &StatementList[Index] : nullptr;
}

const TScriptStatement *TScriptParser::GetStatement(int Index) const
{
    return Index >= 0 && Index < StatementCount() ? &StatementList[Index] : nullptr;
}

QString TScriptParser::GetStatementText(int Index) const
{
    const TScriptStatement *S = GetStatement(Index);
    return S ? Range(S->FirstCharPos - 1, S->EndPos - S->FirstCharPos + 1) : QString();
}

std::optional<QString> TScriptParser::GetStatementData(int Index) const
{
    const TScriptStatement *S = GetStatement(Index);
    if (!S || !S->HasData)
        return std::nullopt;
    return Range(S->DataStart, S->DataEnd - S->DataStart);
}

int TScriptParser::GetStatementDataIndex(int Index) const
{
    const TScriptStatement *S = GetStatement(Index);
    return S && S->HasData ? int(S->DataStart) : -1;
}

QString TScriptParser::GetStatementPreamble(int Index) const
{
    const TScriptStatement *S = GetStatement(Index);
    return S ? Range(S->StartPos - 1, S->FirstCharPos - S->StartPos) : QString();
}

int TScriptParser::GetStatementStartIndex(int Index) const
{
    const TScriptStatement *S = GetStatement(Index);
    return S ? S->FirstCharPos : 0;
}

int TScriptParser::GetStatementLine(int Index) const
{
    return GetStatement(Index) ? FLines[size_t(Index)] : 0;
}

int TScriptParser::GetStatementIndex(int CharIndex) const
{
    // LastCharPos grows strictly along the list.
    const auto It =
        std::lower_bound(StatementList.begin(), StatementList.end(), CharIndex,
                         [](const TScriptStatement &S, int Char) { return S.LastCharPos < Char; });
    return It == StatementList.end() ? -1 : It->Index;
}

void TScriptParser::Parse()
{
    using namespace SqlLexDetail;

    Clear();
    ParseStopwatch = TStopwatch();
    ParseStopwatch.Start();
    const qsizetype Size = FSource ? FSourceLength : FScriptText.size();
    // Positions are 32-bit; a longer text cannot be described by them.
    if (Size >= std::numeric_limits<int>::max())
        throw ESqlLexError(QStringLiteral("Script text is too long."));

    const TSqlLiteralRules Rules = LiteralRules();
    const TSqlLiteralRules LineRules = ClientLineRules();
    QString Delimiter = QStringLiteral(";");
    // The text is read in windows from a source, so that a long script is never held whole
    // beside the editor: a step whose outcome comes near the window's end (or needs its end)
    // is taken again in a window that starts at it, twice as long where it started there
    // already. Without a source the window is the whole text.
    QString Window;
    qsizetype WinStart = 0;
    const QChar *Begin = nullptr;
    const QChar *End = nullptr;
    const auto load = [&](qsizetype From, qsizetype Length) {
        Length = std::min(Length, Size - From);
        if (FSource)
            FSource(int(From), int(Length), Window);
        else
            Window = FScriptText;
        WinStart = FSource ? From : 0;
        Begin = Window.constData();
        End = Begin + Window.size();
    };
    // How far from a window's end a step must end to be taken as found: no read ahead of the
    // lexer goes that far.
    const qsizetype Margin = FWindow / 16;
    load(0, FSource ? FWindow : Size);
    const auto at = [&](const QChar *P) { return WinStart + (P - Begin); };
    qsizetype Pos = 0; // where the scan for the next statement begins (0-based)
    // The line of each statement's first character, counted once along the text.
    qsizetype Counted = 0;
    int Line = 1;
    const auto countTo = [&](qsizetype Stop) {
        for (const QChar *C = Begin + (Counted - WinStart), *E = Begin + (Stop - WinStart); C < E;
             ++C) {
            // CR LF, LF and CR each end a line.
            if (*C == u'\n' || (*C == u'\r' && (C + 1 >= End || C[1] != u'\n')))
                ++Line;
        }
        Counted = Stop;
    };
    const auto add = [&](const TScriptStatement &S) {
        countTo(S.FirstCharPos - 1);
        StatementList.push_back(S);
        FLines.push_back(Line);
    };

    // One step: the statement (or client line) at Pos. Sets Next (where the following step
    // begins; -1 when the text ends) and Made (the statement, when one was found) without
    // changing the parse, and false when the window is too short to tell.
    TScriptStatement S;
    bool Made = false;
    qsizetype Next = 0;
    QString NextDelimiter;
    const auto step = [&]() -> bool {
        const bool Whole = WinStart + Window.size() >= Size;
        // Far enough from the window's end that no read ahead reaches it.
        const auto inside = [&](qsizetype P) { return Whole || P + Margin < at(End); };
        Made = false;
        NextDelimiter = Delimiter;
        const QChar *Q = SkipToFirstToken(Begin + (Pos - WinStart), End, Rules);
        if (!Q) {
            Next = -1;
            return Whole;
        }
        if (!inside(at(Q)))
            return false;
        const qsizetype DelimLength = Delimiter.size();

        if (const qsizetype K = ChangeKeywordLength(Q, End)) {
            // A delimiter change: the new delimiter runs to the old delimiter or to the line
            // break, whichever comes first.
            const QChar *R = Q + K;
            const QChar *B = LineBreakBefore(R, End, End);
            const QChar *D =
                DelimLength > 0 ? Scan(R, B ? B : End, End, Delimiter.constData(), int(DelimLength),
                                       SearchOptionsFor(Delimiter), LiteralExtra(LineRules))
                                : nullptr;
            if (D == R && K == 10) {
                // DELIMITER takes the first word of its line, as the MariaDB client does:
                // "DELIMITER ;;" (mariadb-dump's) sets ";;".
                const QChar *W = R;
                while (W < End && !SqlChar::IsBlank(W->unicode()))
                    ++W;
                NextDelimiter = StripComments(R, W, false, false, false, LineRules);
                Next = at(W);
                return inside(Next);
            }
            if (D == R)
                D = R + DelimLength;
            const QChar *E = D;
            qsizetype Skip = DelimLength;
            if (B && (!D || B < D)) {
                E = B;
                Skip = (*B == u'\r' && B + 1 < End && B[1] == u'\n') ? 2 : 1;
            } else if (!D) {
                // The last line of the text ends with the text: its rest is the delimiter
                // (never a stray statement made of the delimiter's tail).
                E = End;
                Skip = 0;
            }
            NextDelimiter = StripComments(R, E, false, false, false, LineRules);
            Next = at(E) + Skip;
            return inside(Next);
        }

        if (const QChar *G = DumpGuardLineEnd(Q, End)) {
            Next = at(G);
            return inside(Next);
        }
        const QChar *D = FindStatementEnd(Q, End, Delimiter,
                                          CommandLiteralRules(QStringView(Q, End - Q), Rules));
        if (D == Q && HoldsComment(Begin + (Pos - WinStart), Q)) {
            // Comments alone before the delimiter: nothing to run, and not the empty
            // statement that ends a run.
            Next = at(D) + DelimLength;
            return inside(Next);
        }
        S = TScriptStatement();
        S.Index = StatementCount();
        S.StartPos = int(Pos) + 1;
        S.FirstCharPos = int(at(Q)) + 1;
        S.ItemType = TScriptStatement::stSQL;
        Made = true;
        // START and "@" take one line: without a delimiter there they end at the line break,
        // so neither the next line nor a file spliced in below becomes their arguments.
        const QChar *B = StartCommandLineEnd(Q, D ? D : End, End);
        if (B) {
            S.EndPos = S.LastCharPos = int(at(B));
            Next = at(B);
        } else if (D) {
            S.EndPos = int(at(D));
            Next = at(D) + DelimLength;
            S.LastCharPos = int(Next);
            if (CopyStreamOf(Q, D, Rules) == TCopyStream::FromStdin) {
                // Its data lines are never statements, whatever they look like.
                const QChar *Data = D + DelimLength;
                const QChar *DataEnd = nullptr;
                // Without its "\." line the data runs to the end of the file it is in.
                const auto FileEnd =
                    std::upper_bound(FDataEnds.begin(), FDataEnds.end(), int(at(Data)));
                const QChar *Stop =
                    FileEnd == FDataEnds.end()
                        ? End
                        : Begin + std::min(qsizetype(*FileEnd), WinStart + Window.size()) -
                              WinStart;
                const QChar *After = CopyDataEnd(Data, Stop, DataEnd);
                S.HasData = true;
                S.DataStart = int(at(Data));
                S.DataEnd = int(at(DataEnd));
                Next = at(After);
                S.LastCharPos = int(std::max(Next, qsizetype(S.LastCharPos)));
            }
        } else {
            S.EndPos = S.LastCharPos = int(Size);
            Next = -1;
            return Whole;
        }
        return inside(Next);
    };

    while (Pos < Size) {
        bool Known = false;
        try {
            Known = step();
        } catch (const ESqlLexError &) {
            // An item the window cuts short is read again in a longer one.
            if (WinStart + Window.size() >= Size)
                throw;
        }
        if (!Known) {
            // The lines up to Pos are counted in this window, where the unit after Pos is.
            if (Counted < Pos)
                countTo(Pos);
            load(Pos, WinStart == Pos ? std::max(Window.size() * 2, FWindow) : FWindow);
            continue;
        }
        if (Made)
            add(S);
        Delimiter = NextDelimiter;
        if (Next < 0)
            break;
        Pos = Next;
    }

    FParsed = true;
    ParseStopwatch.Stop();
}
