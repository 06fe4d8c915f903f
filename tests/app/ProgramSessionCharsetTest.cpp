// The character set a session speaks, through the real program ("-u -a -x"): what a script
// stores and spools is compared in hex with what the server's own client stores and receives.
#include "ProgramRun.h"
#include "../support/ServerClient.h"

#include "../support/KeptByteBoundaries.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace SessionCharset {

using DbTest::Kind;

class ProgramSessionCharset : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        for (const auto &[kind, server, sql] : drops)
            TestSupport::ClientRun(kind, server, sql);
    }

    // The server of Variable, or an empty text (the test skips).
    static QString Server(const char *variable) { return TestSupport::serverText(variable); }
    static QString Server(Kind kind)
    {
        return Server(kind == Kind::Pg ? "TAVRIMOOR_TEST_PG" : "TAVRIMOOR_TEST_MYSQL");
    }

    // A table of its own on Server, dropped at the end.
    QString Table(Kind kind, const QString &server, const QString &columns)
    {
        const QString name = DbTest::UniqueName("tvm_cs");
        const auto made = TestSupport::ClientRun(
            kind, server, QStringLiteral("create table %1 (%2);\n").arg(name, columns));
        EXPECT_TRUE(made.Ok) << made.Text.toStdString();
        drops.push_back({kind, server, QStringLiteral("drop table %1;\n").arg(name)});
        return name;
    }

    // A table of one text column v in UTF-8.
    QString TextTable(Kind kind, const QString &server)
    {
        return Table(kind, server,
                     kind == Kind::Pg ? QStringLiteral("v varchar(20)")
                                      : QStringLiteral("v varchar(20) character set utf8mb4"));
    }
    // The bytes of its column v, in UTF-8, as the client reads them.
    // The run ended failing on the SJIS statement: the victim table is still there (empty) and
    // nothing was stored in table.
    static void ExpectRefusedWhole(Kind kind, const QString &server, const QByteArray &victim,
                                   const QByteArray &table, const ProgramRun::TResult &run);
    static std::string StoredHex(Kind kind, const QString &server, const QString &table)
    {
        const QString sql = kind == Kind::Pg
                                ? QStringLiteral("select encode(convert_to(v, 'UTF8'), 'hex') "
                                                 "from %1 order by 1;\n")
                                : QStringLiteral("select hex(v) from %1 order by 1;\n");
        return Client(kind, server, sql.arg(table).toUtf8()).toStdString();
    }

    // Runs a script file of these bytes with the program on Server, through a login that runs
    // AutoScript as each session begins.
    ProgramRun::TResult Run(const char *protocol, const QString &server, const QByteArray &script,
                            const QString &autoScript = QString())
    {
        const QString key = DbTest::UniqueName("tvm_cs_login");
        TestSupport::TTestLogin login = TestSupport::MakeServerLogin(key, protocol, server);
        login.Item->AutoScript = autoScript;
        EXPECT_TRUE(TestSupport::SaveTestLogin(login));
        const QString path = Work("script.sql");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script);
        f.close();
        return ProgramRun::RunScript(key, path);
    }

    // The client's output of Sql, which must succeed.
    static QString Client(Kind kind, const QString &server, const QByteArray &sql)
    {
        const auto out = TestSupport::ClientRunBytes(kind, server, sql);
        EXPECT_TRUE(out.Ok) << out.Text.toStdString();
        return out.Text;
    }

    // The bytes of the client's one line of hex, read exactly: anything else fails the test.
    static QByteArray HexLine(const QString &out)
    {
        static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]*)\n$"));
        const QRegularExpressionMatch m = line.match(out);
        EXPECT_TRUE(m.hasMatch()) << out.toStdString();
        return QByteArray::fromHex(m.captured(1).toLatin1());
    }

    // Runs Bytes with the server's own client, told the character set Set where it takes one
    // (mariadb reads a file by its characters only so; psql by the client_encoding it sets).
    static void ClientInSet(Kind kind, const QString &server, const QByteArray &set,
                            const QByteArray &bytes)
    {
        if (kind == Kind::Pg) {
            Client(kind, server, bytes);
            return;
        }
        const auto out = MariadbInSet(server, set, bytes);
        EXPECT_TRUE(out.Ok) << out.Text.toStdString();
    }
    static TestSupport::TClientOutput MariadbInSet(const QString &server, const QByteArray &set,
                                                   const QByteArray &bytes)
    {
        const auto key = [&](const char *name) {
            return DbTest::PgKeyword(server, QLatin1String(name));
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), key("password"));
        return TestSupport::RunProgramBytes(
            QStringLiteral("mariadb"),
            {"-r", "--default-character-set=" + QString::fromLatin1(set), "-h", key("host"), "-P",
             key("port"), "-u", key("user"), "-D", key("dbname")},
            env, bytes, 60000);
    }

    QString Work(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    // A file of these bytes in the work folder, by its path.
    QString WriteFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QByteArray SpoolOf(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct TDrop
    {
        Kind kind;
        QString server, sql;
    };
    std::vector<TDrop> drops;
    QTemporaryDir dir;
};

std::string Said(const ProgramRun::TResult &run)
{
    return (run.Output + run.Errors).toStdString();
}

void ProgramSessionCharset::ExpectRefusedWhole(Kind kind, const QString &server,
                                               const QByteArray &victim, const QByteArray &table,
                                               const ProgramRun::TResult &run)
{
    EXPECT_EQ(Client(kind, server, "select count(*) from " + victim + ";\n").toStdString(), "0\n")
        << Said(run);
    EXPECT_NE(run.ExitCode, 0) << Said(run);
    EXPECT_TRUE(run.Errors.contains(QLatin1String("sjis"), Qt::CaseInsensitive)) << Said(run);
    EXPECT_EQ(StoredHex(kind, server, table), "") << Said(run);
}

// A bound value is stored as itself and nothing in it runs as SQL, whatever character set the
// session speaks, however the script chose it and whether the server reports it: in these sets
// an escaped quote's backslash is the second byte of a character. A set chosen where the server
// says nothing (dynamic SQL, a MariaDB versioned comment, tracking off) is asked for.
TEST_F(ProgramSessionCharset, ABoundValueNeverLeavesItsLiteral)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const struct
    {
        const char *Set;
        const char *Character; // its UTF-8 ends in a byte that leads a character of the set
    } cases[] = {{"sjis", "Á"}, {"cp932", "Á"}, {"big5", "中"}, {"gbk", "中"}};
    const char *const choices[] = {"SET NAMES %1;\n", "EXECUTE IMMEDIATE 'SET NAMES %1';\n",
                                   "PREPARE s FROM 'SET NAMES %1';\nEXECUTE s;\n",
                                   "/*M!100100 SET NAMES %1 */;\n"};
    const QString columns = QStringLiteral("id integer, v varchar(40), w varchar(40)");
    const QString byProgram = Table(Kind::Mysql, server, columns + " character set utf8mb4");
    const QString byClient = Table(Kind::Mysql, server, columns + " character set utf8mb4");
    int id = 0;
    for (const auto &c : cases) {
        for (const char *choice : choices) {
            for (const bool tracked : {true, false}) {
                const QByteArray set = QString::fromLatin1(choice).arg(c.Set).toUtf8();
                SCOPED_TRACE(set.toStdString() + (tracked ? " tracked" : " untracked"));
                // As the VARIABLE line and the client's literal write them (a backslash is
                // doubled in the client's), the second one's backslashes read by the server.
                const QByteArray quote = QByteArray(c.Character) + "'', 0x41) -- ";
                const QByteArray backslash = QByteArray(c.Character) + "\\\\'' OR 1=1 -- ";
                const QByteArray n = QByteArray::number(++id), m = QByteArray::number(++id);
                // The values' text in a file of its own that declares no set: read as UTF-8
                // and converted to the session's set (a file declaring the set is read in it).
                const QString values = WriteFile(
                    QStringLiteral("values%1.sql").arg(n),
                    "VARIABLE s VARCHAR2 (40) = '" + quote + "';\nVARIABLE b VARCHAR2 (40) = '" +
                        backslash + "';\nINSERT INTO " + byProgram.toUtf8() + " (id, v, w) VALUES (" +
                        n + ", :s, 'x'), (" + m + ", :b, 'x');\nDELETE FROM " +
                        byProgram.toUtf8() + " WHERE w = :b;\n");
                const ProgramRun::TResult run = Run(
                    "MySQL", server,
                    (tracked ? QByteArray() : "SET session_track_system_variables = '';\n") +
                        set + "@" + values.toUtf8() + "\n");
                EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
                Client(Kind::Mysql, server,
                       "SET NAMES utf8mb4;\nINSERT INTO " + byClient.toUtf8() + " VALUES (" + n +
                           ", '" + quote + "', 'x'), (" + m + ", '" +
                           QByteArray(backslash).replace("\\", "\\\\") + "', 'x');\n");
            }
        }
    }
    const auto rows = [&](const QString &table) {
        return Client(Kind::Mysql, server,
                      QStringLiteral("select id, hex(v), hex(w) from %1 order by id;\n")
                          .arg(table)
                          .toUtf8())
            .toStdString();
    };
    EXPECT_EQ(rows(byProgram), rows(byClient));
}

