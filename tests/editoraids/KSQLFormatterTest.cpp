// The statement layout: goldens, and for every statement and setting combination the output
// validates and formatting it again changes nothing.
#include "editoraids/formatter/KSQLFormatter.h"

#include "FormatterSettingBits.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Returns whatever FormatSQLStatement left in Out, even when it reports failure, so a test can
// compare a refused statement with its source text. The flag travels separately through Done;
// callers that pass nothing there drop it, as the second-pass checks do.
QString Format(const TKSQLFormatter &F, const QString &Sql, bool *Done = nullptr)
{
    QString Out;
    const bool Ok = F.FormatSQLStatement(Sql, Out);
    if (Done)
        *Done = Ok;
    return Out;
}

TEST(KSQLFormatter, WorkedExample)
{
    const QString Sql = "select a, b from t1 x join t2 y on x.id = y.id and y.k = 1 where x.v in "
                        "(select v from t3) order by a";
    // The comparison is exact, so the blanks before some line breaks count: "select ", "y.k = 1 ",
    // "x.v in " and "from t3) " each keep one. Inside the parenthesis the lines align with the
    // word after it: "(select v" starts at four blanks and "from t3)" at five. The outer list of
    // two items goes to its own line, while the single item v stays beside its select.
    const QString Expected = "select \r\n"
                             "  a, b\r\n"
                             "from t1 x\r\n"
                             "  join t2 y on\r\n"
                             "    x.id = y.id and\r\n"
                             "    y.k = 1 \r\n"
                             "where\r\n"
                             "  x.v in \r\n"
                             "    (select v\r\n"
                             "     from t3) \r\n"
                             "order by a";
    const TKSQLFormatter F = OptionDefaults();
    bool Done = false;
    EXPECT_EQ(Format(F, Sql, &Done), Expected);
    EXPECT_TRUE(Done);
    // Validates the literal text, not the output, so it tells whether the golden itself is a
    // faithful layout even when the comparison above fails.
    EXPECT_TRUE(F.ValidateFormatting(Sql, Expected));
    EXPECT_EQ(Format(F, Expected), Expected);
}

} // namespace

