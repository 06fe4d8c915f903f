// The real program on a virtual display (xvfb-run, xdotool) against PostgreSQL: the grid's long
// jobs on a result of 300,000 rows and 62 columns, each started with the user's key or click,
// then stopped with the Stop key. They ran on the main thread: the window froze for seconds
// and Stop could not be reached. Now the window answers while each runs (a second request's
// box), and Stop leaves what the user had: the clipboard as it was after Copy All and Ctrl+C,
// the cursor cell and no "not found" question after Find in Results, the rows' order after a
// click on a header's sort button. What the grid shows is read by copying it.
#include "../support/TestSupport.h"
#include "support/ProgramRun.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// $1 the last row's id in hex. For each job prints "answered <job> <ms> <box title>" (from a
// second Print Results, while the job runs, to the busy tab's box), "kept <job> <hex>" (the
// clipboard after Stop) and "free <job> <hex>" (the copy that answered after Stop, once the tab
// was free).
const char *kJobsScenario = R"sh(
lastid=$1
# copied <keys> <hex before>: the copy the keys make, tried again until it differs from before
# (a busy tab copies nothing) or 20 s have passed.
copied() {
    local t0=$(ms) c=
    while [ $(( $(ms) - t0 )) -lt 20000 ]; do
        keys $1 ctrl+c
        c=$(clip)
        [ "$c" != "$2" ] && break
        sleep 0.3
    done
    echo "$c"
}
# answered <job>: Print Results (its key in the settings) while the job runs, which the busy
# tab refuses with a box; the box is closed and the job stopped with the Stop key.
answered() {
    sleep 0.3
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key ctrl+F11
    local t0=$(ms) t1 b=
    while [ $(( $(ms) - t0 )) -lt 30000 ]; do
        t1=$(ms)
        b=$(box)
        [ -n "$b" ] && break
        sleep 0.01
    done
    [ -n "$b" ] && echo "answered $1 $((t1 - t0)) $(xdotool getwindowname "$b")" || echo "answered $1 none"
    [ -n "$b" ] && { xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.2; }
    keys ctrl+F12
    sleep 1
}
keys F5
# The fetch has ended once the last row's id is copied (a box of a key pressed too soon closed).
for i in $(seq 1 120); do
    sleep 1
    b=$(box); [ -n "$b" ] && { xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; continue; }
    keys ctrl+r ctrl+End Home ctrl+c
    [ "$(clip)" = "$lastid" ] && break
done
echo "fetched $(clip)"

# Find in Results from the third row's id, of a text no cell holds, with Find Next.
c=$(copied "ctrl+Home Down" "$(clip)")
keys Down
keys ctrl+f
keep=$(await_window --all --onlyvisible --pid $pid --name "Find in Results")
xdotool windowfocus --sync "$keep" 2>/dev/null; xdotool type "zz nowhere"; xdotool key Return
answered find
sleep 1
echo "question find $(box)"
xdotool windowfocus --sync "$keep" 2>/dev/null; xdotool key Escape; sleep 0.3
keep=$w
echo "free find $(copied "" "$c")"

# Copy All (its key in the settings).
keys ctrl+F10
answered copyall
c=$(clip)
echo "kept copyall $c"
echo "free copyall $(copied "ctrl+Home Down Down Down" "$c")"

# Ctrl+C of every row.
c=$(clip)
keys ctrl+a ctrl+c
answered ctrlc
c=$(clip)
echo "kept ctrlc $c"
echo "free ctrlc $(copied "ctrl+Home Down Down Down Down" "$c")"

# A click on the name column's sort button; the first three ids copied before and after.
before=$(copied "ctrl+Home shift+Down shift+Down" "$(clip)")
echo "before sort $before"
c=$(copied "Down" "$before")
xdotool mousemove --window "$w" 572 324 click 1
answered sort
echo "after sort $(copied "ctrl+Home shift+Down shift+Down" "$c")"
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

} // namespace

TEST(ProgramLongJobStop, TheWindowAnswersWhileEachGridJobRunsAndStopKeepsWhatTheUserHad)
{
    // Each job takes many seconds: sixty date columns to show, and a long text sharing its first
    // 200 characters (not ASCII) in every row, in an order the sort changes.
    constexpr int kRows = 300000;
    QString dates;
    for (int i = 1; i <= 60; ++i)
        dates += QStringLiteral(", date '2024-01-01' + (g + %1) % 1000 as d%1").arg(i);
    QTemporaryDir dir;
    const TestSupport::TProgramRun run = TestSupport::PrepareProgramRun(
        dir, TestSupport::kTestBackends[0], "tvm_jobs",
        QStringLiteral("select lpad(g::text, 6, '0') as id, repeat('ü', 200) || "
                       "lpad((g::bigint * 7919 % %1)::text, 6, '0') as name%2 from "
                       "generate_series(1, %1) g;\n")
            .arg(kRows)
            .arg(dates),
        {{"FilePrintResultsAction", 16506}, // Ctrl+F11
         {"ScriptStopAction", 16507},       // Ctrl+F12
         {"EditGridCopyAllAction", 16505}}, // Ctrl+F10
        TestSupport::TJobLength::Long);
    if (!run.Skip.isEmpty())
        GTEST_SKIP() << run.Skip.toStdString();
    const auto hex = [](const char *text) { return QString::fromLatin1(QByteArray(text).toHex()); };
    const QString out = TestSupport::RunProgram(dir, run, kJobsScenario, {hex("300000")}, 280000);
    SCOPED_TRACE(out.toStdString());
    QMap<QString, QString> said;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        said[line.section(u' ', 0, 1)] = line.section(u' ', 2).trimmed();
    for (const char *job : {"find", "copyall", "ctrlc", "sort"}) {
        SCOPED_TRACE(job);
        const QString answered = said.value(QStringLiteral("answered %1").arg(QLatin1String(job)));
        // The busy tab's box; a window drawing on the main thread would answer seconds later,
        // after the job. How fast it answers is measured in bench/.
        EXPECT_TRUE(answered.endsWith(QStringLiteral(" Error"))) << answered.toStdString();
        EXPECT_LT(answered.section(u' ', 0, 0).toInt(), 5000);
    }
    // Find: no question, and the cursor cell (the third row's id) copied once the tab is free.
    EXPECT_EQ(said.value(QStringLiteral("question find")), QString());
    EXPECT_EQ(said.value(QStringLiteral("free find")), hex("000003"));
    // Copies: the clipboard keeps the cell copied before; the next row's id is copied after.
    EXPECT_EQ(said.value(QStringLiteral("kept copyall")), hex("000003"));
    EXPECT_EQ(said.value(QStringLiteral("free copyall")), hex("000004"));
    EXPECT_EQ(said.value(QStringLiteral("kept ctrlc")), hex("000004"));
    EXPECT_EQ(said.value(QStringLiteral("free ctrlc")), hex("000005"));
    // Sort: the first rows as before (sorted, row 300000 would come first).
    EXPECT_EQ(said.value(QStringLiteral("before sort")), hex("000001\r\n000002\r\n000003\r\n"));
    EXPECT_EQ(said.value(QStringLiteral("after sort")), hex("000001\r\n000002\r\n000003\r\n"));
}
