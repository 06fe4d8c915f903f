// The real program on a virtual display (xvfb-run, xdotool) against each server: tab 1 shows a
// table in edit mode while tab 2, on the same session, runs a long sleep or an UPDATE that waits
// for a row another session holds locked; a value is typed into tab 1's grid and posted. The
// edit's read-back and post once waited for the connection on the main thread: the window froze
// until tab 2's statement ended, Stop could not be reached (a stopped UPDATE still committed),
// and keys typed meanwhile were lost. Now the window answers at once, the post is refused with a
// message while the row stays as it was on the server, Stop ends tab 2's run, and the value
// still in edit is posted afterwards exactly as typed.
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "platform/registry/Registry.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using DbTest::Kind;

// The server's own client's rows for $2 (server kind $1 as a number), as hex; $3 the SQLite
// database file, where the server is SQLite.
int printClientRowsHex(const QStringList &args)
{
    if (args.size() != 2 && args.size() != 3)
        return 2;
    const auto kind = Kind(args[0].toInt());
    QTextStream(stdout)
        << TestSupport::ClientRows(kind, args[1], args.value(2)).join(u'\n').toUtf8().toHex()
        << "\n";
    return 0;
}
TAVRIMOOR_TEST_CHILD("client-rows-hex", printClientRowsHex);

// $1 the program, $2 the login's key, $3 its password, $4 tab 1's script, $5 tab 2's, $6 this
// test executable (clipboard and client reader), $7 the server kind, $8 the client's read of the
// edited cell, $9 the text typed. Prints "answered <ms>" (from the key that posts to the
// refusal's box), "while busy <hex>" (the cell as the client read it then), "stopped <ms>" (from
// Stop until the pending edit was posted) and one line for each box that should not have come.
const char *kBusyScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; edit=$4; other=$5; me=$6; kind=$7; read=$8; text=$9
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} "$edit" "$other" & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 60 "$@"; sleep 0.2; }
box() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$w" | head -1; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
# A box: its title printed with Why, then closed.
close_box() {
    local b=$1
    echo "$2 $(xdotool getwindowname "$b" 2>/dev/null)"
    xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.3
}
# Tab 1 (the first file) runs for editing; its first cell copied tells the grid is filled.
# The window's title ends with the current tab's file name.
for i in 1 2 3; do
    case $(xdotool getwindowname "$w") in *"[${edit##*/}]") break ;; esac
    keys ctrl+Tab
done
keys ctrl+e
for i in $(seq 1 60); do
    sleep 0.5
    keys ctrl+r ctrl+Home ctrl+c
    [ -n "$("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)" ] && break
done
# Tab 2 runs its long statement.
keys ctrl+Tab F5
sleep 1.5
# Back in tab 1: the second record's text typed and the record left upwards, which posts it.
keys ctrl+shift+Tab
keys ctrl+r ctrl+Home Down Right F2 ctrl+a BackSpace
xdotool type --delay 40 "$text"
# The answer's time runs from the key's delivery to the start of the look that found the box
# (a look itself takes a process start and a walk of the windows).
xdotool key Up
t0=$(ms)
b=
for i in $(seq 1 500); do
    t1=$(ms)
    b=$(box)
    [ -n "$b" ] && break
    sleep 0.01
done
[ -n "$b" ] || { echo "no answer"; kill $pid; wait $pid; exit 0; }
echo "answered $((t1 - t0))"
echo "while busy $("$me" --tavrimoor-child=client-rows-hex "$kind" "$read" 2>/dev/null)"
close_box "$b" refusal
# Stop in tab 2 (its key given in the settings); what its run then says is closed.
keys ctrl+Tab ctrl+F12
t2=$(ms)
sleep 2
while b=$(box); [ -n "$b" ]; do close_box "$b" "after stop"; done
# The edit still in tab 1's grid, posted now by leaving the record.
keys ctrl+shift+Tab ctrl+r Up
sleep 0.5
b=$(box)
[ -z "$b" ] || close_box "$b" "refused after stop"
echo "stopped $(( $(ms) - t2 ))"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

// $1 the program, $2 the login's key, $3 its password, $4 the script, $5 this test executable
// (the clipboard's and client's reader), $6 the text typed over the first record's second
// column, which another session holds locked, $7 the server kind, $8 the client's read of that
// cell, $9 its hex once the edit landed. Prints "clipboard <ms> <hex>": the copied first cell as a
// second program read it while the post waited, and how long the window took to give it; then
// "shown <hex>", the edited cell as the grid shows it once the edit landed.
const char *kHeldRowScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; edit=$4; me=$5; text=$6; kind=$7; read=$8; landed=$9
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" ${password:+-p:"$password"} "$edit" & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 60 "$@"; sleep 0.2; }
box() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$w" | head -1; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
keys ctrl+e
for i in $(seq 1 60); do
    sleep 0.5
    keys ctrl+r ctrl+Home ctrl+c
    [ -n "$("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)" ] && break
