// The real program on a virtual display (xvfb-run, xdotool), logged in to each server: the
// schema browser's "Sample insert statement" of a table whose column names hold "#", "$", a
// blank and letters outside ASCII, taken from the table's menu by the menu key; the binds the
// sample names declared by typing above it, the script run with F5, and the row read back by
// the server's own client. A "#" kept in a bind name once cut the statement at a MariaDB
// comment, and "#" or "$" gave names no VARIABLE could declare.
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// $1 the program, $2 the login's key, $3 its password, $4 the table, $5 this test executable
// (clipboard reader, ProgramGridCopyKeysTest.cpp; client reader, ProgramEditWhileBusyTest.cpp),
// $6 the server kind, $7 the SQLite database, then the lines typed above the sample. Prints
// "sample <hex>" (the new tab's text) and "box <title>" for a message box.
const char *kSampleScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; table=$4; me=$5; kind=$6; sqlite=$7; shift 7
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 100 "$@"; sleep 0.3; }
clip() { "$me" --tavrimoor-child=clipboard-hex 2>/dev/null; }
count() {
    "$me" --tavrimoor-child=client-rows-hex "$kind" "select count(*) from $table" "$sqlite" 2>/dev/null
}
box() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$w" | head -1; }
# F9 shows the browser, but no command moves the focus there: its search box is clicked (the
# window's default layout) and the table's name typed there; Return selects the table in the list above, which Shift+Tab twice reaches. Tried
# again until the list, filled beside the window, has it (Ctrl+C there copies its name, which
# Firebird shows in capitals).
keys F9
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }
found=
for try in $(seq 1 20); do
    sleep 1
    xdotool mousemove --window "$w" 836 428 click 1
    sleep 0.3
    keys ctrl+a
    xdotool type --delay 40 "$table"
    keys Return shift+Tab shift+Tab ctrl+c
    case $(clip) in "$(hex "$table")" | "$(hex "${table^^}")") found=1; break ;; esac
done
[ -n "$found" ] || { echo "the list never showed the table"; kill $pid; wait $pid; exit 0; }
# The menu key opens the table's menu (a window of its own, waited for); its sixth item is
# "New Tab | Sample insert statement".
keys Menu
for i in $(seq 1 50); do [ -n "$(box)" ] && break; sleep 0.2; done
keys Down Down Down Down Down Down Return
sleep 1
# F9 hides the browser again and gives the new tab's editor the focus.
keys F9 ctrl+a ctrl+c
echo "sample $(clip)"
keys ctrl+Home
while [ $# -ge 1 ]; do
    xdotool type --delay 40 "$1"; shift
    keys Escape Return
done
# The run has ended when the client counts the row (hex "31"), or when a box came.
keys F5
for i in $(seq 1 60); do
    sleep 0.5
    [ "$(count)" = 31 ] && break
    b=$(box)
    [ -n "$b" ] && { echo "box $(xdotool getwindowname "$b")"; break; }
done
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

class ProgramSampleInsert : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

} // namespace

TEST_P(ProgramSampleInsert, TheSampleInsertsTheRowOnceItsBindsAreDeclared)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    QTemporaryDir dir;
    QString key;
    const TestSupport::TTestLogin login = TestSupport::SaveLoginFor(b, dir, "tvm_sample", key);
    if (!login.Skip.isEmpty())
        GTEST_SKIP() << login.Skip.toStdString();
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, sqlite); };
    const QChar quote = b.kind == Kind::Mysql ? u'`' : u'"';
    const auto quoted = [&](const QString &name) { return quote + name + quote; };

    // Each column, the bind name its sample takes, and the value the script gives it.
    const struct
    {
        QString Column, Bind, Value;
    } columns[] = {
        {QStringLiteral("a#b"), QStringLiteral("ab"), QStringLiteral("into a#b")},
        {QStringLiteral("c$d"), QStringLiteral("cd"), QStringLiteral("into c$d")},
        {QString::fromUtf8("Größe x"), QStringLiteral("Grex"), QStringLiteral("into Groesse x")},
    };
    const QString table = DbTest::UniqueName("tvm_sample");
    QString create = QStringLiteral("create table %1 (id integer not null primary key").arg(table);
    QStringList typed{QStringLiteral("variable id number = 7;")};
    QString values = QStringLiteral("(:id");
    for (const auto &c : columns) {
        create += QStringLiteral(", %1 varchar(20)").arg(quoted(c.Column));
        typed << QStringLiteral("variable %1 varchar2(20) = '%2';").arg(c.Bind, c.Value);
        values += QStringLiteral(", :") + c.Bind;
    }
    const QStringList made = client(create + u')');
    ASSERT_TRUE(made.isEmpty()) << made.join(u'\n').toStdString();

    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kSampleScenario,
        QStringList{key, login.Password, table, TestSupport::executablePath(),
                    QString::number(int(b.kind)), sqlite} +
            typed);
    QString sample;
    for (const QString &line : out.split(u'\n'))
        if (line.startsWith(QLatin1String("sample ")))
            sample = QString::fromUtf8(QByteArray::fromHex(line.mid(7).toLatin1()));
    {
        SCOPED_TRACE(out.toStdString());
        // The binds the user declared are the ones the sample names (a server may show "ID").
        EXPECT_TRUE(sample.endsWith(values + QStringLiteral(");"), Qt::CaseInsensitive))
            << sample.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("box ")));
    }
    EXPECT_EQ(client(QStringLiteral("select id from %1").arg(table)), QStringList{"7"});
    for (const auto &c : columns)
        EXPECT_EQ(client(QStringLiteral("select %1 from %2").arg(quoted(c.Column), table)),
                  QStringList{c.Value})
            << c.Column.toStdString();
    client(DbTest::DropTable(b.kind, table));
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramSampleInsert,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
