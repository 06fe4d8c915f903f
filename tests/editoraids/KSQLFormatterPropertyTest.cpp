// Generated statements with comments, literals, nesting and leading REM lines, per login
// dialect: a layout that is produced validates, formatting it again changes nothing, and a plain
// check that only blanks changed agrees with the validation.
#include "FormatterSettingBits.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class TGenerator
{
public:
    TGenerator(unsigned Seed, const QString &Protocol)
        : FRandom(Seed), FPreambleRandom(Seed + 1), FProtocol(Protocol)
    {}

    // What may stand before a statement's first word: now and then REM lines and comments.
    // They come from a random source of their own, so the statements stay the same.
    QString Preamble()
    {
        static const char *const Lines[] = {
            "REM x, select from  t\r\n", "rem\r\n  ", "Remark a 'b (\r\n",
            "REM\tc -- d\r\n",           "-- e\r\n",  "/* f */ "};
        QString P;
        const auto Pick = [&](int N) {
            return std::uniform_int_distribution<int>(0, N - 1)(FPreambleRandom);
        };
        if (Pick(4) == 0)
            for (int Count = 1 + Pick(3); Count > 0; --Count)
                P += Lines[Pick(6)];
        return P;
    }

    QString Statement()
    {
        switch (Pick(6)) {
        case 0: {
            FSubqueryInItem = false;
            QString Insert = "insert into t" + Blank() + "(a," + Blank() + "b)" + Blank() +
                             "values" + Blank() + "(" + Expr(1) + ",";
            FSubqueryInItem = false;
            return Insert + Blank() + Expr(1) + ")";
        }
        case 1: {
            FSubqueryInItem = false;
            QString Set = "update t" + Blank() + "set a =" + Blank() + Expr(1) + ",";
            FSubqueryInItem = false;
            return Set + Blank() + "b = " + Literal() + Blank() + "where" + Blank() + Condition(1);
        }
        case 2:
            return "delete from t" + Blank() + "where" + Blank() + Condition(1);
        case 3:
            return "with c as" + Blank() + "(" + Select(1) + ")" + Blank() + Select(1);
        default:
            return Select(0);
        }
    }

private:
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }

    QString Blank()
    {
        static const char *const Blanks[] = {" ", " ", " ", "  ", "\r\n", "\r\n  ", "\t"};
        QString B = Blanks[Pick(7)];
        if (Pick(8) == 0)
            B += Comment() + " ";
        return B;
    }

    QString Comment()
    {
        switch (Pick(3)) {
        case 0:
            return "-- note, and or where\r\n";
        case 1:
            return "/* select , ( */";
        default:
            return FProtocol == "mysql" ? "# from x\r\n" : "/* case\r\n when */";
        }
    }

    QString Literal()
    {
        const int K = Pick(6);
        if (K == 0)
            return "'a  b, c'";
        if (K == 1)
            return "'it''s  (x'";
        if (K == 2)
            return "\"Col  Name\"";
        if (FProtocol == "postgresql")
            return K == 3 ? "$$ select  $$" : K == 4 ? "E'a\\' where'" : "U&'d  0061'";
        if (FProtocol == "mysql")
            return K == 3 ? "`a  b`" : "'x\\\\  y'";
        if (FProtocol == "odbc")
            return K == 3 ? "[a  from]" : "`b  c`";
        return K == 3 ? "q'[a ' b]'" : "N'x  y'";
    }

    QString Expr(int Depth)
    {
        switch (Depth > 3 ? Pick(3) : Pick(7)) {
        case 0:
            return "a" + QString::number(Pick(9));
        case 1:
            return Literal();
        case 2:
            return "x.y - -1";
        case 3: {
            // One after the other: the order matters for the subquery-before-CASE rule.
            QString Call = "f(" + Expr(Depth + 1) + ",";
            Call += Blank();
            return Call + Expr(Depth + 1) + ")";
        }
        case 4:
            if (FSubqueryInItem) // a CASE after a subquery in one item is a known refusal
                return "a9";
            {
                QString Case = "case" + Blank() + "when " + Condition(Depth + 1);
                Case += " then " + Expr(Depth + 1);
                Case += Blank() + "else " + Expr(Depth + 1);
                return Case + Blank() + "end";
            }
        case 5: {
            const QString Sub = "(" + Select(Depth + 1) + ")";
            FSubqueryInItem = true;
            return Sub;
        }
        default: {
            QString Sum = Expr(Depth + 1);
            Sum += Blank() + "+" + Blank();
            return Sum + Expr(Depth + 1);
        }
        }
    }

    QString Condition(int Depth)
    {
        switch (Depth > 3 ? 0 : Pick(5)) {
        case 0: {
            QString C = Expr(Depth + 1);
            C += Blank() + "=" + Blank();
            return C + Expr(Depth + 1);
        }
        case 1: {
            QString C = Expr(Depth + 1);
            C += " between " + Expr(Depth + 1);
            return C + " and " + Expr(Depth + 1);
        }
        case 2: {
            QString C = "(" + Condition(Depth + 1);
            return C + " or " + Condition(Depth + 1) + ")";
        }
        case 3:
            return "a in" + Blank() + "(" + Select(Depth + 1) + ")";
        default: {
            QString C = Condition(Depth + 1);
            C += Blank() + (Pick(2) ? "and" : "or");
            return C + Blank() + Condition(Depth + 1);
        }
        }
    }

    QString Select(int Depth)
    {
        QString S = Pick(4) ? "select " : "SELECT DISTINCT ";
        const int Items = 1 + Pick(4);
        for (int I = 0; I < Items; ++I) {
            FSubqueryInItem = false;
            S += (I ? "," + Blank() : QString()) + Expr(Depth + 1) + (Pick(3) ? "" : " as k");
        }
        FSubqueryInItem = false;
        S += Blank() + "from t" + Blank();
        if (Pick(3) == 0)
            S += "left outer join u on" + Blank() + Condition(Depth + 1) + Blank();
        if (Pick(2))
            S += "where" + Blank() + Condition(Depth + 1) + Blank();
        if (Pick(4) == 0)
            S += "group by a, b having count(*) > 1" + Blank();
        if (Pick(4) == 0)
            S += "order by a" + Blank() + "desc";
        if (Depth == 0 && Pick(5) == 0)
            S += Blank() + "union all" + Blank() + Select(1);
        return S;
    }

    std::mt19937 FRandom;
    std::mt19937 FPreambleRandom;
    bool FSubqueryInItem = false;
    QString FProtocol;
};

