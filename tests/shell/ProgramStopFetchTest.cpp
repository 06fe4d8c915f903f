// The real program on a virtual display (xvfb-run, xdotool) against each server: a query of a
// hundred million rows run with F5 and stopped with the Stop key after a few seconds, while
// its rows are being fetched. A stopped statement's result is not shown, on every server alike
// (the log tells how many rows were walked): what the tab shows is read by copying the
// results' last cell. (A server that had sent every row before Stop shows them all.)
#include "../support/TestLogins.h"
#include "platform/registry/Registry.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// $1 the program, $2 the login's key, $3 its password, $4 the script, $5 this test executable
// (clipboard reader), $6 seconds before Stop. Prints "stopped <ms>" (from Stop until the
// results answered a copy) and "last <hex>" (the results' last cell as copied a while later).
const char *kStopScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; script=$4; me=$5; wait=$6
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 60 "$@"; sleep 0.2; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
keys F5
sleep "$wait"
keys ctrl+F12
t0=$(ms)
# The results answer once they take the focus and copy a cell; before, the editor's text (the
# script) is copied.
last=
for i in $(seq 1 120); do
    sleep 0.5
    keys ctrl+r ctrl+End ctrl+c
    last=$("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)
    case "$last" in ""|73656c656374*|53454c454354*|77697468*|57495448*) ;; *) break ;; esac
done
echo "stopped $(( $(ms) - t0 ))"
# Read again once the stop has surely ended the run.
sleep 4
keys ctrl+r ctrl+End ctrl+c
echo "last $("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

class ProgramStopFetch : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

} // namespace

TEST_P(ProgramStopFetch, AStopDuringTheFetchShowsNoRowsOnEveryServer)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    QTemporaryDir dir;
    const QString key = DbTest::UniqueName("tvm_sfetch");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, b.protocol, b.variable, QDir(dir.path()));
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    TestSupport::SaveOnlyLogin(login);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\ShortCuts"), true));
    reg.WriteString(QStringLiteral("ScriptStopAction"), QStringLiteral("16507")); // Ctrl+F12
    const QString script = dir.filePath(QStringLiteral("rows.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((DbTest::HugeResult(b.kind) + QStringLiteral(";\n")).toUtf8());
    }
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kStopScenario,
        {key, login.Password, script, TestSupport::executablePath(), QStringLiteral("3")});
    SCOPED_TRACE(out.toStdString());
    QMap<QString, QString> said;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        said[line.section(u' ', 0, 0)] = line.section(u' ', 1);
    ASSERT_TRUE(said.contains(QStringLiteral("stopped")));
    EXPECT_LT(said[QStringLiteral("stopped")].toInt(), 30000);
    EXPECT_EQ(QByteArray::fromHex(said[QStringLiteral("last")].toLatin1()).toStdString(),
              "No records");
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramStopFetch, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
