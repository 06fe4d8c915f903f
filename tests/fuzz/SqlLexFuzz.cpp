// libFuzzer target for the SQL lexical routines and the script parser. The input becomes a
// text in an exactly sized buffer (no terminator behind it), so any read past the end is
// caught by AddressSanitizer. The only exception allowed is ESqlLexError.

#include "foundation/sqllex/SqlLex.h"
#include "querytab/parser/ScriptParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        abort();
}

template <typename Fn> void Guarded(Fn &&F)
{
    try {
        F();
    } catch (const ESqlLexError &) {
    }
}

void CheckPointer(const QChar *P, const QChar *Begin, const QChar *End)
{
    Check(!P || (P >= Begin && P <= End));
}

void CheckParser(const TScriptParser &Parser)
{
    const int Length = int(Parser.ScriptText().size());
    int LastEnd = 0;
    for (int I = 0; I < Parser.StatementCount(); ++I) {
        const TScriptStatement *S = Parser.GetStatement(I);
        Check(S->Index == I && S->StartPos > LastEnd && S->StartPos <= S->FirstCharPos);
        Check(S->EndPos >= S->FirstCharPos - 1 && S->LastCharPos >= S->EndPos);
        Check(S->LastCharPos <= Length);
        Check(Parser.GetStatementText(I).size() == S->EndPos - S->FirstCharPos + 1);
        Check(Parser.GetStatementIndex(S->LastCharPos) == I);
        LastEnd = S->LastCharPos;
    }
    Check(Parser.GetStatementIndex(LastEnd + 1) == -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 2)
        return 0;
    const uint8_t Mode = Data[0];
    ++Data;
    --Size;

    // Even modes read one byte per character (ASCII-rich SQL); odd modes read UTF-16 units,
    // unpaired surrogates and U+0000 included.
    const size_t Length = (Mode & 1) ? Size / 2 : Size;
    std::unique_ptr<QChar[]> Buffer(new QChar[Length ? Length : 1]);
    for (size_t I = 0; I < Length; ++I)
        Buffer[I] = (Mode & 1) ? QChar(char16_t(Data[2 * I] | (Data[2 * I + 1] << 8)))
                               : QChar(char16_t(Data[I]));
    const QChar *Begin = Buffer.get();
    const QChar *End = Begin + Length;
    const QString Text = QString::fromRawData(Begin, qsizetype(Length));

    // The scanner with every option word the input picks, and a pattern cut from the text.
    const ScanOptions Options = ScanOptions((Mode << 4) | (Mode >> 4)) & 0x07ff;
    const int PatternLength = int(Mode % 4);
    const QChar *Pattern = Length >= size_t(PatternLength) ? End - PatternLength : nullptr;
    Guarded([&] { CheckPointer(ScanSQLText(Begin, End, nullptr, 0, Options), Begin, End); });
    Guarded([&] {
        CheckPointer(ScanSQLText(Begin, End, Pattern, PatternLength, Options), Begin, End);
    });
    Guarded([&] { CheckPointer(SkipToFirstToken(Begin, End), Begin, End); });
    Guarded([&] { CheckPointer(SkipToWordStart(Begin, End), Begin, End); });
    Guarded([&] {
        CheckPointer(
            FindSQLDelimiter(Begin, End, Pattern, PatternLength, Mode & 2, Mode & 4, Mode & 8),
            Begin, End);
    });
    Guarded([&] { IsRestOfLineBlank(Begin, End); });

    // The lexical rules of some server, picked by the input (every rule in some modes).
    const TSqlLiteralRules Rules = TSqlLiteralRules::FromBits((quint32(Mode) * 0x2d5u) >> 3);
    const unsigned RuleExtra = SqlLexDetail::LiteralExtra(Rules);

    // The tight loop that passes plain characters must not change any result.
    for (const unsigned Extra : {SqlLexDetail::LiteralExtra(TSqlLiteralRules::Default()),
                                 unsigned(SqlLexDetail::seLineBreak), RuleExtra}) {
        const auto Run = [&](unsigned More) -> std::pair<const QChar *, QString> {
            try {
                return {SqlLexDetail::Scan(Begin, End, End,
                                           Extra == SqlLexDetail::seLineBreak ? nullptr : Pattern,
                                           PatternLength, Options, Extra | More),
                        QString()};
            } catch (const ESqlLexError &E) {
                return {nullptr, E.Message()};
            }
        };
        Check(Run(0) == Run(SqlLexDetail::seNoFastPath));
    }
    Guarded([&] { GetTokenAt(Begin, End); });

    // The primitives at a place the input picks.
    const QChar *At = Begin + (Length ? (Mode * 7u) % Length : 0);
    Guarded([&] { CheckPointer(SkipQuotedPtr(At, End, *At), Begin, End); });
    Guarded([&] { CheckPointer(SkipStringLiteralPtr(At, End), Begin, End); });
    Guarded([&] { CheckPointer(SkipStringLiteralPtr(At, End, Rules), Begin, End); });
    Guarded([&] {
        if (At < End)
            CheckPointer(SqlLexDetail::SkipLiteralAt(Begin, At, End, Rules), Begin, End);
    });
    Guarded([&] { CheckPointer(SqlLexDetail::SkipDoubleQuotedAt(At, End, Rules), Begin, End); });
    Guarded([&] {
        if (At + 1 < End && *At == u'q' && At[1] == u'\'')
            CheckPointer(SkipOracleQLiteralPtr(At, End), Begin, End);
    });
    Guarded([&] {
        if (At + 1 < End && *At == u'/' && At[1] == u'*')
            CheckPointer(SkipBlockCommentPtr(At, End), Begin, End);
    });
    CheckPointer(SkipLinePtr(At, End), Begin, End);
    Guarded([&] {
        const QChar *P = At;
        ExtractQuoted(P, End, u'"');
        ExtractStringLiteral(P, End);
        ExtractLine(P, End);
        CheckPointer(P, Begin, End);
    });
    Guarded([&] {
        int Pos = int(At - Begin) + 1;
        SkipLineAtPos(Text, Pos);
        Check(Pos >= 0 && Pos <= int(Length) + 1);
        Pos = int(At - Begin) + 1;
        SkipBlockCommentAtPos(Text, Pos);
        Check(Pos >= 1 && Pos <= int(Length) + 1);
    });

    // Words and statement tests.
    Guarded([&] { StripSQLComments(Text, Mode & 2, Mode & 4, Mode & 8); });
    Guarded([&] { StripSQLComments(Text, Mode & 2, Mode & 4, Mode & 8, Rules); });
    Guarded([&] {
        CheckPointer(
            FindSQLDelimiter(Begin, End, Pattern, PatternLength, false, false, false, Rules), Begin,
            End);
    });
    Guarded([&] {
        CheckPointer(FindStatementEnd(Begin, End, QStringLiteral(";"), Rules), Begin, End);
    });
    Guarded([&] {
        TSqlWordList List;
        ListLeadingWords(Begin, End, 4, List, Mode & 16);
        GetStatementWordList(Text, List, 3, Mode & 32);
        IndexOfAbbreviation(QStringLiteral("DESCRIBE"), 4, List);
        GetStatementWordArray(Text, Mode % 5, Mode & 64);
    });
    Guarded([&] { IsRowReturningStatement(Text, QStringLiteral("MYSQL")); });
    Check(FindUnmatchedOpenParen(Text) <= int(Length));
    GetTrailingIdentifier(Text, Mode & 2);
    IsKeywordAbbreviation(Text, QStringLiteral("REMARK"), Mode % 7 - 1);

    // The parser: a complete parse keeps its invariants, under any literal rules.
    TScriptParser Parser;
    Parser.SetLiteralRules(Rules);
    try {
        Parser.SetScriptText(Text);
        Check(Parser.Parsed());
        CheckParser(Parser);
    } catch (const ESqlLexError &) {
        Check(!Parser.Parsed());
    }
    return 0;
}
