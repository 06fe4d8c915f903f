// The real program on a virtual display (xvfb-run, xdotool) against each server: a query run
// with F5, the results focused with Ctrl+R, Ctrl+A and Ctrl+C pressed, and the clipboard read
// back by a second program. A double once went out with 15 digits (0.3) and a cell holding
// CR LF raw, which splits the row in two when pasted into a spreadsheet.
#include "../support/TestLogins.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// A second program's look at the clipboard: its text as hex, or nothing while it is empty.
int printClipboardHex(const QStringList &)
{
    QTextStream(stdout) << QApplication::clipboard()->text().toUtf8().toHex() << "\n";
    return 0;
}
TAVRIMOOR_TEST_CHILD("clipboard-hex", printClipboardHex);

// $1 the program, $2 the login's key, $3 its password, $4 the script, $5 the clipboard reader.
const char *kCopyScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; script=$4; reader=$5
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
w=
for i in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --name "$key" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.2
done
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
xdotool windowfocus --sync "$w"
xdotool key F5
# The copy is tried again until the run has filled the grid (before, Ctrl+R leaves the focus
# in the editor, whose text Ctrl+C copies).
for i in $(seq 1 60); do
    sleep 0.5
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key ctrl+r; sleep 0.1; xdotool key ctrl+a; sleep 0.1; xdotool key ctrl+c
    got=$("$reader" --tavrimoor-child=clipboard-hex 2>/dev/null)
    case "$got" in ""|73656c656374*) ;; *) break ;; esac
done
echo "$got"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

class ProgramGridCopyKeys : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

} // namespace

// One row: a double whose shortest exact digits are 17, and a text holding CR LF, which goes
// in double quotes as spreadsheet programs read a cell back.
TEST_P(ProgramGridCopyKeys, CtrlCCopiesEveryDigitAndQuotesALineBreak)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    QTemporaryDir dir;
    const QString key = DbTest::UniqueName("tvm_ccopy");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, b.protocol, b.variable, QDir(dir.path()));
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    TestSupport::SaveOnlyLogin(login);
    QByteArray select;
    switch (b.kind) {
    case Kind::Pg:
        select = "select float8 '0.30000000000000004' d, E'a\\r\\nb' t;";
        break;
    case Kind::Mysql:
        select = "select 0.30000000000000004e0 d, 'a\\r\\nb' t;";
        break;
    case Kind::Firebird:
        select = "select cast(0.30000000000000004e0 as double precision) d, "
                 "'a' || ascii_char(13) || ascii_char(10) || 'b' t from rdb$database;";
        break;
    default:
        select = "select 0.30000000000000004 d, 'a' || char(13, 10) || 'b' t;";
        break;
    }
    const QString script = dir.filePath(QStringLiteral("copy.sql"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(select + "\n");
    }
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kCopyScenario,
        {key, login.Password, script, TestSupport::executablePath()});
    // (a copy of one line has no line break after it)
    EXPECT_EQ(out.trimmed().toStdString(),
              QByteArray("0.30000000000000004\t\"a\r\nb\"").toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramGridCopyKeys,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
