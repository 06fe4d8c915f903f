// How often a statement reads its table, as far as its text can tell: our tokens, the raw text
// that no dialect's strings or comments hide a name from, and WITH queries read twice.
#include "platform/db/DbStatementNames.h"

#include <gtest/gtest.h>

namespace {

TEST(DbStatementNames, ReadingsOfATableAndOfAWithQuery)
{
    struct Case
    {
        const char *sql, *table;
        int tokens, text;
        const char *repeatedWith;
    };
    const Case cases[] = {
        {"select t.id, t.v from t where t.id > 1", "t", 1, 1, ""},
        {"select a.id, b.v from s.t a join s.t b on b.id = a.id + 1", "t", 2, 2, ""},
        // Table names that are keywords, or hold characters past ASCII, or start with a digit.
        {"select a.id, b.v from first a join first b on b.id = a.id", "first", 2, 2, ""},
        {"select a.id, b.v from t\u20acx a join t\u20acx b on b.id = a.id", "t\u20acx", 0, 2, ""},
        {"select a.id, b.v from 1brk a join 1brk b on b.id = a.id", "1brk", 0, 2, ""},
        // Strings and comments as one dialect ends them hide a reading from our tokens.
        {"select a.id, b.v, E'\\'' as q from t a join t b on b.id = a.id -- '", "t", 0, 2, ""},
        {"select a.id, b.v, $$'$$ as q from t a join t b on b.id = a.id -- '", "t", 0, 2, ""},
        {"select a.id, b.v from t a join /*! t */ b on b.id = a.id", "t", 1, 2, ""},
        {"select v from t where v = 't'", "t", 1, 2, ""},
        {"select a.id from t a join U&\"\\0074\" b on b.id = a.id", "t", 1, -1, ""},
        {"select \"T\".id from \"T\"", "t", 1, 1, ""},
        // WITH queries: once is one reading; twice, or as a keyword's name, is not.
        {"with c as (select v, id from t) select v, id from c", "t", 1, 1, ""},
        {"with c as (select v, id from t) select a.id, b.v from c a join c b on b.id = a.id",
         "t", 1, 1, "c"},
        {"with next as (select id from t) select a.id from next a join next b on b.id = a.id",
         "t", 1, 1, "next"},
        {"with c (k, w) as not materialized (select id, v from t) select c.k, (select w from c "
         "c2 where c2.k = c.k + 1) from c",
         "t", 1, 1, "c"},
        {"select id, row_number() over w, rank() over w from t window w as (order by id)", "t",
         1, 1, ""},
        {"select cast(ts as timestamp with time zone) from t", "t", 1, 1, ""},
        // An alias in quotes glued to the table is no qualifier; MariaDB's "#" ends a name.
        {"select a.id, \".\".v from t a join t\".\" on \".\".id = a.id", "t", 2, 2, ""},
        {"select a.id, `.`.v from t a join t`.` on `.`.id = a.id", "t", 2, 2, ""},
        {"select a.id, b.v from t a join t#\n b on b.id = a.id", "t", 2, 2, ""},
        // A WITH query's definition behind any dialect's comments or quotes, and a reading
        // behind a commented-out OVER.
        {"with c /**/ as (select v, id from t) select a.id, b.v from c a join c b on b.id = a.id",
         "t", 1, 1, "c"},
        {"with c --x\n as (select v, id from t) select a.id, b.v from c a join c b on b.id = "
         "a.id",
         "t", 1, 1, "c"},
        {"with c /* /* */ */ as /*! materialized */ (select v, id from t) select a.id, b.v from "
         "c a join c b on b.id = a.id",
         "t", 1, 1, "c"},
        {"with c (id /* ) */, v) as (select id, v from t) select a.id, b.v from c a join c b "
         "on b.id = a.id",
         "t", 1, 1, "c"},
        {"with \"c \" as (select v, id from t) select a.id, b.v from \"c \" a join \"c \" b "
         "on b.id = a.id",
         "t", 1, 1, "c "},
        {"with [a\"b] as (select v, id from t) select a.id from [a\"b] a", "t", 1, 1, "a\"b"},
        {"with c as (select v, id from t) select a.id, b.v from c a join -- over\n c b on b.id "
         "= a.id",
         "t", 1, 1, "c"},
        // PostgreSQL reads a name past 63 bytes as its first 63.
        {"select a.id, b.v from L a join Lx b on b.id = a.id", "L", 1, 2, ""},
        {"with Lx as (select v, id from t) select a.id, b.v from Ly a join Lz b on b.id = a.id",
         "t", 1, 1, "Lx"},
        {"select a.id, b.v from L a join \"L.x\" b on b.id = a.id", "L", 1, 2, ""},
    };
    for (const Case &c : cases) {
        // "L" stands for a name of 63 letters, which PostgreSQL cuts a longer name to.
        const QString sql = QString::fromUtf8(c.sql).replace(u'L', QString(63, u'c'));
        const QString table = QString::fromUtf8(c.table).replace(u'L', QString(63, u'c'));
        SCOPED_TRACE(c.sql);
        if (c.tokens >= 0)
            EXPECT_EQ(TDbStatementNames::TableMentions(sql, table), c.tokens);
        EXPECT_EQ(TDbStatementNames::TextMentions(sql, table), c.text);
        EXPECT_EQ(TDbStatementNames::RepeatedWithQuery(sql),
                  QString::fromUtf8(c.repeatedWith).replace(u'L', QString(63, u'c')));
    }
}

// A compound statement is found also where a dialect's string hides the word from our tokens.
TEST(DbStatementNames, CompoundStatements)
{
    EXPECT_TRUE(TDbStatementNames::IsCompound(
        QStringLiteral("select v, id, q'{'}' from o union all select v, id, '' from t")));
    EXPECT_TRUE(TDbStatementNames::IsCompound(QStringLiteral("select id from t EXCEPT select 1")));
    EXPECT_FALSE(TDbStatementNames::IsCompound(QStringLiteral("select union_id from t")));
}

} // namespace
