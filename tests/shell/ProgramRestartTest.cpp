// The real program started, used through its keys on a virtual display (xvfb-run, xdotool),
// ended with File > Exit and started again: what it stores at the exit is what the next start
// finds.
#include "../support/TestLogins.h"
#include "support/VirtualDisplayRun.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run per argument, each a list of keys: the program logs in with the saved login, the
// keys are pressed in its window, File > Exit ends it, and the stored pane state is printed.
// With TAVRIMOOR_SCREENSHOT_DIR set, the screen is saved before the exit, to be looked at.
const char *kScenario = R"sh(
set -u
prog=$1; key=$2; shift 2
export QT_QPA_PLATFORM=xcb
n=0
run() {
    n=$((n + 1))
    "$prog" -u:"$key" & pid=$!
    w=$(await_window --name "$key")
    [ -n "$w" ] || { echo "no window"; kill $pid; return 1; }
    sleep 1
    xdotool windowfocus --sync "$w"
    for k in $1; do xdotool key "$k"; sleep 1; done
    [ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
        import -window root "$TAVRIMOOR_SCREENSHOT_DIR/restart-$key-$n.png" 2>/dev/null
    xdotool key alt+f; sleep 0.5; xdotool key x
    for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
    kill -0 $pid 2>/dev/null && { echo "still running"; kill $pid; return 1; }
    echo "stored $(grep -o '"SQLBuilderShowing"="[01]"' "$TAVRIMOOR_REGISTRY/user.reg")" \
        "$(grep -o '"MainSplitterPercent"="[0-9]*"' "$TAVRIMOOR_REGISTRY/user.reg")"
}
for keys in "$@"; do run "$keys"; done
)sh";

class ProgramRestart : public testing::Test
{
protected:
    void SetUp() override
    {
        if (TestSupport::VirtualDisplayMissing())
            GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, "ODBC", "", QDir(dir.path()));
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));
        TOptionHandler &o = *GetOptionHandler();
        o.SetupOptions();
        o.SetOption(QStringLiteral("RememberSQLBuilderOpen"), QStringLiteral("1"));
        o.WriteSingleOptionToRegistry(QStringLiteral("RememberSQLBuilderOpen"));
    }

    // Runs the program once per entry of Runs, with the keys it lists; returns what each run
    // stored, one line per run.
    QString Runs(const QStringList &Runs)
    {
        return TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                                kScenario, QStringList{key} + Runs)
            .trimmed();
    }

    QTemporaryDir dir;
    const QString key = QStringLiteral("restart_sqlite");
};

// The schema browser shown with F9 at File > Exit comes back at the next start of the program,
// and is still shown at that start's exit.
TEST_F(ProgramRestart, TheSchemaBrowserOpenAtExitComesBack)
{
    const QStringList stored = Runs({QStringLiteral("F9"), QString()}).split(u'\n');
    ASSERT_EQ(stored.size(), 2) << stored.join(u'\n').toStdString();
    for (const QString &line : stored)
        EXPECT_TRUE(line.startsWith(QStringLiteral("stored \"SQLBuilderShowing\"=\"1\"")))
            << line.toStdString();
}

// The splitter left at 40 % stands there at the next start, whether the browser comes back by
// itself or is opened with F9, and 40 % is stored again at the exit.
TEST_F(ProgramRestart, TheSplitterStandsWhereItWasLeft)
{
    TKorvaneAppManager &app = GetAppManager();
    app.WriteInteger(QStringLiteral("LocalSettings"), QStringLiteral("MainSplitterPercent"), 40);
    app.WriteBool(QStringLiteral("LocalSettings"), QStringLiteral("SQLBuilderShowing"), true);
    EXPECT_EQ(Runs({QString()}).toStdString(),
              "stored \"SQLBuilderShowing\"=\"1\" \"MainSplitterPercent\"=\"40\"");

    app.WriteBool(QStringLiteral("LocalSettings"), QStringLiteral("SQLBuilderShowing"), false);
    EXPECT_EQ(Runs({QStringLiteral("F9")}).toStdString(),
              "stored \"SQLBuilderShowing\"=\"1\" \"MainSplitterPercent\"=\"40\"");
}

} // namespace
