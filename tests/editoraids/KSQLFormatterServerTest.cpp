// The SQL formatter on real servers: statements full of literals, quoted names and comments in
// the server's own forms read the same rows, and change the table the same way, before and
// after their layout, under the option defaults and with every list setting on and a narrow
// margin.
#include "../platform/DbTestBackends.h"

#include "FormatterSettingBits.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Rows as text, a null apart from an empty text.
using TRows = QList<QStringList>;

const char *const kCommonStatements[] = {
    // Literals holding double blanks, commas, parentheses, quotes, clause words and comment
    // marks, in lists, conditions, CASE and a subquery.
    "select id, concat(s, ',  (x') as a, case when s = 'x -- y' then 'it''s  (' when s like "
    "'%/*%' then ' from , where ' else 'end' end as c from %1 where s in ('a  b', 'select , "
    "from', 'x -- y', '/* no */') or n between 1.5 and 2.5 and s <> ' where ' order by id",
    "select id from %1 -- a comment, with a comma\r\nwhere s like '%  %' and (s = 'and  or' or "
    "s = 'between 1 and 2') or id in (select id from %1 where s = 'it''s  (') order by id",
    "select count(*), min(s), max(concat(s, ' , ')) from %1 where s not in (' ', '  ', ',') "
    "group by n having count(*) >= 1 order by 1, 2",
    "update %1 set s = concat(s, '  x,y'), n = n + 1 where s in ('a  b', 'x -- y') or id = "
    "(select m from (select min(id) as m from %1 where s = 'it''s  (') z)",
    "delete from %1 where s = 'select , from' or s like '%)%' or s = 'and  or'",
    "insert into %1 (id, s, n) values (100, 'v  a, l (', 1.25)",
    "insert into %1 (id, s, n) select id + 1000, concat(s, ' /* c */ '), n from %1 where s <> "
    "'x'",
};

const char *const kPgStatements[] = {
    "select id, $$a  b, c$$ as d, $q$ where ' $q$ as q, E'tab\\there  x\\'s' as e, "
    "U&'d\\0061t  a' as u, s::text from %1 where s <> $$ -- no $$ /* a /* nested */ one */ "
    "order by id",
    "update %1 set s = E'  \\\\ back, slash' where s = $$a  b$$ or s = E'it\\'s  ('",
};

const char *const kMysqlStatements[] = {
    "select `id`, 'a\\\\b  c' as b, \"dq  , from\" as d, s from %1 # a hash comment, here\r\n"
    "where s <> 'x\\\\' and `s` in ('a  b', \"x -- y\") order by `id`",
    "update %1 set `s` = \"  two,  blanks\" -- dash comment\r\nwhere s = 'select , from'",
};

class KSQLFormatterServer : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        table = CreateTable("tvm_fmt", QStringLiteral("id integer primary key, s varchar(60), "
                                                      "n numeric(10,2)"));
        const char *const rows[] = {"(1, 'a  b', 1.5)",        "(2, 'x -- y', 2)",
                                    "(3, 'select , from', 3)", "(4, 'it''s  (', 2.5)",
                                    "(5, 'and  or', NULL)",    "(6, NULL, 1)",
                                    "(7, '/* no */', 2)",      "(8, ' f(x) ', 4)"};
        for (const char *row : rows)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (id, s, n) VALUES %2")
                                    .arg(table, QString::fromUtf8(row)));
    }

    void TearDown() override
    {
        if (conn && conn->InTransaction())
            conn->Rollback();
        ServerTest::TearDown();
    }

    TRows Read(const QString &sql)
    {
        TDbQuery q(conn.get());
        q.SetSQL(sql);
        q.Open();
        TRows rows;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row.append(q.Fields(i)->IsNull() ? QStringLiteral("<null>")
                                                 : q.Fields(i)->AsString());
            rows.append(row);
        }
        return rows;
    }

    // The rows a statement reads, or for a change the rows it affected and the table after it
    // (the change is rolled back).
    TRows Outcome(const QString &sql)
    {
        if (sql.startsWith(QLatin1String("select")))
            return Read(sql);
        conn->StartTransaction();
        TDbQuery q(conn.get());
        q.SetSQL(sql);
        q.ExecSQL();
        TRows rows = Read(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
        rows.prepend({QString::number(q.RowsAffected())});
        conn->Rollback();
        return rows;
    }

    QString table;
};

TEST_P(KSQLFormatterServer, LaidOutStatementsReadAndChangeTheSameRows)
{
    QStringList statements;
    for (const char *s : kCommonStatements)
        statements.append(QString::fromUtf8(s));
    if (kind == Kind::Pg) {
        for (const char *s : kPgStatements)
            statements.append(QString::fromUtf8(s));
    } else {
        for (const char *s : kMysqlStatements)
            statements.append(QString::fromUtf8(s));
    }
    // The option defaults, then every list setting on with a narrow margin.
    for (const int bits : {kOptionDefaultBits, 127}) {
        const TKSQLFormatter f = FormatterFromBits(bits, 2, bits == 127 ? 20 : 80, props.Protocol);
        for (const QString &pattern : statements) {
            const QString sql = pattern.arg(table);
            QString laid;
            ASSERT_TRUE(f.FormatSQLStatement(sql, laid)) << sql.toStdString();
            ASSERT_TRUE(f.ValidateFormatting(sql, laid)) << sql.toStdString();
            ASSERT_NE(laid, sql);
            const TRows before = Outcome(sql);
            // Each statement reads or changes rows, so that a layout changing its meaning shows.
            ASSERT_FALSE(before.isEmpty()) << sql.toStdString();
            EXPECT_NE(before.first().first(), QStringLiteral("0")) << sql.toStdString();
            EXPECT_EQ(Outcome(laid), before) << "bits " << bits << "\n"
                                             << sql.toStdString() << "\n--->\n"
                                             << laid.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KSQLFormatterServer, ::testing::Values("pg", "mysql"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