// The markers of a statement are found by the characters of the session's set: a character
// whose second byte is a backslash's (0x5C) or a backtick's (0x60) neither escapes a quote nor
// ends a name, so a bound value goes where its marker is, and a "?" inside a literal stays text.
TEST_F(ProgramSessionCharset, AMarkerAfterAMultiByteCharacterIsFoundWhereItIs)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const struct
    {
        const char *Set;
        QByteArray Backslash, Backtick; // characters of the set ending in 0x5C and 0x60
    } cases[] = {
        {"sjis", "\x95\x5c", "\x81\x60"},
        {"cp932", "\x95\x5c", "\x81\x60"},
        {"gbk", "\x81\x5c", "\x81\x60"},
        {"big5", "\xa4\x5c", "\xa4\x60"},
    };
    const QString columns =
        QStringLiteral("id integer, a varchar(40) character set utf8mb4, b varchar(40) "
                       "character set utf8mb4");
    const QByteArray byProgram = Table(Kind::Mysql, server, columns).toUtf8();
    const QByteArray byClient = Table(Kind::Mysql, server, columns).toUtf8();
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Set);
        const QByteArray n = QByteArray::number(++id);
        // The file is in the set's bytes; :v stands where the client's has the value quoted.
        const QByteArray statements =
            "insert into %t (id, a, b) values (" + n + "1, '" + c.Backslash +
            "', :v);\ninsert into %t (id, a, b) select " + n + "2, x.`" + c.Backtick +
            "`, :v from (select 'k' as `" + c.Backtick + "`) x;\ninsert into %t (id, a, b) values (" +
            n + "3, '" + c.Backslash + "', 'p ? q') /*!999999 :v */;\n";
        const QByteArray set = "SET NAMES " + QByteArray(c.Set) + ";\n";
        const ProgramRun::TResult run =
            Run("MySQL", server,
                "WHENEVER SQLERROR EXIT 3;\n" + set +
                    "VARIABLE v VARCHAR2 (40) = ', user(), ';\n" +
                    QByteArray(statements).replace("%t", byProgram));
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        ClientInSet(Kind::Mysql, server, c.Set,
                    set + QByteArray(statements).replace("%t", byClient).replace(":v", "', user(), '"));
    }
    const QByteArray rows = "select id, hex(a), hex(b) from %1 order by id;\n";
    EXPECT_EQ(Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byProgram)).toStdString(),
              Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byClient)).toStdString());
}

