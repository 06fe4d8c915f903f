// Two copies of the real program on a virtual display (xvfb-run): copy A starts on settings
// that hold none of its window's values (a new profile, or an update that adds a setting);
// another copy then stores a theme, find options, a window placement and a toolbar layout, as a
// user of it does at its end; A is ended with SIGTERM (the session's end). A once wrote the
// defaults it had started with over them ("Other B theme" became "Windows Default", "frucUp"
// became "frucDown", the placement went back to 0,0,1000,700, the toolbar layout became A's
// own). The other copy's values stand now, and A still stores what no copy had stored. So does
// the other copy's dock state when A's user only resized A's window or changed the toolbars'
// icon size: the new sizes once made A write its own state, showing a toolbar the other copy
// had hidden. So do the page settings another copy stored while A's Page Settings dialog was
// open, when A's user saves that dialog as the defaults.
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include "platform/registry/Registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// $1 the program, $2 the settings file, $3 "resize" to resize A's window first, "iconsize" to
// give its toolbars large icons. Prints the values named below and the toolbar section's lines
// ("Toolbars:" before each) as the file holds them once A has ended.
const char *kDefaultsScenario = R"sh(
set -u
prog=$1; settings=$2; variant=$3
export QT_QPA_PLATFORM=xcb
"$prog" 2>a.err & a=$!
w=$(await_window --onlyvisible --pid $a)
[ -n "$w" ] || { echo "A shows no window"; kill $a; exit 1; }
sleep 2
case $variant in
resize) xdotool windowsize $w 1100 760; sleep 1 ;;
iconsize) # the login dialog closed, then View > Toolbar Icon Size > Large
    l=$(xdotool search --all --onlyvisible --pid $a --name "Database Login" | head -1)
    [ -n "$l" ] && { xdotool windowfocus --sync $l; xdotool key Escape; sleep 1; }
    xdotool windowfocus --sync $w; xdotool key alt+v; sleep 1; xdotool key z; sleep 1
    xdotool key l; sleep 1 ;;
esac
# The other copy's change, under the settings file's lock as every copy makes it.
flock "$settings.lock" python3 - "$settings" <<'EOF'
import os, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
for section, name, value in [("LocalSettings", "ThemeName", "Other B theme"),
                             ("LocalSettings", "FindOptions", "frucUp"),
                             ("Placements", "MainForm", "30,40,900,600,False,96"),
                             ("Toolbars", "MainToolbar", "FileNewAction,-,FileOpenAction"),
                             ("Toolbars", "EditorToolbar", "EditCutAction"),
                             ("Toolbars", "State", "T3RoZXIgY29weQ==")]:
    head = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\" + section + "]\n"
    line = '"%s"="%s"\n' % (name, value)
    at = text.find(head)
    if at < 0:
        end = text.rfind("; End of file")
        end = len(text) if end < 0 else end
        text = text[:end] + head + line + "\n" + text[end:]
    else:
        body = at + len(head)
        end = text.find("\n\n", at) + 1
        kept = [l for l in text[body:end].split("\n") if l and not l.startswith('"%s"=' % name)]
        text = text[:body] + line + "".join(l + "\n" for l in kept) + text[end:]
open(path + ".new", "w", encoding="utf-8").write(text)
os.rename(path + ".new", path)
EOF
sleep 1
kill -TERM $a
for i in $(seq 1 150); do kill -0 $a 2>/dev/null || break; sleep 0.2; done
kill -0 $a 2>/dev/null && { echo "A still running"; kill $a; exit 1; }
[ "$variant" = iconsize ] && grep -o '^"IconSize"=.*' "$settings"
grep -o -e '^"ThemeName"=.*' -e '^"FindOptions"=.*' -e '^"MainForm"=.*' -e '^"LocalDir"=' "$settings"
awk '/^\[/ { on = /\\Toolbars\]$/; next } on && NF { print "Toolbars:" $0 }' "$settings"
exit 0
)sh";