TEST(KSQLFormatterProperty, GeneratedStatementsValidateAndAreStable)
{
    for (const char *Protocol : {"", "postgresql", "mysql", "firebird", "odbc"}) {
        TGenerator Gen(20261213, Protocol);
        for (int Index = 0; Index < 300; ++Index) {
            QString Sql = Gen.Preamble();
            Sql += Gen.Statement();
            for (int Bits : {0, 1 | 4 | 8 | 32, 2 | 16 | 64, 127}) {
                const TKSQLFormatter F = FormatterFromBits(Bits, 2, 40, Protocol);
                QString Once;
                if (!F.FormatSQLStatement(Sql, Once))
                    continue;
                const bool Valid = F.ValidateFormatting(Sql, Once);
                ASSERT_TRUE(Valid) << Protocol << " bits " << Bits << "\n"
                                   << Sql.toStdString() << "\n--->\n"
                                   << Once.toStdString();
                EXPECT_EQ(WithoutBlanks(Once), WithoutBlanks(Sql));
                QString Twice;
                F.FormatSQLStatement(Once, Twice);
                ASSERT_EQ(Twice.toStdString(), Once.toStdString())
                    << Protocol << " bits " << Bits << "\n"
                    << Sql.toStdString();
            }
        }
    }
}

} // namespace