namespace {

// These statements have no expected output; they are checked only for properties that hold under
// any setting. Each must therefore be one the formatter accepts and whose layout validates in
// every combination, because a single refusal ends the test. Statements that are meant to come
// back unchanged belong in OtherStatementsComeBackUnchanged.
const char *const kStatements[] = {
    "select a, b from t1 x join t2 y on x.id = y.id and y.k = 1 where x.v in (select v from t3) "
    "order by a",
    "SELECT DISTINCT a, b, c FROM t WHERE x BETWEEN 1 AND 2 AND y = 3 OR (p = 1 OR q = 2)",
    "select a, -- note\r\n b from t",
    "-- head\r\nselect a from t\r\n",
    "/* head */ select a from t where a = 1 \r\n  ",
    "select a,\r\n  -- alone\r\n  b, /* inline */ c from t",
    "select case when a = 1 then 'x' when a = 2 then case when b = 1 then 'y' else 'z' end else "
    "'w' end as k, d from t",
    "select nvl(case when a then b end, 0) from t where nvl(case when a then b end, 0) = 1",
    "select a from t where x = 1 -- why\r\n and y = 2",
    "select * from t order siblings by a",
    "select order, left from t left outer join u on t.a = u.a cross join v natural join w",
    "select a from t union all select b from u intersect select c from v",
    "with cte1 as (select a from t), cte2 as (select b from u) select * from cte1, cte2",
    "select a from t where a in (select b from u where c in (select d from v where e = 1))",
    "select a from t group by a having count(*) > 1 and sum(b) < 10 for update",
    "select 'it''s', \"col name\", q'[a  b]' from t where x = 'a  b' -- c  d\r\n",
    "select f(a, b), g((1), 2) from t start with a = 1 connect by prior a = b",
    "select aaaaaaaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, cccccccccccccccccccccccccc, "
    "dddddddddddddddddddd, eeeeeeeeeeeeeeeeeeeeeeeee from t",
    "select (select max(x) from u) as m, a + (select 1 from dual) from t",
    "select a from t where (select count(*) from u) > 0 and b = case when c then 1 else 2 end",
    "insert into t (a, b) values (1, 2)",
    "insert into t(a, b) values(1, 2)",
    "INSERT INTO t (a, b, c) SELECT x, y, z FROM u WHERE x > 0",
    "insert into t default values returning id into :x",
    "-- c\r\ninsert into t (a) values ('x  y')",
    "update t set a = 1, b = 'x' where c = 2 and d = 3 returning a into :a",
    "delete from t where a = 1 or b in (select b from u)",
    "/* lead */\r\nupdate t set a = (select max(b) from u) where c = 1",
    "select a from t where x = 1\r\n  /* alone */\r\n  and y = 2",
    "select case when x then (case when y then 1 end) end from t",
    "select a from t where b = 1\r\n",
    "select a, b from t -- trailing",
    "REM head\r\n  -- c\r\n  REMARK two\r\nselect a, rem from t where rem = 1",
    "rem head\r\ndelete from t where a = 1",
};

// Filled by position, as in {Bits, 2, 80}. All three fields are int, so reordering them would
// still compile and silently swap indent and margin.
struct TCombo
{
    // A mask from 0 to 127, seven on/off settings; FormatterFromBits turns it into formatter
    // options.
    int Bits;
    // Also run with 0 and -1, so the layout has to stay valid and stable without a positive
    // indent.
    int IndentSize;
    int WrapLength;
};

// Passes no protocol, unlike the server test, so these layouts use the dialect FormatterFromBits
// falls back on.
TKSQLFormatter ComboFormatter(const TCombo &C)
{
    return FormatterFromBits(C.Bits, C.IndentSize, C.WrapLength);
}

// Builds 146 combinations rather than a full cross product: all 128 masks at indent 2 and wrap 80,
// then 3 masks x 3 indents x 2 margins = 18 more. Each one multiplies the whole statement list, so
// a further value in the second group is much cheaper than one in the first.
std::vector<TCombo> Combos()
{
    std::vector<TCombo> Out;
    for (int Bits = 0; Bits < 128; ++Bits)
        Out.push_back({Bits, 2, 80});
    // No settings, a mixture (1 + 4 + 8 + 32 = 45) and all of them, each with unusual indents and
    // with margins narrow enough to force wrapping.
    for (int Bits : {0, 1 | 4 | 8 | 32, 127})
        for (int Indent : {-1, 0, 4})
            for (int Wrap : {10, 40})
                Out.push_back({Bits, Indent, Wrap});
    return Out;
}

// The ASSERT macros stop at the first failing pair of combination and statement, so later pairs go
// unreported until that one passes.
TEST(KSQLFormatter, EveryLayoutValidatesAndIsStable)
{
    for (const TCombo &C : Combos()) {
        const TKSQLFormatter F = ComboFormatter(C);
        for (const char *Statement : kStatements) {
            const QString Sql = QString::fromUtf8(Statement);
            bool Done = false;
            const QString Once = Format(F, Sql, &Done);
            // Has to come before the stability check: a refused statement comes back as it was,
            // and formatting it again would trivially change nothing.
            ASSERT_TRUE(Done) << Statement;
            ASSERT_TRUE(F.ValidateFormatting(Sql, Once))
                << "bits " << C.Bits << " indent " << C.IndentSize << " wrap " << C.WrapLength
                << "\n"
                << Statement << "\n--->\n"
                << Once.toStdString();
            // Feeds the first result back in. A layout that added a blank or a line break on each
            // pass would validate every time and be caught only here.
            ASSERT_EQ(Format(F, Once), Once) << "bits " << C.Bits << " indent " << C.IndentSize
                                             << " wrap " << C.WrapLength << "\n"
                                             << Statement;
        }
    }
}

} // namespace

