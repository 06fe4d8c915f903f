// The SQL formatter over real scripts: the statements of the SQL files Debian's PostgreSQL and
// MariaDB server packages install, split by the script parser as the reformat command splits
// a script. For every statement and setting combination an accepted layout validates,
// formatting it again changes nothing, and the test's own token check agrees that only blanks
// changed. A refused layout fails the test unless the statement has the one form whose layout
// is known to be refused (a subquery before a CASE in one list item).
#include "support/FormatterCorpus.h"

#include "../editoraids/FormatterSettingBits.h"
#include "editoraids/formatter/SqlFormatValidation.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

using FormatterCorpus::TStatement;

bool IsBlankChar(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

// Characters that would read as one token with a neighbour of the same sort if the blank
// between them went away (or as two if one came in).
bool IsJoining(QChar C)
{
    return C.isLetterOrNumber() || C.isMark() || C.isSurrogate() ||
           QStringView(u"_$#@-+*/<>=!|&%^~.:?").contains(C);
}

// The test's own check that only blanks changed, sharing nothing with the formatter: the
// non-blank characters are the same in order, and between two joining characters a blank
// stands in both texts or in neither.
bool OnlyBlanksChanged(const QString &A, const QString &B)
{
    qsizetype I = 0, J = 0;
    QChar Before;
    while (true) {
        bool BlankA = false, BlankB = false;
        for (; I < A.size() && IsBlankChar(A[I]); ++I)
            BlankA = true;
        for (; J < B.size() && IsBlankChar(B[J]); ++J)
            BlankB = true;
        if (I == A.size() || J == B.size())
            return I == A.size() && J == B.size();
        if (A[I] != B[J])
            return false;
        if (!Before.isNull() && BlankA != BlankB && IsJoining(Before) && IsJoining(A[I]))
            return false;
        Before = A[I];
        ++I;
        ++J;
    }
}

// True when a list item holds a subquery and after it a CASE: the item is laid out from its
// start again at the CASE, the text repeats and validation refuses the layout.
bool HasSubqueryBeforeCase(const QString &Sql, const TSqlFormatDialect &Dialect)
{
    struct TLevel
    {
        int Depth;             // parentheses open around the subquery's own text
        bool Subquery = false; // a subquery closed in the current item
    };
    std::vector<TLevel> Levels{{0}};
    std::vector<int> Opens; // the level index each open parenthesis started (-1: none)
    int Depth = 0;
    const std::vector<TSqlFormatToken> Tokens = SqlFormatTokens(Sql, Dialect);
    const auto Text = [&](size_t I) {
        return QStringView(Sql).sliced(Tokens[I].Begin, Tokens[I].Length());
    };
    const auto NextSolid = [&](size_t I) {
        while (++I < Tokens.size())
            if (Tokens[I].Kind != TSqlFormatTokenKind::Blank && !Tokens[I].IsOpaque())
                return I;
        return I;
    };
    for (size_t I = 0; I < Tokens.size(); ++I) {
        const QStringView T = Text(I);
        if (Tokens[I].Kind == TSqlFormatTokenKind::Other && T == u"(") {
            ++Depth;
            const size_t N = NextSolid(I);
            const bool IsSubquery =
                N < Tokens.size() && Text(N).compare(u"SELECT", Qt::CaseInsensitive) == 0;
            Opens.push_back(IsSubquery ? int(Levels.size()) : -1);
            if (IsSubquery)
                Levels.push_back({Depth});
        } else if (Tokens[I].Kind == TSqlFormatTokenKind::Other && T == u")") {
            if (!Opens.empty()) {
                if (Opens.back() >= 0 && Levels.size() > 1) {
                    Levels.pop_back();
                    Levels.back().Subquery = true;
                }
                Opens.pop_back();
            }
            --Depth;
        } else if (Tokens[I].Kind == TSqlFormatTokenKind::Other && T == u"," &&
                   Depth == Levels.back().Depth) {
            Levels.back().Subquery = false;
        } else if (Tokens[I].Kind == TSqlFormatTokenKind::Word &&
                   T.compare(u"CASE", Qt::CaseInsensitive) == 0 && Levels.back().Subquery) {
            return true;
        }
    }
    return false;
}

// A statement of a kind the formatter lays out, by its first word.
bool IsLaidOutKind(const QString &Sql)
{
    static const QRegularExpression FirstWord(
        QStringLiteral("^(select|with|insert|update|delete)(\\s|\\*\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return FirstWord.match(Sql).hasMatch();
}

const std::vector<TStatement> &Corpus()
{
    static const std::vector<TStatement> Statements =
        FormatterCorpus::Statements(FormatterCorpus::InstalledScripts());
    return Statements;
}

// Indent and wrap length; each runs with all 128 combinations of the other seven settings.
struct TMeasures
{
    int IndentSize;
    int WrapLength;
};

void PrintTo(const TMeasures &M, std::ostream *Os)
{
    *Os << "indent " << M.IndentSize << ", wrap " << M.WrapLength;
}

class FormatterCorpusLayout : public testing::TestWithParam<TMeasures>
{
};

TEST_P(FormatterCorpusLayout, InstalledScriptsValidateAndAreStable)
{
    if (Corpus().empty())
        GTEST_SKIP() << "No SQL scripts of the installed postgresql or mariadb-server packages "
                        "were found (dpkg-query -L); scripts/install-deps.sh installs them";
    const TMeasures M = GetParam();
    // The instrumented run looks for memory faults, not layouts: there one indent and wrap
    // length with every fourth setting combination covers the same code in a fraction of the
    // time (the plain run checks them all).
    const bool Sanitized = TestSupport::addressSanitizer;
    if (Sanitized && M.IndentSize != 2)
        GTEST_SKIP() << "covered by the plain run (the sanitizer run takes indent 2 only)";
    const int Step = Sanitized ? 4 : 1;
    int Laid = 0;
    int KnownRefusals = 0;
    for (const TStatement &S : Corpus()) {
        const std::string Where = S.Path.toStdString() + ":\n" + S.Sql.toStdString();
        const TSqlFormatDialect Dialect = TSqlFormatDialect::ForProtocol(S.Protocol);
        for (int Bits = 0; Bits < 128; Bits += Step) {
            const TKSQLFormatter F =
                FormatterFromBits(Bits, M.IndentSize, M.WrapLength, S.Protocol);
            QString Once;
            if (!F.FormatSQLStatement(S.Sql, Once)) {
                ASSERT_EQ(Once, S.Sql) << Where;
                // Of the five kinds only a statement whose literals a server setting decides
                // stays as it is.
                if (IsLaidOutKind(S.Sql)) {
                    ASSERT_TRUE(SqlLiteralBoundariesAmbiguous(S.Sql, Dialect)) << Where;
                }
                break; // the same for every setting
            }
            if (!F.ValidateFormatting(S.Sql, Once)) {
                ASSERT_TRUE(HasSubqueryBeforeCase(S.Sql, Dialect))
                    << "refused, bits " << Bits << ", " << Where << "\n--->\n"
                    << Once.toStdString();
                ++KnownRefusals;
                continue;
            }
            ++Laid;
            ASSERT_TRUE(OnlyBlanksChanged(S.Sql, Once))
                << "bits " << Bits << ", " << Where << "\n--->\n"
                << Once.toStdString();
            QString Twice;
            ASSERT_TRUE(F.FormatSQLStatement(Once, Twice)) << Where;
            ASSERT_EQ(Twice.toStdString(), Once.toStdString()) << "bits " << Bits << ", " << Where;
        }
    }
    EXPECT_GT(Laid, 0);
    std::printf("%zu statements, %d layouts accepted, %d refused where a subquery comes before "
                "a CASE\n",
                Corpus().size(), Laid, KnownRefusals);
}

INSTANTIATE_TEST_SUITE_P(Settings, FormatterCorpusLayout,
                         testing::Values(TMeasures{2, 80}, TMeasures{4, 20}, TMeasures{0, 120},
                                         TMeasures{-1, 40}));

} // namespace
