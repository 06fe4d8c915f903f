// The real program on a virtual display (xvfb-run, xdotool) against PostgreSQL: a UTF-8 script
// opened in a tab and run with F5 STARTs a file that sets LATIN1 and holds Latin-1 bytes. The
// started file's statements once went in the tab's UTF-8, so "café" was stored as "cafÃ©".
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// $1 the program, $2 the login's key, $3 its password, $4 the script, $5 the query that
// answers 2 once the started file's rows are there, $6... psql's connection arguments.
const char *kStartScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; script=$4; done_query=$5; shift 5
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
w=$(await_window --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
xdotool windowfocus --sync "$w"
xdotool key F5
for i in $(seq 1 150); do
    [ "$(psql -X -q -A -t "$@" -c "$done_query" 2>/dev/null)" = 2 ] && break
    sleep 0.2
done
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

} // namespace

TEST(ProgramStartCharsetKeys, F5SendsAStartedFileInItsOwnCharacterSet)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    QTemporaryDir dir;
    const QString key = DbTest::UniqueName("tvm_startcs");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, "PostgreSQL", "TAVRIMOOR_TEST_PG", QDir(dir.path()));
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    TestSupport::SaveOnlyLogin(login);
    const QString server = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    const QByteArray table = DbTest::UniqueName("tvm_startcs_t").toUtf8();
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("child.sql", "SET client_encoding = 'LATIN1';\ncreate table " + table +
                           " (id integer, v text);\ninsert into " + table +
                           " values (1, 'caf\xe9'), (2, 'D\xe9j\xe0');\n");
    write("caller.sql", "-- caf\xc3\xa9 from UTF-8\nstart " +
                            dir.filePath(QStringLiteral("child.sql")).toUtf8() + ";\n");
    const auto keyword = [&](const char *name) { return DbTest::PgKeyword(server, name); };
    qputenv("PGPASSWORD", keyword("password").toUtf8());
    TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kStartScenario,
        {key, login.Password, dir.filePath(QStringLiteral("caller.sql")),
         QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table)), "-h",
         keyword("host"), "-p", keyword("port"), "-U", keyword("user"), "-d", keyword("dbname")});
    const auto rows = TestSupport::ClientRun(
        Kind::Pg, server,
        QStringLiteral("select id, encode(textsend(v), 'hex') from %1 order by id;\n"
                       "drop table %1;\n")
            .arg(QString::fromUtf8(table)));
    ASSERT_TRUE(rows.Ok) << rows.Text.toStdString();
    EXPECT_EQ(rows.Text.toStdString(), "1|636166c3a9\n2|44c3a96ac3a0\n");
}