namespace {

struct TGolden
{
    const char *Name;
    int Bits; // as in ComboFormatter, indent 2, wrap 80
    // Line breaks may be CR LF or a lone LF; Output shows which survive. In the REM row ending in
    // LF, the LF after the remark is kept, while the break the layout adds before "from" is CR LF.
    const char *Input;
    const char *Output;
};

// Does not include bit 64: the row that adds it moves "and" from the end of one line to the
// beginning of the next.
constexpr int kDefaults = kOptionDefaultBits;

// Two patterns are easy to misread as typing errors. With bits 2 | 8 the second item is indented
// by 16, the length of "select distinct ", so that it stands under the first. Updates and inserts
// that begin with a comment or a REM line come out with an empty line in front, which selects do
// not get; the second pass in LaysOutAsExpected proves that this line is not added twice.
const TGolden kGoldens[] = {
    {"one item stays on the keyword line", kDefaults, "select a from t", "select a\r\nfrom t"},
    {"items line up after the keywords", 2 | 8, "select distinct a, b from t",
     "select distinct a,\r\n                b\r\nfrom t"},
    {"select star followed by a blank", kDefaults, "select* from t", "select*\r\nfrom t"},
    {"leading comment shares the select line", kDefaults, "/* c */ select a from t",
     "/* c */ select a\r\nfrom t"},
    {"lone order and left are names", kDefaults, "select order from left where a = 1",
     "select order\r\nfrom left\r\nwhere\r\n  a = 1"},
    {"order siblings by", kDefaults, "select a from t order siblings by a",
     "select a\r\nfrom t\r\norder siblings by a"},
    {"union inside parentheses stays", kDefaults,
     "select a from (select b from u union select c from v) x",
     "select a\r\nfrom \r\n  (select b\r\n   from u\r\n   union \r\n   select c\r\n   from v) x"},
    {"line comment after an item", kDefaults, "select a, -- note\r\nb from t",
     "select \r\n  a, -- note\r\n  b\r\nfrom t"},
    {"between and", kDefaults, "select a from t where x between 1 and 2 and y = 3 or (p or q)",
     "select a\r\nfrom t\r\nwhere\r\n  x between 1 and 2 and\r\n  y = 3 or\r\n  (p or q)"},
    {"and or at the beginning", kDefaults | 64, "select a from t where x = 1 and y = 2",
     "select a\r\nfrom t\r\nwhere\r\n  x = 1\r\n  and y = 2"},
    {"condition beginning with a subquery", kDefaults,
     "select a from t where (select 1 from u) = 1",
     "select a\r\nfrom t\r\nwhere\r\n  (select 1\r\n   from u) = 1"},
    {"nested case in then", kDefaults,
     "select case when a then case when b then 1 end else 2 end from t",
     "select \r\n  case\r\n    when a then\r\n      case\r\n        when b then 1\r\n      "
     "end\r\n    else 2\r\n  end\r\nfrom t"},
    {"insert lists on their own lines", kDefaults, "insert into t (a, b) values (1, 2)",
     "insert into t \r\n  (a, b)\r\nvalues \r\n  (1, 2)"},
    {"insert column list without a blank", kDefaults, "insert into t(a, b) values (1, 2)",
     "insert into t(a, b) \r\nvalues \r\n  (1, 2)"},
    {"update begins with a comment", kDefaults, "-- c\r\nupdate t set a = 1 where b = 2",
     "\r\n-- c\r\nupdate t \r\nset a = 1\r\nwhere\r\n  b = 2"},
    // REM lines before the first word stay as they are, with their line break; the blanks
    // after one go. Further on REM is a name like any other.
    {"REM line before a select", kDefaults, "REM note\r\nselect a, b from t",
     "REM note\r\nselect \r\n  a, b\r\nfrom t"},
    {"REM and REMARK lines before an update", kDefaults,
     "rem one, from  x\r\n  Remark\ttwo\r\n  update t set a = 1",
     "\r\nrem one, from  x\r\nRemark\ttwo\r\nupdate t \r\nset a = 1"},
    {"REM line before an insert", kDefaults, "REM x\r\ninsert into t (a) values (1)",
     "\r\nREM x\r\ninsert into t \r\n  (a)\r\nvalues \r\n  (1)"},
    {"REM line after a comment, ending in LF", kDefaults, "/* c */ REM x\nselect a from t",
     "/* c */ REM x\nselect a\r\nfrom t"},
    {"REM line between comments keeps its line", kDefaults,
     "-- a\r\nREM b\r\n/* c */\r\nselect a from t", "-- a\r\nREM b\r\n/* c */ select a\r\nfrom t"},
    {"quote and backslash in a REM line", kDefaults, "REM 'a\\' b\r\nselect a from t",
     "REM 'a\\' b\r\nselect a\r\nfrom t"},
    {"REM after the first word is a name", kDefaults, "select a,\r\nrem b from t where rem = 1",
     "select \r\n  a, rem b\r\nfrom t\r\nwhere\r\n  rem = 1"},
    {"input ending with a line break", kDefaults, "delete from t where a = 1\r\n  ",
     "delete from t \r\nwhere\r\n  a = 1\r\n"},
    // A string constant continued on the next line is one constant to the server: the line
    // break between the two stays; one between a constant and a name goes as any other.
    {"string constant continued on the next line", kDefaults,
     "select 'abc'\n   'def' as s,\r\n  'x'\r\n  y from t",
     "select \r\n  'abc'\r\n'def' as s, 'x' y\r\nfrom t"},
    {"with two expressions", kDefaults,
     "with c1 as (select a from t), c2 as (select b from u) select * from c1",
     "with c1 as \r\n  (select a\r\n   from t),\r\nc2 as \r\n  (select b\r\n   from u)\r\nselect "
     "*\r\nfrom c1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TGolden.
// Without it a failing row would be shown as the raw bytes of the struct instead of its name.
void PrintTo(const TGolden &G, std::ostream *Os)
{
    *Os << G.Name;
}

class GoldenTable : public testing::TestWithParam<TGolden>
{
};

TEST_P(GoldenTable, LaysOutAsExpected)
{
    const TGolden &G = GetParam();
    // Indent and margin are fixed here, so a row can vary only the mask. A golden for another
    // width needs new fields in TGolden.
    const TKSQLFormatter F = ComboFormatter({G.Bits, 2, 80});
    const QString In = QString::fromUtf8(G.Input);
    bool Done = false;
    const QString Out = Format(F, In, &Done);
    EXPECT_TRUE(Done);
    EXPECT_EQ(Out.toStdString(), std::string(G.Output)) << G.Name;
    EXPECT_TRUE(F.ValidateFormatting(In, Out)) << G.Name;
    EXPECT_EQ(Format(F, Out), Out) << G.Name;
}

// No name generator is given, so the tests are numbered by position in kGoldens; inserting a row
// renumbers those after it, which matters to test filters.
INSTANTIATE_TEST_SUITE_P(Formatter, GoldenTable, testing::ValuesIn(kGoldens));

// Covers near misses as well as foreign statements: "selectx", "remx" and "remarks" only begin
// with a known word, and "REM select a from t" is a remark to its end, leaving nothing to lay out.
TEST(KSQLFormatter, OtherStatementsComeBackUnchanged)
{
    const TKSQLFormatter F = OptionDefaults();
    for (const char *Sql :
         {"select(1) from t", "(select a from t)", "create table t (a int)", "selectx a from t", "",
          "  -- only a comment\r\n", "REM only a remark\r\n", "remarks a\r\nselect a from t",
          "remx\r\nselect a from t", "REM select a from t"}) {
        // Starts as true so that the check below passes only if the formatter's own result was
        // written over it.
        bool Done = true;
        EXPECT_EQ(Format(F, Sql, &Done), QString::fromUtf8(Sql));
        EXPECT_FALSE(Done) << Sql;
    }
}

TEST(KSQLFormatter, DeepNestingComesBackUnchanged)
{
    const TKSQLFormatter F = OptionDefaults();
    // Nested(1) gives "select a from t where a in (select a from t where a in (1))": Levels
    // subqueries, plus the innermost list in parentheses of its own.
    const auto Nested = [](int Levels) {
        QString Sql = "select a from t where a in ";
        for (int I = 0; I < Levels; ++I)
            Sql += "(select a from t where a in ";
        Sql += "(1)";
        Sql += QString(Levels, u')');
        return Sql;
    };
    bool Done = false;
    // The limit itself must still be laid out, so MaxNesting is the deepest accepted number of
    // subqueries here, not the first one refused.
    const QString Shallow = Nested(TKSQLFormatter::MaxNesting);
    const QString Out = Format(F, Shallow, &Done);
    EXPECT_TRUE(Done);
    EXPECT_TRUE(F.ValidateFormatting(Shallow, Out));
    const QString Deep = Nested(5000);
    EXPECT_EQ(Format(F, Deep, &Done), Deep);
    EXPECT_FALSE(Done);

    // CASE nesting has to be limited too, although it opens no parenthesis. Two levels would read
    // "select case when a then case when a then 1 end end from t".
    QString Cases = "select ";
    for (int I = 0; I < 5000; ++I)
        Cases += "case when a then ";
    Cases += "1";
    for (int I = 0; I < 5000; ++I)
        Cases += " end";
    Cases += " from t";
    EXPECT_EQ(Format(F, Cases, &Done), Cases);
    EXPECT_FALSE(Done);
}

TEST(KSQLFormatter, OpaquePiecesFollowTheLogin)
{
    TKSQLFormatter F = OptionDefaults();
    // The one formatter is reused, so each statement below is read under the dialect assigned
    // last.
    F.Dialect = TSqlFormatDialect::ForProtocol("mysql");
    // A # comment and a backtick name holding a clause word are left alone.
    const QString My = "select `a from`, b # where\r\nfrom t where c = 'x\\y where'";
    bool Done = false;
    const QString Out = Format(F, My, &Done);
    EXPECT_TRUE(Done);
    EXPECT_EQ(Out, "select \r\n  `a from`, b # where\r\nfrom t\r\nwhere\r\n  c = 'x\\y where'");
    EXPECT_TRUE(F.ValidateFormatting(My, Out));
    // Whether the backslash escapes depends on the server's mode: nothing is laid out.
    const QString Ambiguous = "select 'a\\', b from t";
    // If the backslash escapes, the quote after it belongs to the literal, which then runs on over
    // ", b from t". If not, the literal ends there and b is a second item. The earlier 'x\y where'
    // is accepted because its end is the same under both readings.
    EXPECT_EQ(Format(F, Ambiguous, &Done), Ambiguous);
    EXPECT_FALSE(Done);

    F.Dialect = TSqlFormatDialect::ForProtocol("postgresql");
    const QString Pg = "select $$ from x $$, E'\\' from' from t";
    // Here a backslash before a quote is accepted, because the E prefix settles that it escapes:
    // the literal ends after "from", and only the last "from" opens a clause. Two items remain,
    // hence the list on its own line.
    EXPECT_EQ(Format(F, Pg, &Done), "select \r\n  $$ from x $$, E'\\' from'\r\nfrom t");
}

TEST(KSQLFormatter, SubqueryBeforeCaseInOneItemIsRefused)
{
    // The item is laid out from its start again at the CASE: validation catches the repeat.
    const TKSQLFormatter F = OptionDefaults();
    const QString Sql = "select (select 1 from u) + case when a then 1 end, b from t";
    bool Done = false;
    const QString Out = Format(F, Sql, &Done);
    // Success from FormatSQLStatement means only that a layout was produced. ValidateFormatting is
    // what rejects this one, so a caller has to run both before replacing any text. For the same
    // reason this statement cannot join kStatements, where every layout must validate.
    EXPECT_TRUE(Done);
    EXPECT_FALSE(F.ValidateFormatting(Sql, Out));
}

} // namespace
