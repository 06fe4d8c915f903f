// Formats and validates, statement by statement as the reformat command does, (a) a 1 MB script
// of real statements (those of the SQL scripts the PostgreSQL and MariaDB server packages
// install, each under its own server's rules) and (b) one generated 1 MB statement (20,000
// select items with CASE, and an IN list), and prints the throughput of each (best of several
// runs: other work on the machine only ever slows a run down). With --write-script FILE it
// also writes script (a) to FILE, for other formatters to be timed on the same text.

#include "editoraids/FormatterSettingBits.h"
#include "querytab/support/FormatterCorpus.h"

#include "../BenchResult.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr qsizetype MB = 1024 * 1024;

struct TPiece
{
    QString Sql;
    QString Protocol;
};

// Statements the formatter lays out, taken in turn from each script (a script that runs out
// starts again) until they hold Size characters.
std::vector<TPiece> CorpusScript(qsizetype Size)
{
    std::map<QString, std::vector<TPiece>> ByScript;
    for (const FormatterCorpus::TStatement &S :
         FormatterCorpus::Statements(FormatterCorpus::InstalledScripts())) {
        QString Out;
        if (OptionDefaults(S.Protocol).FormatSQLStatement(S.Sql, Out))
            ByScript[S.Path].push_back({S.Sql, S.Protocol});
    }
    std::vector<TPiece> Script;
    if (ByScript.empty())
        return Script;
    qsizetype Total = 0;
    for (size_t Turn = 0; Total < Size; ++Turn) {
        for (const auto &[Path, Pieces] : ByScript) {
            Script.push_back(Pieces[Turn % Pieces.size()]);
            Total += Script.back().Sql.size() + 6;
            if (Total >= Size)
                break;
        }
    }
    return Script;
}

// One SELECT of Items items with CASE and a long IN list.
QString BigStatement(int Items)
{
    QString Sql = QStringLiteral("select ");
    for (int I = 0; I < Items; ++I) {
        const QString N = QString::number(I);
        Sql += (I ? QStringLiteral(", ") : QString()) + QStringLiteral("case when c") + N +
               QStringLiteral(" > 1 then 'a  b' else c") + N + QStringLiteral(" end x") + N;
    }
    Sql += QStringLiteral("\r\nfrom t\r\nwhere k in (");
    for (int I = 0; I < Items / 4; ++I)
        Sql += (I ? QStringLiteral(", ") : QString()) + QString::number(I * 7);
    return Sql + QStringLiteral(")");
}

struct TResult
{
    double Seconds = 1e99;
    int Accepted = 0;
};

// Formats and validates each piece, last to first as the reformat command goes, and keeps
// the result when both say yes.
TResult Measure(const std::vector<TPiece> &Pieces, int Runs)
{
    TResult Best;
    for (int R = 0; R < Runs; ++R) {
        std::vector<QString> Out(Pieces.size());
        int Accepted = 0;
        QElapsedTimer Timer;
        Timer.start();
        std::map<QString, TKSQLFormatter> Formatters;
        for (size_t I = Pieces.size(); I-- > 0;) {
            const TPiece &P = Pieces[I];
            auto It = Formatters.find(P.Protocol);
            if (It == Formatters.end())
                It = Formatters.emplace(P.Protocol, OptionDefaults(P.Protocol)).first;
            QString Laid;
            if (It->second.FormatSQLStatement(P.Sql, Laid) &&
                It->second.ValidateFormatting(P.Sql, Laid)) {
                Out[I] = std::move(Laid);
                ++Accepted;
            } else {
                Out[I] = P.Sql;
            }
        }
        const double Seconds = Timer.nsecsElapsed() / 1e9;
        Best.Seconds = std::min(Best.Seconds, Seconds);
        Best.Accepted = Accepted;
    }
    return Best;
}

qsizetype SizeOf(const std::vector<TPiece> &Pieces)
{
    qsizetype Size = 0;
    for (const TPiece &P : Pieces)
        Size += P.Sql.size();
    return Size;
}

} // namespace

int main(int argc, char **argv)
{
    int Runs = 5;
    QString ScriptFile;
    for (int I = 1; I < argc; ++I) {
        const QString Arg = QString::fromLocal8Bit(argv[I]);
        if (Arg == QLatin1String("--write-script") && I + 1 < argc)
            ScriptFile = QString::fromLocal8Bit(argv[++I]);
        else
            Runs = std::max(1, Arg.toInt());
    }

    const std::vector<TPiece> Script = CorpusScript(MB);
    if (Script.empty()) {
        std::fprintf(stderr, "No SQL scripts of the postgresql or mariadb-server packages were "
                             "found (scripts/install-deps.sh installs them)\n");
        return 1;
    }
    if (!ScriptFile.isEmpty()) {
        QString Text;
        for (const TPiece &P : Script)
            Text += P.Sql + QStringLiteral(";\r\n\r\n");
        QFile File(ScriptFile);
        if (!File.open(QIODevice::WriteOnly) || File.write(Text.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(ScriptFile));
            return 1;
        }
    }

    const TResult A = Measure(Script, Runs);
    const double SizeA = double(SizeOf(Script)) / MB;
    const double RateA = SizeA / A.Seconds;
    std::printf("(a) corpus script: %.2f MB, %zu statements (%d laid out), %.1f ms, %.1f MB/s\n",
                SizeA, Script.size(), A.Accepted, A.Seconds * 1000, RateA);

    const std::vector<TPiece> Big{{BigStatement(20000), QStringLiteral("postgresql")}};
    const TResult B = Measure(Big, Runs);
    const double SizeB = double(SizeOf(Big)) / MB;
    const double RateB = SizeB / B.Seconds;
    std::printf("(b) one statement: %.2f MB, 20000 items, %s, %.1f ms, %.1f MB/s\n", SizeB,
                B.Accepted ? "laid out" : "NOT laid out", B.Seconds * 1000, RateB);
    std::printf("(b) / (a) rate: %.2f (target at least 0.5)\n", RateB / RateA);
    BenchResult("(a) 1 MB corpus script", RateA, "MB/s", ">=10");
    BenchResult("(b) one 1 MB statement vs (a)'s rate", RateB, RateA, "MB/s", "x>=0.5");
    std::printf("ours MB/s: %.3f\n", RateA); // read by run.sh
    return A.Accepted > 0 && B.Accepted > 0 ? 0 : 1;
}
