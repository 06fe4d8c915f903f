// Which statement texts may call a stored function (whose reads of the last statement's
// counts, and changes of the session, no text shows).
#include "platform/db/mysql/MysqlStoredCalls.h"

#include <gtest/gtest.h>

TEST(MysqlStoredCalls, ANameBeforeABracketThatTheServerDoesNotBuildInMayBeAStoredFunction)
{
    const struct
    {
        const char *sql;
        bool calls;
    } cases[] = {
        {"select id, ts from t order by id", false},
        {"select count(*), max(ts) from t where id in (1, 2) and exists (select 1)", false},
        {"SELECT DATE_FORMAT(ts, '%Y'), CAST(id AS char) FROM t GROUP BY id", false},
        {"select * from t where (a or b) and c not in(1)", false},
        {"select f()", true},
        {"select id from t where my_check(id) = 1", true},
        {"select F (id) from t", true},
        {"select f/* c */(1)", true},
        {"select db.now()", true},
        {"select db . count(1)", true},
        {"select `db` . `count`(1)", true},
        {"select `f`(1)", true},
        {"select `now`(1)", true},
        {"select fünf(1)", true},
        // Names the server calls a stored function by, unqualified.
        {"select of(1)", true},
        {"select lateral(1)", true},
        {"select escape(1)", true},
        {"select columns(1)", true},
        {"select id from t where against(id)", true},
        {"select id from t where f(id) and against(id)", true},
        {"select 2day(1)", true}, // a name may begin with digits
        {"select f -- now\n(1)", true},
        {"select f #sum\n(1)", true},
        {"select \"f\"(1)", true}, // ANSI_QUOTES
        {"select ts -- max(ts)\nfrom t", false},
        {"select /*! f */ (1)", true}, // the server runs what these comments hold
        {"select /*M!100000 f*/(1)", true},
        {"select /*!50000 quarter(ts) */ from t", false},
        // A built-in's name with a blank or a comment before "(" calls a stored function where
        // the server says so; other built-ins take the blank.
        {"select now (), count/**/(1), substring\n(1)", true},
        {"select max (ts) from t", true},
        {"select quarter (ts), concat ('a', 'b') from t", false},
        // Queries the INSERT script was refused for.
        {"select id, ts, cast(ts as datetime(6)) from t", false},
        {"select id, ts, cast(k as decimal(10,2)) from t", false},
        {"select id, ts, convert(ts, datetime (6)), cast(ts as char (20) charset utf8mb4) "
         "from t",
         false},
        {"select id, ts from t force index (primary) order by id", false},
        {"select id, ts from t use key for order by (primary) ignore index for join (i)", false},
        {"select id, ts, quarter(ts) from t", false},
        {"select id, ts from t where 'a (b)' <> ''", false},
        {"select id, ts from t where \"f(\" <> '' /* g(1) */ # h(\n", false},
        {"select 'it''s f(', 'a\\' f(' from t", false},
        {"select 'a\\', f(1), '' from t", true}, // f is called under NO_BACKSLASH_ESCAPES
        {"select 'f(", true},                    // unreadable
        // Keywords after a literal or ")" and other places a "(" follows no function.
        {"select row_number() over (order by id), sum(k) over (partition by id) from t", false},
        {"select id from t where match (a) against ('x' in boolean mode)", false},
        {"select id from t where a like 'x!_' escape ('!')", false},
        {"select j from json_table('[1]', '$[*]' columns (j int path '$')) as jt", false},
        {"select 1 member of ('[1]')", false},
        {"insert into t (a, b) values (1, now())", false},
        {"insert ignore db.t (a) select 1", false},
        {"insert into t (a) values (f(1))", true},
        {"with recursive c (n) as (select 1) select n from c", false},
        {"select row_count(), found_rows()", false},
        // Geometries are built in at the argument counts the server takes them at, and call a
        // stored function of their name at others.
        {"select st_astext(linestring(point(id, 1), point(2, (2)))) from t", false},
        {"select polygon(linestring(point(0, 0), point(/* a, */ 0, ','), point(1, 0)))", false},
        {"select multipoint(point(1, 2)), geometrycollection (point(f(1, 2), 2))", true},
        {"select point()", true},
        {"select point(1)", true},
        {"select point((1, 2))", true},
        {"select point(1, 2, 3)", true},
        {"select point(concat(1, 2))", true},
        {"select linestring()", true},
        {"select point(1, 2", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MysqlStoredCalls::MayCall(QString::fromUtf8(c.sql)), c.calls) << c.sql;
    // A text too long to read counts as calling one.
    const QString rows = QStringLiteral("(1, 'x'),").repeated(8000);
    EXPECT_FALSE(MysqlStoredCalls::MayCall(QStringLiteral("insert into t values ") +
                                           rows.left(9 * 6666) + QStringLiteral("(2, 'y')")));
    EXPECT_TRUE(MysqlStoredCalls::MayCall(QStringLiteral("insert into t values ") + rows +
                                          QStringLiteral("(2, 'y')")));
}