// A bound value is a plain string literal where MariaDB's grammar takes nothing else (SHOW ...
// LIKE, INTO OUTFILE, XA), escaped by the characters of the session's set and by the sql_mode
// the server has (a script may change it): each statement does what the client's does with the
// value quoted. A second byte of 0x5C before a quote or a backslash leaves no literal early.
TEST_F(ProgramSessionCharset, ABoundValueIsAPlainLiteralWhereTheGrammarWantsOne)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const struct
    {
        const char *Set, *Value; // Value: UTF-8, a character of the set ending in 0x5C first
        bool NoBackslashEscapes = false;
    } cases[] = {
        {"utf8mb4", "表'\\x"},          {"utf8mb4", "表'\\x", true}, {"sjis", "表'\\x"},
        {"sjis", "表'\\x", true},       {"gbk", "乗'\\x"},          {"big5", "許'\\x"},
        // A character whose low half looks like a kept byte's unit is text here as well.
        {"utf8mb4", "👍'\\x"},
    };
    // The server writes the OUTFILEs as its own user.
    const QString files = Work("outfiles");
    ASSERT_TRUE(QDir().mkpath(files));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                          QFileDevice::ExeOther);
    QFile::setPermissions(files, QFileDevice::Permissions(0x7777));
    const QString columns = QStringLiteral("id integer, v varchar(40) character set utf8mb4");
    const QString byProgram = Table(Kind::Mysql, server, columns);
    const QString byClient = Table(Kind::Mysql, server, columns);
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Set) + (c.NoBackslashEscapes ? " NO_BACKSLASH_ESCAPES" : ""));
        ++id;
        const QByteArray value(c.Value);
        const QByteArray xid = "x" + QByteArray::number(id) + value;
        const QByteArray n = QByteArray::number(id);
        const QString programFile = files + QStringLiteral("/program%1.txt").arg(id);
        const QString clientFile = files + QStringLiteral("/client%1.txt").arg(id);
        const QString spool = Work("show.lst");
        const QByteArray mode = c.NoBackslashEscapes
                                    ? "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
                                    : "";
        // Quoted as the client's literal: a backslash doubled where it escapes.
        QByteArray quoted = QByteArray(value).replace("'", "''");
        if (!c.NoBackslashEscapes)
            quoted.replace("\\", "\\\\");
        const QByteArray table = byProgram.toUtf8(), other = byClient.toUtf8();
        // The values in a file that declares no set (read as UTF-8, converted to the session's).
        const QString values = WriteFile(
            QStringLiteral("values%1.sql").arg(id),
            mode + "VARIABLE v VARCHAR2 (40) = '" + QByteArray(value).replace("'", "''") +
                "';\nVARIABLE x VARCHAR2 (40) = '" + QByteArray(xid).replace("'", "''") +
                "';\nVARIABLE p VARCHAR2 (80) = '" + table +
                "';\nVARIABLE f VARCHAR2 (200) = '" + programFile.toUtf8() +
                "';\nXA START :x;\ninsert into " + table + " values (" + n +
                ", :v);\nXA END :x;\nXA PREPARE :x;\nXA COMMIT :x;\nSPOOL '" + spool.toUtf8() +
                "';\nSHOW TABLES LIKE :p;\nSPOOL OFF;\nselect v from " + table + " where id = " +
                n + " into outfile :f;\n");
        const ProgramRun::TResult run =
            Run("MySQL", server,
                "WHENEVER SQLERROR EXIT 3;\nSET NAMES " + QByteArray(c.Set) + ";\n@" +
                    values.toUtf8() + "\n");
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        ClientInSet(Kind::Mysql, server, "utf8mb4",
                    mode + "XA START '" + QByteArray(xid).replace("'", "''") +
                        "';\ninsert into " + other + " values (" + n + ", '" + quoted +
                        "');\nXA END '" + QByteArray(xid).replace("'", "''") + "';\nXA COMMIT '" +
                        QByteArray(xid).replace("'", "''") + "' ONE PHASE;\nselect v from " +
                        other + " where id = " + n + " into outfile '" + clientFile.toUtf8() +
                        "';\n");
        EXPECT_TRUE(SpoolOf(spool).contains(table)) << SpoolOf(spool).toStdString();
        EXPECT_EQ(SpoolOf(programFile).toHex().toStdString(),
                  SpoolOf(clientFile).toHex().toStdString());
        EXPECT_FALSE(SpoolOf(clientFile).isEmpty());
    }
    const QByteArray rows = "select id, hex(v) from %1 order by id;\n";
    EXPECT_EQ(Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byProgram.toUtf8()))
                  .toStdString(),
              Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byClient.toUtf8()))
                  .toStdString());
}

// A bound character past U+FFFF whose low half looks like a kept byte's unit is text: its
// character set is the session's, it equals the same text in another case, and a latin1
// column refuses it (error 1366), each as the client's literal does. A real stray byte goes as
// the file holds it, refused there as the client's is (it was once stored as Latin-1 text).
TEST_F(ProgramSessionCharset, ACharacterPastTheBmpIsBoundAsText)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const QString latin1 = Table(Kind::Mysql, server,
                                 QStringLiteral("id integer, v varchar(20) character set latin1"));
    const QString asked = QStringLiteral(
        "id integer, cs varchar(20), same integer, v varchar(20) character set utf8mb4");
    const QByteArray byProgram = Table(Kind::Mysql, server, asked).toUtf8();
    const QByteArray byClient = Table(Kind::Mysql, server, asked).toUtf8();
    QByteArray script = "WHENEVER SQLERROR CONTINUE;\n";
    int n = 0, refusedByClient = 0;
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        const QByteArray text = KeptBytesUtf8::Encode(b.Text);
        const QByteArray id = QByteArray::number(++n), value = "a" + text + "b";
        const QByteArray row = " values (" + id + ", charset(%1), %1 = 'A" + text + "b', %1);\n";
        script += "VARIABLE v VARCHAR2 (20) = '" + value + "';\ninsert into " + latin1.toUtf8() +
                  " values (" + id + ", :v);\ninsert into " + byProgram +
                  QByteArray(row).replace("%1", ":v");
        // (a stray byte has no place in the utf8mb4 column either)
        refusedByClient += !MariadbInSet(server, "utf8mb4",
                                         "insert into " + byClient +
                                             QByteArray(row).replace("%1", "'" + value + "'"))
                                .Ok;
        const auto refused = MariadbInSet(server, "utf8mb4",
                                          "insert into " + latin1.toUtf8() + " values (" + id +
                                              ", '" + value + "');\n");
        EXPECT_FALSE(refused.Ok) << b.Name;
        EXPECT_TRUE(refused.Text.contains(QLatin1String("1366"))) << refused.Text.toStdString();
    }
    const ProgramRun::TResult run = Run("MySQL", server, script);
    ASSERT_TRUE(run.Ended) << Said(run);
    EXPECT_EQ(refusedByClient, 1);
    EXPECT_EQ(run.Errors.count(QLatin1String("Incorrect string value")), n + refusedByClient)
        << Said(run);
    EXPECT_EQ(Client(Kind::Mysql, server, "select count(*) from " + latin1.toUtf8() + ";\n")
                  .toStdString(),
              "0\n");
    const QByteArray rows = "select id, cs, same, hex(v) from %1 order by id;\n";
    const QString want = Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byClient));
    EXPECT_TRUE(want.contains(QLatin1String("utf8mb4\t1\t"))) << want.toStdString();
    EXPECT_EQ(Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byProgram)).toStdString(),
              want.toStdString());
}

// A script may change the SQL mode, which the server does not report: where the text around a
// marker holds a backslash the session is asked how it reads one, and a marker the server reads
// inside a literal takes no value there (the statement fails; no value runs as SQL).
TEST_F(ProgramSessionCharset, AMarkerIsFoundAsTheSessionsSqlModeReadsABackslash)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const QByteArray table =
        Table(Kind::Mysql, server, "id integer, v varchar(40), w varchar(40)").toUtf8();
    Client(Kind::Mysql, server,
           "insert into " + table + " values (1, 'keep', 'keep'), (2, 'keep', 'keep');\n");
    const ProgramRun::TResult run =
        Run("MySQL", server,
            "WHENEVER SQLERROR CONTINUE;\nSET sql_mode = CONCAT(@@sql_mode, "
            "',NO_BACKSLASH_ESCAPES');\nVARIABLE v VARCHAR2 (40) = ' OR 1=1 -- ';\ndelete from " +
                table + " where w = 'a\\'' and v = :v;\n");
    EXPECT_TRUE(run.Ended) << Said(run);
    EXPECT_TRUE(run.Errors.contains(QLatin1String("fewer parameter markers"))) << Said(run);
    EXPECT_EQ(Client(Kind::Mysql, server, "select count(*) from " + table + ";\n").toStdString(),
              "2\n");
}

