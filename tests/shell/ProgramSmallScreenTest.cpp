// The real program started on a virtual 640x480 display (xvfb-run, xdotool): its main window
// and the login window it opens fit the screen, at a first start and with a placement saved
// on a larger screen.
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "support/VirtualDisplayRun.h"

#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the program without a login, prints the geometry of the login window and of the main
// window ("login x y w h", "main x y w h"), closes the login window and ends the program with
// File > Exit. With TAVRIMOOR_SCREENSHOT_DIR set, the screen is saved first, to be looked at.
const char *kSmallScreenScenario = R"sh(
set -u
prog=$1; shot=$2
export QT_QPA_PLATFORM=xcb
"$prog" & pid=$!
login=$(await_window --onlyvisible --name "Database Login")
[ -n "$login" ] || { echo "no login window"; kill $pid; exit 1; }
sleep 1
main=$(xdotool search --onlyvisible --name "Tavrimoor" 2>/dev/null | grep -v "^$login\$" | head -1)
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$2")"
    echo "$1 $X $Y $WIDTH $HEIGHT"
}
geometry login "$login"
geometry main "$main"
[ -n "${TAVRIMOOR_SCREENSHOT_DIR:-}" ] &&
    import -window root "$TAVRIMOOR_SCREENSHOT_DIR/small-screen-$shot.png" 2>/dev/null
xdotool windowfocus --sync "$login"; xdotool key Escape; sleep 1
xdotool windowfocus --sync "$main"; xdotool key alt+f; sleep 0.5; xdotool key x
for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill -0 $pid 2>/dev/null && { echo "still running"; kill $pid; exit 1; }
exit 0
)sh";

class ProgramSmallScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        if (TestSupport::VirtualDisplayMissing())
            GTEST_SKIP() << "xvfb-run and xdotool are needed to look at the program's windows";
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
    }

    // The windows' geometries of one start on a 640x480 screen, by window ("login", "main").
    std::map<std::string, QRect> Start(const QString &Shot)
    {
        const QString out = TestSupport::RunOnVirtualDisplay(
            dir.path(), QStringLiteral("640x480x24"), kSmallScreenScenario, {Shot}, 120000);
        std::map<std::string, QRect> windows;
        static const QRegularExpression line(QStringLiteral("^(\\w+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            windows[m.captured(1).toStdString()] =
                QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                      m.captured(5).toInt());
        }
        return windows;
    }

    QTemporaryDir dir;
};

// A first start and a main window placement saved on a larger screen: both windows lie inside
// the 640x480 screen, so the login window's Login and Close buttons can be reached.
TEST_F(ProgramSmallScreen, WindowsFitTheScreen)
{
    const QRect screen(0, 0, 640, 480);
    struct Case
    {
        const char *what;
        QString placement; // the main window's saved placement; empty: a first start
    } cases[] = {{"first start", QString()},
                 {"placement of a larger screen", QStringLiteral("300,200,1000,700,False,96")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.placement.isEmpty())
            GetAppManager().WriteString(QStringLiteral("Placements"), QStringLiteral("MainForm"),
                                        c.placement);
        const std::map<std::string, QRect> windows =
            Start(c.placement.isEmpty() ? QStringLiteral("first") : QStringLiteral("placed"));
        ASSERT_EQ(windows.size(), 2u);
        for (const auto &[name, r] : windows)
            EXPECT_TRUE(screen.contains(r)) << name << " at " << r.x() << "," << r.y() << " "
                                            << r.width() << "x" << r.height();
    }
}

} // namespace