namespace {

struct TFound
{
    const char *Protocol;
    int Bits;
    int IndentSize;
    int WrapLength;
    const char *Sql;
    int TrailingNuls = 0; // U+0000 characters after the text
};

// Inputs the fuzz target found; each broke an invariant once.
const TFound kFound[] = {
    {"postgresql", 0x45, 3, 80,
     "select case when a then ca{elect  from(tde) se when b then !  then 1 end else ' 2"},
    {"", 0x2d, -1, 80, "select desc)from tdesc)from t0 x join d Lanesc)from tdesc)f0 by\"U"},
    {"", 0x2d, -1, 80,
     "select a, b from t1 x join t2 y on x.id = ys (sele.ifwom t3) on t2 y on\u00ff\u00ffys  "
     "select(se a,case when  !derder by a"},
    {"odbc", 0x01, 1, 80,
     "update t t\u00d9\u00d93) or set(a = 'it\\s', b = `c  d` # noteor set(a = 'it\\s', b = "
     "`c  d`\r\nwh(= `cere c = 1 or d i 1)"},
    {"odbc", 0x33, -1, 80, "with [ sat [a  b] from) xb]'", 85},
    {"odbc", 0x33, -1, 80, "with b] fr!om) xb'\\'"},
    {"postgresql", 0x45, -1, 80, "select r se']'\\s*/=; select , b)Qftnd\u00e5\u00d7"},
    {"", 0x45, 2, 80, " select case ensd\r -- d dE select case ensd\r -- d d\r4f rot \r4f rot 2"},
    {"odbc", 0x33, -1, 80,
     "with c as (select([a  b) de[b] from, t) d$tag$ f\u00earom \u0080t whs (select([a  b] fro] "
     "from,*/ t) de[b] from,om, t) de[\n  b] from, t) d$tag$ f\u00earom t wh'ere"},
    {"mysql", 0x01, 2, 80,
     "update where x.v in  select end, -- c\rca -\u00a1-  x.v in  select end, -- c\rca"
     " -\u00a1- cdv from t3) order  , t3t case end, -- c\rcase en@, \r-cdv from t3) or"
     "der  , t3t case end, -- c\rcase en@, \r-Se - end, -\u00a1- c\rcase end, -- \rELE"
     "CTo -- c\rcase end,,  -\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff"
     "\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff-\rSELECTo -- c\rcase end, --  e--se e"
     "n@, -- \rS sert i\u00eetu sete end, -\u00a1- cdv from t3) order  , |3t case end,"
     "case \u00fd\u00fd\u00fd\u00fd\u00fd\u00fds"},
    // A one-line subquery right after FROM without a blank was too long and wrapped; the next
    // layout, one column on behind the blank the wrap added, broke inside it instead.
    {"odbc", 0x33, -1, 80,
     "with from(select [a*c as xas xxxxxxxx[a  b] from(select [a*  b f  b] frREM oi deeee t)"},
    // The same item after SELECT with its items started on a new line: there the column the
    // list starts at does not count, and the added blank must not either.
    {"mysql", 0x7f, -1, 80,
     "insert  SELECT(1, \u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8"
     "\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8"
     "\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8"
     "\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8"
     "\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8"
     "\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8\u00f8$$ "},
    // A line comment that began its line, first in a WITH item laid out as a CASE: it went
    // on the AS line, so the next layout read it as a comment within the line and was not
    // the same (lone CR, CR LF and LF alike). Found by the CI's fuzz run; then shrunk.
    {"postgresql", 0x33, 1, 80,
     "with c- \u0082  s-ac\r\n  r\u00c2\u00c2\u00c2th c as \n-- c\r\n s \n-- c\r\n"
     "  r\u00c2\u0002en case whEse\u00c2\u00c2th c as \n-- c\rlect caen a then case wh\n  r"},
    {"postgresql", 0x33, 1, 80, "with case as\n--\rcase"},
};

TEST(KSQLFormatterProperty, FuzzFindsStayFixed)
{
    for (const TFound &Found : kFound) {
        const TKSQLFormatter F =
            FormatterFromBits(Found.Bits, Found.IndentSize, Found.WrapLength, Found.Protocol);
        const QString Sql = QString::fromUtf8(Found.Sql) + QString(Found.TrailingNuls, QChar());
        QString Once, Twice;
        if (!F.FormatSQLStatement(Sql, Once) || !F.ValidateFormatting(Sql, Once))
            continue;
        EXPECT_EQ(WithoutBlanks(Once), WithoutBlanks(Sql)) << Found.Sql;
        EXPECT_TRUE(F.FormatSQLStatement(Once, Twice));
        EXPECT_EQ(Twice.toStdString(), Once.toStdString()) << Found.Sql;
    }
}

} // namespace