// A session's character sets changed where the server does not report the change (tracking
// of the variables off) are asked for: a Latin-1 file's text and the results and messages in
// Latin-1 read as the client reads them. Results without conversion (character_set_results
// NULL) keep the bytes the client receives, tracked or not.
TEST_F(ProgramSessionCharset, AnUnreportedCharacterSetIsAskedFor)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const QString byProgram = TextTable(Kind::Mysql, server);
    const QString byClient = TextTable(Kind::Mysql, server);
    const QByteArray set = "SET character_set_client = latin1, character_set_connection = "
                           "latin1, character_set_results = latin1;\n";
    const QString spool = Work("latin1.lst");
    // Not UTF-8: read by the Windows-1252 guess.
    const ProgramRun::TResult run =
        Run("MySQL", server,
            "SET session_track_system_variables = '';\n" + set + "INSERT INTO " +
                byProgram.toUtf8() + " VALUES ('caf\xe9');\nSPOOL '" + spool.toUtf8() +
                "';\nselect v from " + byProgram.toUtf8() + ";\nSPOOL OFF;\nselect * from nosuch\xe9;\n");
    EXPECT_TRUE(run.Ended && run.ExitCode == 1) << Said(run);
    EXPECT_TRUE(run.Errors.contains(QString::fromUtf8("nosuché' doesn't exist"))) << Said(run);
    Client(Kind::Mysql, server,
           set + "INSERT INTO " + byClient.toUtf8() + " VALUES ('caf\xe9');\n");
    EXPECT_EQ(StoredHex(Kind::Mysql, server, byProgram), StoredHex(Kind::Mysql, server, byClient));
    EXPECT_TRUE(SpoolOf(spool).contains("caf\xc3\xa9")) << SpoolOf(spool).toHex().toStdString();

    const QString latin1 = Table(Kind::Mysql, server, "v varchar(20) character set latin1");
    Client(Kind::Mysql, server,
           "SET NAMES utf8mb4;\nINSERT INTO " + latin1.toUtf8() + " VALUES ('é€');\n");
    const QByteArray select = "SET character_set_results = NULL;\nselect v from " +
                              latin1.toUtf8() + ";\n";
    const auto received = TestSupport::ClientRunBytes(Kind::Mysql, server, select);
    ASSERT_TRUE(received.Ok && received.Bytes.startsWith("\xe9\x80") &&
                received.Bytes.endsWith('\n'))
        << received.Bytes.toHex().toStdString();
    // The spool's line of the row: the value, then the blank that ends its column.
    const QByteArray row = "\r\n" + received.Bytes.chopped(1) + " \r\n";
    for (const bool tracked : {true, false}) {
        SCOPED_TRACE(tracked ? "tracked" : "untracked");
        const QString kept = Work(tracked ? "tracked.lst" : "untracked.lst");
        const ProgramRun::TResult raw = Run(
            "MySQL", server,
            (tracked ? QByteArray() : "SET session_track_system_variables = '';\n") + "SPOOL '" +
                kept.toUtf8() + "';\n" + select + "SPOOL OFF;\n");
        EXPECT_TRUE(raw.Ended && raw.ExitCode == 0) << Said(raw);
        EXPECT_TRUE(SpoolOf(kept).contains(row)) << SpoolOf(kept).toHex().toStdString();
    }
}

