// Scripts split the way the logged-in server reads them, through the real program ("-u -a -x")
// on each server, the table read back with the server's own client: MariaDB's "#" comments,
// "--" before a blank only, backtick names and backslash escapes; SQLite's [names]; PostgreSQL
// with standard_conforming_strings off for the login's user.
#include "ProgramRun.h"
#include "../support/ServerClient.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

class ProgramScriptLexis : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        if (B().kind == Kind::Firebird)
            GTEST_SKIP() << "Firebird knows none of these forms (the lexical tables cover it)";
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_lexis_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        server = TestSupport::TestServer(B(), QDir(dir.path()));
        table = DbTest::UniqueName("tvm_lexis");
        QString setup = QStringLiteral("create table %1 (id integer not null primary key, "
                                       "name varchar(40));\n"
                                       "insert into %1 (id, name) values (1, 'Ada');\n"
                                       "insert into %1 (id, name) values (2, 'Bob');\n"
                                       "insert into %1 (id, name) values (3, 'Cy');\n")
                            .arg(table);
        if (B().kind == Kind::Pg) {
            // The login's own user reads strings with standard_conforming_strings off.
            role = table + QStringLiteral("_user");
            setup += QStringLiteral("create role %1 login password 'lexis_pw';\n"
                                    "alter role %1 set standard_conforming_strings = off;\n"
                                    "grant all on %2 to %1;\n")
                         .arg(role, table);
            login.Item->Username = role;
            login.Password = QStringLiteral("lexis_pw");
        }
        const TestSupport::TClientOutput made = TestSupport::ClientRun(B().kind, server, setup);
        ASSERT_TRUE(made.Ok) << made.Text.toStdString();
        ASSERT_TRUE(TestSupport::SaveTestLogin(login));
    }
    void TearDown() override
    {
        if (table.isEmpty() || server.isEmpty())
            return;
        QString drop = QStringLiteral("drop table %1;\n").arg(table);
        if (!role.isEmpty())
            drop += QStringLiteral("drop role %1;\n").arg(role);
        TestSupport::ClientRun(B().kind, server, drop);
    }
    const TBackend &B() const { return GetParam(); }

    // Runs Body (each "{T}" standing for the table) through the program with statement errors
    // ignored, so that a misread statement shows in the rows, and returns the rows as the
    // server's client reads them, "id|name" each, a blank apart.
    QString RunAndRead(const QString &body)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("script.sql"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The spool file tells what the server said of each statement.
        const QString spool = QDir(dir.path()).filePath(QStringLiteral("run.lst"));
        QString text =
            QStringLiteral("WHENEVER SQLERROR CONTINUE;\nSET FEEDBACK ON;\nSPOOL '%1';\n")
                .arg(spool) +
            body;
        f.write(text.replace(QStringLiteral("{T}"), table).toUtf8());
        f.close();
        const ProgramRun::TResult run = ProgramRun::RunScript(key, path);
        QFile spooled(spool);
        said =
            (run.Output + run.Errors +
             (spooled.open(QIODevice::ReadOnly) ? QString::fromUtf8(spooled.readAll()) : QString()))
                .toStdString();
        EXPECT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.ExitCode, 0) << said;
        const QString select =
            B().kind == Kind::Mysql
                ? QStringLiteral("select concat(id, '|', name) from %1 order by id;\n")
                : QStringLiteral("select id || '|' || name from %1 order by id;\n");
        const TestSupport::TClientOutput read = TestSupport::ClientRun(B().kind, server, select.arg(table));
        EXPECT_TRUE(read.Ok) << read.Text.toStdString();
        return read.Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    }

    QTemporaryDir dir;
    QString key;
    QString server;
    QString table;
    QString role;
    std::string said; // what the last run printed
};

const QString kBefore = QStringLiteral("1|Ada 2|Bob 3|Cy");

// "#" opens a comment on MariaDB only.
using ProgramScriptLexisMariaDb = ProgramScriptLexis;

// A statement the user commented out with "#" does not run: the mariadb client runs nothing
// there.
TEST_P(ProgramScriptLexisMariaDb, StatementCommentedOutDoesNotRun)
{
    EXPECT_EQ(RunAndRead(QStringLiteral("# old clean-up, disabled: ; delete from {T} where id > 1\n"
                                        ";\n"))
                  .toStdString(),
              kBefore.toStdString())
        << said;
}