TEST(ProgramSettingsTwoCopies, DefaultsACopyStartedWithNeverReplaceAnotherCopysValues)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to show the program";
    for (const QString variant :
         {QStringLiteral("none"), QStringLiteral("resize"), QStringLiteral("iconsize")}) {
        SCOPED_TRACE(variant.toStdString());
        QTemporaryDir dir;
        TRegistry().DeleteKey(QStringLiteral("\\Software\\Korvane"));
        const QString settings = qEnvironmentVariable("TAVRIMOOR_REGISTRY") + "/user.reg";
        QStringList values =
            TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                             kDefaultsScenario, {settings, variant})
                .split(u'\n', Qt::SkipEmptyParts);
        values.sort();
        // A's user resized A's window: its placement is A's own to store.
        QString placement = QStringLiteral("\"MainForm\"=\"30,40,900,600,False,96\"\n");
        if (variant == QLatin1String("resize")) {
            EXPECT_EQ(values.filter(QRegularExpression("^\"MainForm\"=\"")).size(), 1);
            values.removeIf([](const QString &v) { return v.startsWith("\"MainForm\""); });
            placement.clear();
        }
        // The icon size was changed (and stored as A's own option).
        if (variant == QLatin1String("iconsize"))
            EXPECT_EQ(values.removeAll("\"IconSize\"=\"2\""), 1);
        // The folder A was in: stored by A at its end, where no copy had stored one. The
        // toolbar layout A's user left as it came is not written: the other copy's stands,
        // line for line.
        EXPECT_EQ(values.join(u'\n').toStdString(),
                  ("\"FindOptions\"=\"frucUp\"\n\"LocalDir\"=\n" + placement +
                   "\"ThemeName\"=\"Other B theme\"\n"
                   "Toolbars:\"EditorToolbar\"=\"EditCutAction\"\n"
                   "Toolbars:\"MainToolbar\"=\"FileNewAction,-,FileOpenAction\"\n"
                   "Toolbars:\"State\"=\"T3RoZXIgY29weQ==\"")
                      .toStdString());
        QFile err(dir.filePath("a.err"));
        if (err.open(QIODevice::ReadOnly))
            EXPECT_FALSE(err.readAll().contains("was not written"));
    }
}

// $1 the program, $2 the settings file, $3 the login. A opens File > Page Settings... on a
// profile that holds no page settings; another copy then stores its own; A's user types a
// centred header and clicks "Save as Defaults". Prints the page settings as the file then holds
// them.
const char *kPageSettingsScenario = R"sh(
set -u
prog=$1; settings=$2; key=$3
export QT_QPA_PLATFORM=xcb
"$prog" -u:"$key" 2>a.err & a=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "A shows no window"; kill $a; exit 1; }
sleep 2
xdotool windowfocus --sync $w; xdotool key alt+f; sleep 1
for i in $(seq 1 12); do xdotool key Down; done
xdotool key Return
d=$(await_window --onlyvisible --name "Printed Page Options")
[ -n "$d" ] || { echo "no page settings"; kill $a; exit 1; }
sleep 1
flock "$settings.lock" python3 - "$settings" <<'EOF'
import os, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
head = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\PagePrintSettings]\n"
body = '"LeftMargin"="30mm"\n"HeaderLeftText"="theirs"\n"ShowTitle"="0"\n'
end = text.rfind("; End of file")
text = text[:end] + head + body + "\n" + text[end:]
open(path + ".new", "w", encoding="utf-8").write(text)
os.rename(path + ".new", path)
EOF
sleep 1
eval "$(xdotool getwindowgeometry --shell $d)"
# Header Centered, then "Save as Defaults" (beside the dialog's bottom right corner).
xdotool mousemove $((X + 332)) $((Y + 218)) click 1; sleep 0.3; xdotool type mine; sleep 0.3
xdotool mousemove $((X + WIDTH - 162)) $((Y + HEIGHT - 24)) click 1; sleep 2
kill -TERM $a
for i in $(seq 1 150); do kill -0 $a 2>/dev/null || break; sleep 0.2; done
kill -0 $a 2>/dev/null && { echo "A still running"; kill $a; exit 1; }
awk '/^\[/ { on = /\\PagePrintSettings\]$/; next } on && NF' "$settings"
exit 0
)sh";

TEST(ProgramSettingsTwoCopies, PageSettingsSavedAsDefaultsKeepAnotherCopysValues)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to show the program";
    QTemporaryDir dir;
    const QString key = QStringLiteral("pages_sqlite");
    ASSERT_NO_FATAL_FAILURE(TestSupport::SaveOnlyLogin(key, dir));
    const QString settings = qEnvironmentVariable("TAVRIMOOR_REGISTRY") + "/user.reg";
    const QStringList values =
        TestSupport::RunOnVirtualDisplay(dir.path(), QStringLiteral("1280x1024x24"),
                                         kPageSettingsScenario, {settings, key})
            .split(u'\n', Qt::SkipEmptyParts);
    // The other copy's values stand and A's user's header is stored; A's defaults are stored
    // where no copy had stored a value.
    for (const char *expected : {"\"LeftMargin\"=\"30mm\"", "\"HeaderLeftText\"=\"theirs\"",
                                 "\"ShowTitle\"=\"0\"", "\"HeaderCenterText\"=\"mine\""})
        EXPECT_TRUE(values.contains(QLatin1String(expected)))
            << expected << " in\n" << values.join(u'\n').toStdString();
    EXPECT_EQ(values.filter(QRegularExpression("^\"RightMargin\"=")).size(), 1);
}

} // namespace