// In a database without an encoding (PostgreSQL's SQL_ASCII) the session passes bytes as psql's
// does: a script whose bytes are no UTF-8 stores them as they are.
TEST_F(ProgramSessionCharset, ASqlAsciiDatabaseTakesBytesAsTheyAre)
{
    const QString base = Server("TAVRIMOOR_TEST_PG");
    if (base.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set: no server to test against";
    const auto database = [&] {
        const QString name = DbTest::UniqueName("tvm_cs_ascii");
        Client(Kind::Pg, base,
               QStringLiteral("create database %1 encoding 'SQL_ASCII' lc_collate 'C' lc_ctype "
                              "'C' template template0;\n")
                   .arg(name)
                   .toUtf8());
        drops.push_back(
            {Kind::Pg, base, QStringLiteral("drop database %1 with (force);\n").arg(name)});
        QStringList parts = base.split(u' ', Qt::SkipEmptyParts);
        for (QString &part : parts)
            if (part.startsWith(QLatin1String("dbname=")))
                part = QStringLiteral("dbname=") + name;
        return parts.join(u' ');
    };
    const QString byProgram = database(), byClient = database();
    const QByteArray script = "create table t (id integer, v text);\n"
                              "insert into t values (1, 'caf\xe9'), (2, '\x80'), (3, 'plain'), "
                              "(4, '\xc3\xa9');\n";
    Client(Kind::Pg, byClient, script);
    const QString spool = Work("ascii.lst");
    const ProgramRun::TResult run =
        Run("PostgreSQL", byProgram,
            script + "SPOOL '" + spool.toUtf8() + "';\nselect v from t where id = 1;\nSPOOL OFF;\n");
    EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
    const QByteArray query = "select id, encode(textsend(v), 'hex') from t order by id;\n";
    EXPECT_EQ(Client(Kind::Pg, byProgram, query).toStdString(),
              Client(Kind::Pg, byClient, query).toStdString());
    EXPECT_TRUE(SpoolOf(spool).contains("caf\xe9")) << SpoolOf(spool).toHex().toStdString();
}

// A character set the program has no exact converter for is refused at the statement that
// chooses it, with one line; the session stays in the one before, and text after it is stored
// as the client stores it.
TEST_F(ProgramSessionCharset, ASetWithoutAnExactConverterIsRefused)
{
    const struct
    {
        Kind Server;
        const char *Choice;
    } cases[] = {
        {Kind::Pg, "SET client_encoding = 'EUC_TW';"},
        {Kind::Pg, "select set_config('client_encoding', 'JOHAB', false);"},
        {Kind::Mysql, "SET NAMES macroman;"},
        {Kind::Mysql, "SET session_track_system_variables = '';\nSET NAMES macroman;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Choice);
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QString byProgram = TextTable(c.Server, server);
        const QString byClient = TextTable(c.Server, server);
        const QByteArray insert = "insert into %1 values ('café');\n";
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server,
                QByteArray("WHENEVER SQLERROR CONTINUE;\n") + c.Choice + "\n" +
                    QString::fromUtf8(insert).arg(byProgram).toUtf8());
        EXPECT_TRUE(run.Ended) << Said(run);
        EXPECT_EQ(run.Errors.count(QLatin1String("cannot be converted here exactly")), 1)
            << Said(run);
        Client(c.Server, server, QString::fromUtf8(insert).arg(byClient).toUtf8());
        EXPECT_EQ(StoredHex(c.Server, server, byProgram), StoredHex(c.Server, server, byClient));
    }
}

// Characters the usual converters map differently from the servers go out and come back as
// the server converts them: a bound value the program sends in the session's set is stored as
// the client stores the server's own bytes for it, and the spool shows what the server reads
// those bytes as.
TEST_F(ProgramSessionCharset, EachCharacterConvertsAsTheServerConvertsIt)
{
    const struct
    {
        Kind Server;
        const char *Set, *Text;
    } all[] = {
        {Kind::Pg, "EUC_KR", "€"},  {Kind::Pg, "BIG5", "а¢"},     {Kind::Pg, "EUC_JP", "¦￤"},
        {Kind::Pg, "SJIS", "¥"},    {Kind::Pg, "UHC", "갂"},      {Kind::Mysql, "euckr", "갂"},
        {Kind::Mysql, "big5", "а"}, {Kind::Mysql, "cp932", "￢"},
    };
    for (const bool pg : {true, false}) {
        const Kind kind = pg ? Kind::Pg : Kind::Mysql;
        const QString server = Server(kind);
        if (server.isEmpty())
            continue;
        struct TCase
        {
            QByteArray set;
            QString byProgram, byClient, spool;
        };
        std::vector<TCase> cases;
        QByteArray script;
        for (const auto &c : all) {
            if (c.Server != kind)
                continue;
            const QByteArray set(c.Set), text(c.Text);
            const QByteArray choose =
                pg ? "SET client_encoding = '" + set + "';\n" : "SET NAMES " + set + ";\n";
            const TCase one{set, TextTable(kind, server), TextTable(kind, server),
                            Work(c.Set) + QStringLiteral(".lst")};
            // The server's own bytes for the text, stored by the client in that set.
            const QByteArray bytes = HexLine(Client(
                kind, server,
                pg ? "select encode(convert_to('" + text + "', '" + set + "'), 'hex');\n"
                   : "select hex(convert(_utf8mb4 '" + text + "' using " + set + "));\n"));
            Client(kind, server,
                   choose + "insert into " + one.byClient.toUtf8() + " values ('" + bytes +
                       "');\n");
            // The text in a file that declares no set: read as UTF-8, converted to the
            // session's set (a file declaring a set is read in it).
            const QString values = WriteFile(
                QString::fromLatin1(set) + QStringLiteral(".sql"),
                "VARIABLE s VARCHAR2 (20) = '" + text + "';\ninsert into " +
                    one.byProgram.toUtf8() + " values (:s);\nSPOOL '" + one.spool.toUtf8() +
                    "';\nselect v from " + one.byClient.toUtf8() + ";\nSPOOL OFF;\n");
            script += choose + "@" + values.toUtf8() + "\n";
            cases.push_back(one);
        }
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server, "WHENEVER SQLERROR CONTINUE;\n" + script);
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.set.toStdString());
            const std::string stored = StoredHex(kind, server, c.byClient);
            EXPECT_EQ(StoredHex(kind, server, c.byProgram), stored);
            const QByteArray shown = QByteArray::fromHex(QByteArray::fromStdString(stored));
            EXPECT_TRUE(SpoolOf(c.spool).contains(shown))
                << SpoolOf(c.spool).toHex().toStdString() << " " << stored;
        }
    }
}

// A file in a set whose characters may end in the byte of a backslash (0x5C) reads by the
// set's characters, as the clients read it: "'表'" (95 5C) is a whole literal, stored as the
// client stores the same file; also after a START, which makes the run read its text again.
TEST_F(ProgramSessionCharset, ABackslashByteInsideACharacterEndsNoLiteral)
{
    const struct
    {
        Kind Server;
        const char *Set, *Character;
        bool Started = false; // a START before the INSERTs (the run's text read again)
    } cases[] = {
        {Kind::Mysql, "sjis", "\x95\x5c"}, {Kind::Mysql, "cp932", "\x81\x5c"},
        {Kind::Mysql, "gbk", "\x81\x5c"},  {Kind::Mysql, "big5", "\xa4\x5c"},
        {Kind::Pg, "SJIS", "\x95\x5c"},    {Kind::Pg, "BIG5", "\xa4\x5c"},
        {Kind::Pg, "GBK", "\x81\x5c"},     {Kind::Mysql, "sjis", "\x95\x5c", true},
        {Kind::Mysql, "big5", "\xa4\x5c", true},
    };
    const QString started = Work("started.sql");
    {
        QFile f(started);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("select 1;\n");
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Set) + (c.Started ? " after START" : ""));
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QString byProgram = TextTable(c.Server, server);
        const QString byClient = TextTable(c.Server, server);
        const QByteArray set(c.Set), character(c.Character);
        const QByteArray head =
            pg ? "SET client_encoding = '" + set + "';\n" : "SET NAMES " + set + ";\n";
        const QByteArray inserts = "insert into %1 values ('" + character +
                                   "');\ninsert into %1 values ('" + character + "x" + character +
                                   "');\n";
        const QByteArray start = c.Started ? "@" + started.toUtf8() + "\n" : "";
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server,
                QByteArray(head + start + inserts).replace("%1", byProgram.toUtf8()));
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        ClientInSet(c.Server, server, set,
                    QByteArray(head + inserts).replace("%1", byClient.toUtf8()));
        EXPECT_EQ(StoredHex(c.Server, server, byProgram), StoredHex(c.Server, server, byClient));
    }
}