done
keys ctrl+Home Right F2 ctrl+a BackSpace
xdotool type --delay 40 "$text"
# Leaving the record downwards posts it; the post waits for the other session's lock.
xdotool key Down
sleep 2
t0=$(ms)
c=$("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)
echo "clipboard $(( $(ms) - t0 )) $c"
# The lock goes with the other session's rollback; the post then lands.
for i in $(seq 1 60); do
    sleep 1
    [ -n "$(box)" ] && { echo "box $(xdotool getwindowname "$(box)")"; break; }
    [ "$("$me" --tavrimoor-child=client-rows-hex "$kind" "$read" 2>/dev/null)" = "$landed" ] && break
done
sleep 1
keys ctrl+Home Right ctrl+c
echo "shown $("$me" --tavrimoor-child=clipboard-hex 2>/dev/null)"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

class ProgramEditWhileBusy : public testing::TestWithParam<TestSupport::TTestBackend>
{
};

} // namespace

// What tab 2 waits on: a sleep of a minute, or a row another session (the server's own client)
// holds locked for 30 s, which tab 2's UPDATE then waits for.
struct BusyCase
{
    const char *Why;
    const char *Tab2;   // %1 the table
    const char *Holder; // the client's script that holds row 1 locked; empty for none
};

std::vector<BusyCase> BusyCasesFor(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return {{"sleep", "select pg_sleep(60);", ""},
                {"row lock", "update %1 set v = 'tab 2' where id = 1;",
                 "begin; update %1 set v = 'held' where id = 1; select pg_sleep(30); rollback"}};
    case Kind::Mysql:
        return {{"sleep", "select sleep(60);", ""},
                {"row lock", "update %1 set v = 'tab 2' where id = 1;",
                 "begin; update %1 set v = 'held' where id = 1; select sleep(30); rollback"}};
    default:
        return {};
    }
}

