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
        {"select `db` . `count`(1)", true},
        {"select `f`(1)", true},
        {"select fünf(1)", true},
        {"select 'f(' from t", true}, // a literal's text over-counts
        {"select row_count()", true}, // not built in here: only counts once too often
        // Names the server calls a stored function by, unqualified.
        {"select of(1)", true},
        {"select lateral(1)", true},
        {"select escape(1)", true},
        {"select id from t where against(id)", true},
        {"select 2day(1)", true}, // a name may begin with digits
        {"select f -- now\n(1)", true},
        {"select f #sum\n(1)", true},
        {"select \"f\"(1)", true}, // ANSI_QUOTES
        {"select ts -- max(ts)\nfrom t", false},
        {"select /*! f */ (1)", true}, // the server runs what these comments hold
        {"select /*M!100000 f*/(1)", true},
        // A built-in's name with a blank or a comment before "(" calls a stored function.
        {"select now (), count/**/(1), substring\n(1)", true},
        {"select max (ts) from t", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MysqlStoredCalls::MayCall(QString::fromUtf8(c.sql)), c.calls) << c.sql;
    // A text too long to search counts as calling one.
    const QString rows = QStringLiteral("(1, 'x'),").repeated(8000);
    EXPECT_FALSE(MysqlStoredCalls::MayCall(QStringLiteral("insert into t values ") +
                                           rows.left(9 * 6666) + QStringLiteral("(2, 'y')")));
    EXPECT_TRUE(MysqlStoredCalls::MayCall(QStringLiteral("insert into t values ") + rows +
                                          QStringLiteral("(2, 'y')")));
}