// A file START runs is read and cut by the characters of the set it declares, by whichever
// statement the server takes it from, as a run of that file alone reads it and as the client
// told the set reads it: a second byte of 0x5C before a quote ends no literal, and nothing of
// the value runs as SQL. A declared set decides also where the bytes would read as UTF-8. A
// file whose bytes cannot be read so (a set the program does not know, one the server may or
// may not take, a change of the set after bytes the first one reads) is refused whole, on one
// line that names it and the set, by START and by a run of the file alone: nothing of it runs.
TEST_F(ProgramSessionCharset, AStartedFileIsCutByTheCharactersOfItsSet)
{
    const struct
    {
        Kind Server;
        const char *Set, *Character;
        const char *Before = ""; // lines after the declaration
        bool Readable = true;
        const char *Declare = nullptr; // the declaration; "/*!40101 SET NAMES ..." when none
        const char *Lead = "";         // lines before it (%1: the table)
        bool Changes = false;          // refused for a change of the set, not for the set
    } cases[] = {
        {Kind::Mysql, "sjis", "\x95\x5c"},
        {Kind::Mysql, "gbk", "\x81\x5c"},
        {Kind::Mysql, "big5", "\xa4\x5c"},
        {Kind::Pg, "SJIS", "\x95\x5c"},
        {Kind::Pg, "GBK", "\x81\x5c"},
        {Kind::Pg, "BIG5", "\xa4\x5c"},
        {Kind::Mysql, "sjis", "\x95\x5c", "-- caf\xc3\xa9\n"},
        {Kind::Pg, "SHIFT_JIS_2004", "\x95\x5c", "", false},
        // Each form the server takes a set from.
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET CHARACTER SET sjis;\n"},
        {Kind::Mysql, "gbk", "\x81\x5c", "", true, "SET CHARSET gbk;\n"},
        {Kind::Mysql, "big5", "\xa4\x5c", "", true, "SET character_set_client = big5;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET @@session.character_set_client = sjis;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET NAMES `sjis`;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET\nNAMES sjis;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET sql_mode='', NAMES sjis;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "select 1; SET NAMES sjis;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "SET NAMES utf8mb4;\nSET NAMES sjis;\n"},
        {Kind::Mysql, "sjis", "\x95\x5c", "", true, "/*!999999 SET NAMES utf8mb4 */;\nSET NAMES sjis;\n"},
        {Kind::Mysql, "gbk", "\x81\x5c", "", true, "SET NAMES gbk;\n", "-- %2\n"},
        // Bytes that read as UTF-8 (a backslash after "中"), read in the set declared.
        {Kind::Mysql, "gbk", "\xe4\xb8\xad\\"},
        {Kind::Pg, "WIN932", "\x95\x5c"},
        {Kind::Pg, "Shift_JIS", "\x95\x5c"},
        {Kind::Pg, "WIN936", "\x81\x5c"},
        {Kind::Pg, "WIN950", "\xa4\x5c", "", true, "SET SESSION client_encoding TO 'WIN950';\n"},
        {Kind::Pg, "LATIN1", "caf\xe9", "", true, "SET SESSION \"client_encoding\"\n  TO 'LATIN1';\n"},
        {Kind::Pg, "LATIN1", "caf\xe9", "", true,
         "select set_config('client_encoding', 'LATIN1', false);\n"},
        // Refused: nothing of the file runs, the statement before the declaration included.
        {Kind::Mysql, "sjis", "\x95\x5c", "", false, "/*M!100100 SET NAMES sjis */;\n", "", true},
        {Kind::Mysql, "sjis", "\x95\x5c", "", false,
         "SET NAMES latin1;\ninsert into %1 values ('\xe9');\nSET NAMES sjis;\n", "", true},
        {Kind::Mysql, "macroman", "caf\x8e", "", false, nullptr,
         "insert into %1 values ('before');\n"},
    };
    // 64 KB and more of text before a declaration.
    const QByteArray longLine = QByteArray(70000, 'x');
    const QString file = Work("started.sql");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Set) + (c.Readable ? "" : " refused") + " " +
                     (c.Declare ? c.Declare : ""));
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QString columns = pg ? QStringLiteral("v varchar(80)")
                                   : QStringLiteral("v varchar(80) character set utf8mb4");
        const QString victim = Table(c.Server, server, QStringLiteral("id integer"));
        const QString byStart = Table(c.Server, server, columns);
        const QString byFile = Table(c.Server, server, columns);
        const QString byClient = Table(c.Server, server, columns);
        const QByteArray set(c.Set);
        // One value for the server; read byte by byte, the second byte escapes the quote and
        // the DROP stands on its own. (PostgreSQL refuses \' in such sets: E'...' || '...'.)
        const QByteArray drop = "; drop table " + victim.toUtf8() + "; -- '";
        const QByteArray script =
            QByteArray(c.Lead).replace("%2", longLine) +
            (c.Declare ? QByteArray(c.Declare)
                       : pg ? "SET client_encoding = '" + set + "';\n"
                            : "/*!40101 SET NAMES " + set + " */;\n") +
            c.Before + "insert into %1 values (" +
            (pg ? "E'" + QByteArray(c.Character) + "' || '" + drop
                : "'" + QByteArray(c.Character) + "\\'" + drop) +
            ");\n";
        const auto into = [&](const QString &table) {
            return QByteArray(script).replace("%1", table.toUtf8());
        };
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(into(byStart));
        }
        const char *protocol = pg ? "PostgreSQL" : "MySQL";
        const ProgramRun::TResult run =
            Run(protocol, server, "whenever sqlerror continue;\n@" + file.toUtf8() + "\n");
        ASSERT_TRUE(run.Ended) << Said(run);
        EXPECT_EQ(Client(c.Server, server,
                         QStringLiteral("select count(*) from %1;\n").arg(victim).toUtf8())
                      .toStdString(),
                  "0\n")
            << Said(run);
        if (!c.Readable) {
            const ProgramRun::TResult alone = Run(protocol, server, into(byFile));
            for (const ProgramRun::TResult &r : {run, alone}) {
                EXPECT_EQ(r.Errors.count(QLatin1String("cannot be read here")), 1) << Said(r);
                EXPECT_TRUE(r.Errors.contains(QLatin1String(c.Set), Qt::CaseInsensitive))
                    << Said(r);
                EXPECT_EQ(r.Errors.contains(QLatin1String("it changes the character set")),
                          c.Changes)
                    << Said(r);
            }
            EXPECT_TRUE(run.Errors.contains(file)) << Said(run);
            EXPECT_TRUE(alone.Errors.contains(Work("script.sql"))) << Said(alone);
            EXPECT_NE(alone.ExitCode, 0) << Said(alone);
            EXPECT_EQ(StoredHex(c.Server, server, byStart), "") << Said(run);
            EXPECT_EQ(StoredHex(c.Server, server, byFile), "") << Said(alone);
            continue;
        }
        EXPECT_EQ(run.ExitCode, 0) << Said(run);
        EXPECT_FALSE(run.Errors.contains(QLatin1String("failed"))) << Said(run);
        const ProgramRun::TResult alone = Run(protocol, server, into(byFile));
        EXPECT_TRUE(alone.Ended && alone.ExitCode == 0) << Said(alone);
        ClientInSet(c.Server, server, set, into(byClient));
        const std::string stored = StoredHex(c.Server, server, byClient);
        EXPECT_NE(stored, "");
        EXPECT_EQ(StoredHex(c.Server, server, byStart), stored);
        EXPECT_EQ(StoredHex(c.Server, server, byFile), stored);
    }
}