TEST_P(ProgramEditWhileBusy, WindowAnswersEditWaitsInGridAndStopEndsTheOtherRun)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    const std::vector<BusyCase> cases = BusyCasesFor(b.kind);
    if (cases.empty())
        GTEST_SKIP() << "no statement of this server sleeps";
    QTemporaryDir dir;
    QString key;
    TestSupport::TTestLogin login = TestSupport::SaveLoginFor(b, dir, "tvm_ebusy", key);
    if (!login.Skip.isEmpty())
        GTEST_SKIP() << login.Skip.toStdString();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\ShortCuts"), true));
    reg.WriteString(QStringLiteral("ScriptStopAction"), QStringLiteral("16507")); // Ctrl+F12

    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, {}); };
    auto hex = [&](const QString &sql) {
        return client(sql).join(u'\n').toUtf8().toHex().toStdString();
    };
    for (const BusyCase &c : cases) {
        const QString table = DbTest::UniqueName("tvm_ebusy");
        client(QStringLiteral("create table %1 (id integer not null primary key, v varchar(40))")
                   .arg(table));
        client(QStringLiteral("insert into %1 values (1, 'one'), (2, 'two')").arg(table));
        const QString edit = dir.filePath(QStringLiteral("edit.sql"));
        const QString other = dir.filePath(QStringLiteral("other.sql"));
        for (const auto &[file, text] :
             {std::pair{edit, QStringLiteral("select id, v from %1 order by id;\n").arg(table)},
              std::pair{other, QString::fromLatin1(c.Tab2).replace(QStringLiteral("%1"), table) +
                                   u'\n'}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        std::thread holder;
        if (*c.Holder)
            holder = std::thread([&] { client(QString::fromLatin1(c.Holder).arg(table)); });
        const QString read = QStringLiteral("select v from %1 where id = 2").arg(table);
        const QString typed = QStringLiteral("typed while busy");
        const QString out = TestSupport::RunOnVirtualDisplay(
            dir.path(), QStringLiteral("1280x1024x24"), kBusyScenario,
            {key, login.Password, edit, other, TestSupport::executablePath(),
             QString::number(int(b.kind)), read, typed});
        if (holder.joinable())
            holder.join();

        QMap<QString, QString> said;
        QStringList others;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            bool known = false;
            for (const char *k : {"answered", "while busy", "stopped", "refusal"})
                if (line.startsWith(QLatin1String(k) + u' ')) {
                    said[QLatin1String(k)] = line.mid(int(qstrlen(k)) + 1);
                    known = true;
                }
            if (!known && !line.startsWith(QLatin1String("after stop")))
                others << line;
        }
        SCOPED_TRACE(std::string(c.Why) + ":\n" + out.toStdString());
        EXPECT_TRUE(others.isEmpty());
        ASSERT_TRUE(said.contains(QStringLiteral("answered")));
        EXPECT_EQ(said[QStringLiteral("refusal")].toStdString(), "Information");
        // A window that waited for the session would answer only when tab 2's statement ends,
        // 30 s or more on; a busy machine may take a second or two over the box. How fast the
        // window answers is measured in bench/, not here.
        EXPECT_LT(said[QStringLiteral("answered")].toInt(), 5000);
        EXPECT_EQ(said[QStringLiteral("while busy")].toStdString(),
                  QByteArray("two").toHex().toStdString())
            << "the refused edit reached the server";
        // Stop ended tab 2's wait of 30 s or more: the edit was posted within seconds of it,
        // and the stopped UPDATE changed nothing.
        EXPECT_LT(said[QStringLiteral("stopped")].toInt(), 15000);
        EXPECT_EQ(hex(read), typed.toUtf8().toHex().toStdString());
        EXPECT_EQ(hex(QStringLiteral("select v from %1 where id = 1").arg(table)),
                  QByteArray("one").toHex().toStdString());
        client(DbTest::DropTable(b.kind, table));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramEditWhileBusy,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ProgramEditWhileBusy, WindowAnswersWhileAnEditWaitsForARowAnotherSessionHolds)
{
    // The record posted is the row another session (the server's own client) holds locked for
    // 20 s: the post once waited on the window's thread, which then gave nothing, not even the
    // clipboard to another program, until the other session let go.
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    const std::vector<BusyCase> cases = BusyCasesFor(b.kind);
    if (cases.empty())
        GTEST_SKIP() << "no statement of this server sleeps";
    QTemporaryDir dir;
    QString key;
    TestSupport::TTestLogin login = TestSupport::SaveLoginFor(b, dir, "tvm_eheld", key);
    if (!login.Skip.isEmpty())
        GTEST_SKIP() << login.Skip.toStdString();
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, {}); };
    const QString table = DbTest::UniqueName("tvm_eheld");
    client(QStringLiteral("create table %1 (id integer not null primary key, v varchar(40))")
               .arg(table));
    client(QStringLiteral("insert into %1 values (1, 'one'), (2, 'two')").arg(table));
    const QString edit = dir.filePath(QStringLiteral("edit.sql"));
    {
        QFile f(edit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("select id, v from %1 order by id;\n").arg(table).toUtf8());
    }
    const QString typed = QStringLiteral("typed while held");
    const QString read = QStringLiteral("select v from %1 where id = 1").arg(table);
    // The row lock of the busy cases, taken at once and let go of 20 s on.
    const QString holder = QString::fromLatin1(cases.back().Holder)
                               .arg(table)
                               .replace(QStringLiteral("(30)"), QStringLiteral("(20)"));
    std::thread hold([&] { client(holder); });
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kHeldRowScenario,
        {key, login.Password, edit, TestSupport::executablePath(), typed,
         QString::number(int(b.kind)), read, QString::fromLatin1(typed.toUtf8().toHex())});
    hold.join();
    SCOPED_TRACE(out.toStdString());
    const QString line = out.split(u'\n').filter(QStringLiteral("clipboard ")).value(0);
    // A window that waited would give the clipboard only after the reader's own time-out of
    // seconds, or never; a busy machine may take a second or two.
    EXPECT_LT(line.section(u' ', 1, 1).toInt(), 4000);
    EXPECT_EQ(line.section(u' ', 2, 2).toStdString(), QByteArray("1").toHex().toStdString());
    EXPECT_FALSE(out.contains(QLatin1String("box ")));
    EXPECT_EQ(client(read).join(u'\n'), typed);
    // (The grid's reads while the window painted once moved the row the post wrote its values
    // into: the next row showed them.)
    EXPECT_EQ(out.split(u'\n').filter(QStringLiteral("shown ")).value(0).toStdString(),
              "shown " + typed.toUtf8().toHex().toStdString());
    client(DbTest::DropTable(b.kind, table));
}