// A label's colon opens no bind variable, with or without blanks or a comment before it, the
// label quoted or not: routines with "l1:LOOP", "l1 :LOOP", "`l1` :LOOP" and "l1 /* c */ :LOOP"
// are created and run, as the mariadb client creates them.
TEST_P(ProgramScriptLexisMariaDb, LabelColonIsNoBindVariable)
{
    const QString proc = table + QStringLiteral("_p");
    QString body;
    for (const char *label : {"l1:loop", "l1 :loop", "l1 : loop", "`l1` :loop", "l1 /* c */ :loop"})
        body += QStringLiteral("DELIMITER ;;\n"
                               "create procedure %1() begin declare i int default 3; "
                               "%2 set i = i + 1; "
                               "insert into {T} (id, name) values (i, '%2') on duplicate key "
                               "update name = concat(name, '+'); "
                               "if i > 4 then leave l1; end if; end loop; end;;\n"
                               "DELIMITER ;\n"
                               "call %1();\n"
                               "drop procedure %1;\n")
                    .arg(proc, QLatin1String(label));
    EXPECT_EQ(RunAndRead(body).toStdString(),
              (kBefore + QStringLiteral(" 4|l1:loop++++ 5|l1:loop++++")).toStdString())
        << said;
}

// Each statement reaches the server whole, as its own client cuts the script.
TEST_P(ProgramScriptLexis, StatementsAreCutAsTheServerReadsThem)
{
    QString body;
    QString added;
    switch (B().kind) {
    case Kind::Mysql:
        body = QStringLiteral(
            "insert into {T} (id, name) values (4, 'x') # it's :x\n"
            ";\n"
            "insert into {T} (id, name) values (5, 'c:\\\\dir\\'s');\n"
            "insert into {T} (id, name) values (6, \"d\\\";q\");\n"
            "insert into {T} (id, name) select 1--1 + 6, `it's` from (select 'minus' as `it's`) "
            "as `semi;col`;\n"
            "insert into {T} (id, name) values (7, 'seven') # no :bind, no &subst\n"
            ";\n"
            "insert into {T} (id, name) values (9, '#no comment'); # done; delete from {T}\n");
        added = QStringLiteral(" 4|x 5|c:\\dir's 6|d\";q 7|seven 8|minus 9|#no comment");
        break;
    case Kind::OdbcSqlite:
        // The SQLite driver refuses a statement with a ";" outside '...' and "..." (row 7):
        // what matters is that no piece of it runs on its own.
        body = QStringLiteral(
            "insert into {T} (id, name) select 4, 'bt' as `it's`;\n"
            "insert into {T} (id, name) select 5, 'br' as [it's];\n"
            "insert into {T} (id, name) values (6, 'q');\n"
            "insert into {T} (id, name) select 7, 'x' as [x;delete from {T} where id < 4;y];\n"
            "insert into {T} (id, name) values (8, '# -- kept');\n");
        added = QStringLiteral(" 4|bt 5|br 6|q 8|# -- kept");
        break;
    default: // PostgreSQL, standard_conforming_strings off for the login's user
        body = QStringLiteral("insert into {T} (id, name) values (4, 'c:\\\\dir\\'s :x');\n"
                              "insert into {T} (id, name) values (5, E'e\\\\x');\n"
                              "insert into {T} (id, name) select 7 # 1, 'it''s # no comment';\n"
                              "insert into {T} (id, name) values (8, /* a /* nested */ :w */ "
                              "'eight');\n");
        added = QStringLiteral(" 4|c:\\dir's :x 5|e\\x 6|it's # no comment 8|eight");
        break;
    }
    EXPECT_EQ(RunAndRead(body).toStdString(), (kBefore + added).toStdString()) << said;
}

// A VARIABLE command is the program's own: its quoted value reads the same on every login, a
// backslash an ordinary character in it even where the server's literals escape with one
// (MariaDB, PostgreSQL with standard_conforming_strings off), so a value may end in one.
TEST_P(ProgramScriptLexis, AVariablesValueReadsTheSameOnEveryLogin)
{
    const QString body = QStringLiteral("VARIABLE v VARCHAR2 (20) = 'c:\\dir\\';\n"
                                        "VARIABLE w VARCHAR2 (20) = 'it''s \\';\n"
                                        "insert into {T} (id, name) values (4, :v);\n"
                                        "insert into {T} (id, name) values (5, :w);\n");
    EXPECT_EQ(RunAndRead(body).toStdString(),
              (kBefore + QStringLiteral(" 4|c:\\dir\\ 5|it's \\")).toStdString())
        << said;
}

const auto kName = [](const testing::TestParamInfo<TBackend> &info) {
    return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptLexis, testing::ValuesIn(TestSupport::kTestBackends),
                         kName);
INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptLexisMariaDb,
                         testing::Values(TestSupport::kTestBackends[1]), kName);

} // namespace