// The server reads a script's text in the set the session speaks when it gets there, which
// a statement of another file may have chosen: a START'ed file that declares nothing, run after
// its caller chose SJIS, and the caller's own text after a START'ed file chose it; or the
// login's autoscript, before the run's first statement. Text past ASCII not cut by that set's
// characters runs not at all: the run ends there, on one line that names the set, whatever
// WHENEVER says; nothing inside the value runs as SQL.
TEST_F(ProgramSessionCharset, TextIsCutByTheSetTheSessionReadsItIn)
{
    const struct
    {
        Kind Server;
        const char *Choose; // the statement that chooses the set
        bool InCaller;      // the value in the caller's text after the START, not in the file
        bool ByLogin = false; // chosen by the login's autoscript; the value the first statement
    } cases[] = {
        {Kind::Mysql, "SET NAMES sjis;\n", false},
        {Kind::Mysql, "SET NAMES sjis;\n", true},
        {Kind::Pg, "SET client_encoding = 'SJIS';\n", false},
        {Kind::Pg, "SET client_encoding = 'SJIS';\n", true},
        {Kind::Mysql, "SET NAMES sjis;\n", true, true},
        {Kind::Pg, "SET client_encoding = 'SJIS';\n", true, true},
        // Chosen by a function a statement calls: the server tells the new set only once the
        // statement's rows are read, whether they are shown or dropped.
        {Kind::Pg, "select set_config('client_encoding', 'SJIS', false);\n", false},
        {Kind::Pg, "/*-*/ select set_config('client_encoding', 'SJIS', false);\n", false},
        {Kind::Pg, "do $$begin perform set_config('client_encoding', 'SJIS', false); end$$;\n",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Choose) + (c.InCaller ? " value in the caller" : "") +
                     (c.ByLogin ? " by the login" : ""));
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QByteArray victim = Table(c.Server, server, QStringLiteral("id integer")).toUtf8();
        const QByteArray table =
            TextTable(c.Server, server).toUtf8();
        // One value for the server reading SJIS (0x95 0x5C is one character); read byte by
        // byte, the literal ends early and the DROP stands on its own.
        const QByteArray insert = "insert into " + table + " values (" +
                                  (pg ? QByteArray("E'\x95\x5c' || '") : QByteArray("'\x95\x5c\\'")) +
                                  "; drop table " + victim + "; -- ');\n";
        const QString file =
            WriteFile(QStringLiteral("started.sql"), c.InCaller ? QByteArray(c.Choose) : insert);
        const QByteArray own =
            c.ByLogin ? insert
                      : (c.InCaller ? QByteArray() : QByteArray(c.Choose)) + "@" + file.toUtf8() +
                            "\n" + (c.InCaller ? insert : QByteArray());
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server,
                "whenever sqlerror continue;\n" + own + "insert into " + table +
                    " values ('after');\n",
                c.ByLogin ? QString::fromLatin1(c.Choose) : QString());
        ASSERT_TRUE(run.Ended) << Said(run);
        ExpectRefusedWhole(c.Server, server, victim, table, run);
    }
}

// A session lost and made again would read text in the set of its login again (its autoscript
// chose SJIS), not in the one the script chose before: the run ends at the loss, so that the
// statement after it, cut for the old session's set, never runs and nothing inside its value
// runs as SQL.
TEST_F(ProgramSessionCharset, ASessionMadeAgainRunsNoTextCutForTheLostOne)
{
    const struct
    {
        Kind Server;
        const char *Login, *Choose, *Kill;
    } cases[] = {
        {Kind::Mysql, "SET NAMES sjis", "SET NAMES utf8mb4;\n", "KILL CONNECTION_ID();\n"},
        {Kind::Pg, "SET client_encoding = 'SJIS'", "SET client_encoding = 'UTF8';\n",
         "select pg_terminate_backend(pg_backend_pid());\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Login);
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QByteArray victim = Table(c.Server, server, QStringLiteral("id integer")).toUtf8();
        const QByteArray table = TextTable(c.Server, server).toUtf8();
        const QByteArray insert = "insert into " + table + " values (" +
                                  (pg ? QByteArray("E'\x95\x5c' || '") : QByteArray("'\x95\x5c\\'")) +
                                  "; drop table " + victim + "; -- ');\n";
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server,
                "whenever sqlerror continue;\n" + QByteArray(c.Choose) + c.Kill + insert +
                    "insert into " + table + " values ('after');\n",
                QString::fromLatin1(c.Login));
        ASSERT_TRUE(run.Ended) << Said(run);
        EXPECT_EQ(Client(c.Server, server, "select count(*) from " + victim + ";\n").toStdString(),
                  "0\n")
            << Said(run);
        EXPECT_NE(run.ExitCode, 0) << Said(run);
        EXPECT_EQ(run.Errors.count(QLatin1String("the run ends here")), 1) << Said(run);
        EXPECT_EQ(StoredHex(c.Server, server, table), "") << Said(run);
    }
}

// MariaDB takes a byte after a lead byte as the second of a character only from the set's own
// ranges: in big5 0x81 and 0xFA lead nothing, in euckr and gb2312 no ASCII byte is a second
// one. Such a lead byte before a quote's backslash stands alone and the backslash escapes the
// quote, as the client told the set reads the file: the value holds the DROP, which runs not.
TEST_F(ProgramSessionCharset, AByteTheServerTakesSecondOnlyFromItsRangesIsCutSo)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const struct
    {
        const char *Set;
        QByteArray Bytes; // a character of the set, then a lead byte and 0x5C
    } cases[] = {
        {"big5", "\xa4\xa4\x81\x5c"},
        {"big5", "\xa4\xa4\xfa\x5c"},
        {"euckr", "\xb0\xa1\x81\x5c"},
        {"gb2312", "\xb0\xa1\xa1\x5c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Set) + " " + c.Bytes.toHex().toStdString());
        const QByteArray victim = Table(Kind::Mysql, server, QStringLiteral("id integer")).toUtf8();
        const QString columns = QStringLiteral("v varchar(80) character set binary");
        const QByteArray byProgram = Table(Kind::Mysql, server, columns).toUtf8();
        const QByteArray byClient = Table(Kind::Mysql, server, columns).toUtf8();
        const QByteArray script = "SET NAMES " + QByteArray(c.Set) + ";\ninsert into %1 values ('" +
                                  c.Bytes + "'; drop table " + victim + "; -- ');\n";
        const ProgramRun::TResult run =
            Run("MySQL", server,
                "whenever sqlerror continue;\n" + QByteArray(script).replace("%1", byProgram));
        ASSERT_TRUE(run.Ended) << Said(run);
        ClientInSet(Kind::Mysql, server, c.Set, QByteArray(script).replace("%1", byClient));
        EXPECT_EQ(Client(Kind::Mysql, server, "select count(*) from " + victim + ";\n").toStdString(),
                  "0\n")
            << Said(run);
        const QByteArray rows = "select hex(v) from %1;\n";
        EXPECT_EQ(Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byProgram)).toStdString(),
                  Client(Kind::Mysql, server, QByteArray(rows).replace("%1", byClient)).toStdString());
        EXPECT_EQ(run.ExitCode, 0) << Said(run);
    }
}

