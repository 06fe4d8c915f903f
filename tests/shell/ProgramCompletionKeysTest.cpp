// The real program on a virtual display (xvfb-run, xdotool), logged in to each server: a
// statement typed into an empty script, Ctrl+Space, Return, Ctrl+S, and the saved file read
// back holding exactly the name. A word typed without a quote once took the list's first row
// instead of the name the list shows quoted, and a quoted name's dot once ended the word Return
// replaced (each wrote the first row of these lists).
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// $1 the program, $2 the login's key, $3 its password, then for each case the script file
// (empty) and the text typed into it. Each case starts the program anew on its script.
const char *kCompleteScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; shift 3
export QT_QPA_PLATFORM=xcb
while [ $# -ge 2 ]; do
    script=$1; text=$2; shift 2
    "$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
    w=$(await_window --onlyvisible --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
    sleep 2
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool type --delay 40 "$text"
    sleep 1
    xdotool key Escape
    # The list is no window of its own: it is given time to fill. A Return that reached the
    # editor before it came (a line break saved) is undone and tried again.
    for try in 1 2 3; do
        xdotool key ctrl+space
        sleep 3
        xdotool key Return
        sleep 0.5
        : > saved.flag
        sleep 0.05
        xdotool key ctrl+s
        for i in $(seq 1 50); do
            [ "$script" -nt saved.flag ] && break
            sleep 0.1
        done
        sleep 0.3
        [ "$(wc -l < "$script")" = 0 ] && break
        xdotool key ctrl+z Escape
    done
    kill $pid; wait $pid 2>/dev/null
done
exit 0
)sh";

class ProgramCompletionKeys : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

} // namespace

TEST_P(ProgramCompletionKeys, CtrlSpaceAndReturnWriteTheNameTheWordStarts)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    QTemporaryDir dir;
    QString key;
    const TestSupport::TTestLogin login = TestSupport::SaveLoginFor(b, dir, "tvm_compl", key);
    if (!login.Skip.isEmpty())
        GTEST_SKIP() << login.Skip.toStdString();
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, sqlite); };
    const QChar quote = b.kind == Kind::Mysql ? u'`' : u'"';
    const auto quoted = [&](const QString &name) { return quote + name + quote; };

    // The word starts only the name shown quoted; the quoted word holds the name's dot.
    const QString word = DbTest::UniqueName("Ord");
    const QString dotted = DbTest::UniqueName("t");
    const struct
    {
        QString Table, Typed;
    } cases[] = {
        {word + QStringLiteral(" Items"), word},
        {dotted + QStringLiteral(".1"), quote + dotted + u'.'},
    };
    // A name ahead of both in the list: its first row, which Return once wrote.
    const QString first = QStringLiteral("Aa ") + DbTest::UniqueName("first");
    client(QStringLiteral("create table %1 (w_col integer)").arg(quoted(first)));
    QStringList args{key, login.Password};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QStringList made =
            client(QStringLiteral("create table %1 (w_col integer)").arg(quoted(cases[i].Table)));
        ASSERT_TRUE(made.isEmpty()) << made.join(u'\n').toStdString();
        const QString script = dir.filePath(QStringLiteral("c%1.sql").arg(i));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        args << script << QStringLiteral("select * from ") + cases[i].Typed;
    }
    const QString out = TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                         kCompleteScenario, args);
    for (size_t i = 0; i < std::size(cases); ++i) {
        QFile file(dir.filePath(QStringLiteral("c%1.sql").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(),
                  (QStringLiteral("select * from ") + quoted(cases[i].Table)).toStdString())
            << "typed " << cases[i].Typed.toStdString() << "\n"
            << out.toStdString();
        client(DbTest::DropTable(b.kind, quoted(cases[i].Table)));
    }
    client(DbTest::DropTable(b.kind, quoted(first)));
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramCompletionKeys,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
