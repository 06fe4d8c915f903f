// Parses generated scripts of 1, 10 and 100 MB and prints the throughput of each (best of
// several runs, as other work on the machine only ever slows a run down). A script
// mixes plain statements, comments, string literals in all forms, quoted identifiers,
// dollar-quoted function bodies, REM lines and delimiter changes.

#include "foundation/sqllex/SqlLexError.h"
#include "querytab/parser/ScriptParser.h"

#include "../BenchResult.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr qsizetype MB = 1024 * 1024; // characters; the text is ASCII but for a few letters

QString Block(int N)
{
    const QString I = QString::number(N);
    return u"-- block "_qs + I +
           u"\r\n"
           "SELECT a.id, a.\"Name; with semicolon\", 'it''s; here' AS s, N'näive'\r\n"
           "  FROM accounts a /* inline; comment */ WHERE a.id = "_qs +
           I +
           u";\r\n"
           "INSERT INTO log (msg) VALUES (q'[a;b]'), ('x -- not a comment');\r\n"
           "/* a block comment\r\n   over two lines; */\r\n"
           "rem a remark line\r\n"
           "UPDATE t SET v = v + 1 WHERE k = '"_qs +
           I +
           u"';\r\n"
           "CREATE OR REPLACE FUNCTION f"_qs +
           I +
           u"() RETURNS int AS $body$\r\n"
           "BEGIN\r\n  PERFORM 1; -- inside the body\r\n  RETURN 2;\r\nEND;\r\n"
           "$body$ LANGUAGE plpgsql;\r\n"
           "DO $$ BEGIN RAISE NOTICE 'x;y'; END $$;\r\n"
           "DELIMITER //\r\n"
           "CREATE PROCEDURE p"_qs +
           I +
           u"() BEGIN SELECT 1; SELECT 2; END //\r\n"
           "DELIMITER ;\r\n"
           "SET TERM ^ ;\r\n"
           "EXECUTE BLOCK AS DECLARE x INT; BEGIN x = 1; END^\r\n"
           "SET TERM ; ^\r\n"
           "SELECT 1 FROM dual;;\r\n"_qs;
}

QString Script(qsizetype Size)
{
    QString Text;
    Text.reserve(Size + 4096);
    for (int N = 0; Text.size() < Size; ++N)
        Text += Block(N);
    return Text; // whole blocks: a few KB over the size asked for
}

struct Result
{
    double Seconds;
    int Statements;
};

Result Measure(const QString &Text, int Runs)
{
    Result Best{1e99, 0};
    for (int R = 0; R < Runs; ++R) {
        TScriptParser Parser;
        QElapsedTimer Timer;
        Timer.start();
        Parser.SetScriptText(Text);
        const double Seconds = Timer.nsecsElapsed() / 1e9;
        if (!Parser.Parsed())
            std::fprintf(stderr, "parse did not finish\n");
        Best.Seconds = std::min(Best.Seconds, Seconds);
        Best.Statements = Parser.StatementCount();
    }
    return Best;
}

} // namespace

int main()
{
    try {
        double Seconds10 = 0, Seconds100 = 0;
        for (const int Megabytes : {1, 10, 100}) {
            const QString Text = Script(Megabytes * MB);
            const Result R = Measure(Text, Megabytes == 100 ? 5 : 9);
            const double Size = double(Text.size()) / MB;
            std::printf("%4d MB: %9d statements, %8.1f ms, %7.1f MB/s\n", Megabytes, R.Statements,
                        R.Seconds * 1000, Size / R.Seconds);
            BenchResult((std::to_string(Megabytes) + " MB script").c_str(), Size / R.Seconds,
                        "MB/s", ">=100");
            if (Megabytes == 10)
                Seconds10 = R.Seconds;
            if (Megabytes == 100)
                Seconds100 = R.Seconds;
        }
        std::printf("100 MB / 10 MB time ratio: %.2f (linear: about 10)\n", Seconds100 / Seconds10);
        BenchResult("100 MB script's time beside the 10 MB one's", Seconds100 * 1000,
                    Seconds10 * 1000, "ms", "x<=11");
    } catch (const ESqlLexError &E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