// A VARIABLE's value in a file read by the characters of the set it declares holds them as the
// file's bytes: bound, it reaches the server as those bytes, stored as the client stores the
// same characters in a literal (not as "?"), a plain literal where MariaDB takes no other.
TEST_F(ProgramSessionCharset, ABoundValueOfAFileReadByItsSetKeepsItsCharacters)
{
    const struct
    {
        Kind Server;
        const char *Declare, *More = "";
    } cases[] = {
        {Kind::Pg, "SET client_encoding = 'SJIS';\n"},
        {Kind::Mysql, "SET NAMES sjis;\n", "XA START :v;\nXA END :v;\nXA ROLLBACK :v;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Declare);
        const bool pg = c.Server == Kind::Pg;
        const QString server = Server(c.Server);
        if (server.isEmpty())
            continue;
        const QByteArray byProgram = TextTable(c.Server, server).toUtf8();
        const QByteArray byClient = TextTable(c.Server, server).toUtf8();
        const ProgramRun::TResult run =
            Run(pg ? "PostgreSQL" : "MySQL", server,
                QByteArray(c.Declare) + "VARIABLE v VARCHAR2 (20) = '\x95\x5c\x82\xa0';\ninsert into " +
                    byProgram + " values (:v);\n" + c.More);
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        ClientInSet(c.Server, server, "sjis",
                    QByteArray(c.Declare) + "insert into " + byClient +
                        " values ('\x95\x5c\x82\xa0');\n");
        const std::string stored = StoredHex(c.Server, server, byClient);
        EXPECT_NE(stored, "");
        EXPECT_EQ(StoredHex(c.Server, server, byProgram), stored);
    }
}

// Only a statement declares a script's character set: "SET NAMES latin1" inside a comment
// leaves a UTF-8 file UTF-8, as the client reads it and as its echo shows it.
TEST_F(ProgramSessionCharset, ACommentDeclaresNothing)
{
    const struct
    {
        Kind Server;
        const char *Variable, *Protocol, *Comment;
    } cases[] = {
        {Kind::Mysql, "TAVRIMOOR_TEST_MYSQL", "MySQL", "/*\nSET NAMES latin1;\n*/\n"},
        {Kind::Pg, "TAVRIMOOR_TEST_PG", "PostgreSQL", "/*\nSET client_encoding = 'LATIN1';\n*/\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Protocol);
        const QString server = Server(c.Variable);
        if (server.isEmpty())
            continue;
        const QString byProgram = TextTable(c.Server, server);
        const QString byClient = TextTable(c.Server, server);
        const QString insert = QStringLiteral("insert into %1 values ('café');\n");
        const QByteArray session = c.Server == Kind::Pg ? "" : "SET NAMES utf8mb4;\n";
        const QString spool = Work("echo.lst");
        const ProgramRun::TResult run =
            Run(c.Protocol, server,
                QByteArray(c.Comment) + "SET ECHO ON;\nSPOOL '" + spool.toUtf8() + "';\n" +
                    insert.arg(byProgram).toUtf8() + "SPOOL OFF;\n");
        EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
        // The echo shows the statement as read, on a line of its own (its ";" is no part of it).
        const QString echo = QStringLiteral("\r\nSQL> insert into %1 values ('café')\r\n");
        EXPECT_TRUE(SpoolOf(spool).contains(echo.arg(byProgram).toUtf8()))
            << SpoolOf(spool).toHex().toStdString();
        Client(c.Server, server, session + c.Comment + insert.arg(byClient).toUtf8());
        EXPECT_EQ(StoredHex(c.Server, server, byProgram), StoredHex(c.Server, server, byClient));
    }
}

// A file read by the Windows-1252 guess goes out in the session's character set, but the
// bytes of a _binary literal reach the server as the file holds them, as they do with
// "mariadb --default-character-set=latin1".
TEST_F(ProgramSessionCharset, ABinaryLiteralOfAnAnsiFileKeepsItsBytes)
{
    const QString server = Server("TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no server to test against";
    const QString columns = QStringLiteral("id integer, b blob, v varchar(20) character set utf8mb4");
    const QString byProgram = Table(Kind::Mysql, server, columns);
    const QString byClient = Table(Kind::Mysql, server, columns);
    QByteArray bytes;
    for (int b = 0x80; b <= 0xff; ++b)
        bytes += char(b);
    // A dump made with --skip-set-charset writes a BLOB as a plain literal; _binary marks it.
    // The other statements that write or find values take such literals as the INSERT does.
    const QByteArray insert =
        "insert into %1 values (1, _binary '" + bytes + "', 'caf\xe9');\n"
        "insert into %1 values (2, '" + bytes + "', 'caf\xe9');\n"
        "insert into %1 values (3, null, null);\n"
        "update %1 set b = concat('" + bytes + "', 'x'), v = 'caf\xe9' where id = 3;\n"
        "set @b = '" + bytes + "';\n"
        "insert into %1 values (4, @b, null);\n"
        "create procedure %1_p(x blob) insert into %1 values (5, x, null);\n"
        "call %1_p('caf\xe9\xff');\n"
        "drop procedure %1_p;\n"
        "insert into %1 values (6, 'caf\xe9\xff', 'gone');\n"
        "delete from %1 where b = 'caf\xe9\xff' and id = 6;\n";
    const ProgramRun::TResult run =
        Run("MySQL", server, QByteArray(insert).replace("%1", byProgram.toUtf8()));
    EXPECT_TRUE(run.Ended && run.ExitCode == 0) << Said(run);
    Client(Kind::Mysql, server,
           "SET NAMES latin1;\n" + QByteArray(insert).replace("%1", byClient.toUtf8()));
    const auto rows = [&](const QString &table) {
        return Client(Kind::Mysql, server,
                      QStringLiteral("select id, hex(b), hex(v) from %1 order by id;\n")
                          .arg(table)
                          .toUtf8())
            .toStdString();
    };
    EXPECT_EQ(rows(byProgram), rows(byClient));
}

} // namespace SessionCharset
