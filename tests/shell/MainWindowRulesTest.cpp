// The main window's widget-free rules: caption, transaction commands, close order, tabs.
#include "shell/mainwindow/CloseQuery.h"
#include "shell/mainwindow/MainCaption.h"
#include "shell/tabs/TabPaintRule.h"
#include "shell/tabs/TabPlacement.h"

#include <gtest/gtest.h>

// Checks the rules that decide the window caption, the order of steps before closing, where tabs
// go and how they are painted, all by calling plain functions and small structs without creating a
// window. The caption and close tests walk a table and print the case name on failure, while the
// others assert one call at a time. Each test builds its own input, so none depends on another.
// Within the paint test one input struct is changed step by step, so the order of its lines
// matters.
TEST(MainCaption, Table)
{
    struct Case
    {
        const char *name;
        TMainCaptionInput in;
        QString expected;
    };
    // Starts each case from a default input with only the application name set, then lets the
    // lambda change the fields it is about. The lambdas take the input by reference, so their
    // edits land in the copy that is returned. Every field a case leaves alone keeps its default,
    // which is why only the last case shows ReadOnly.
    const auto input = [](auto f) {
        TMainCaptionInput in;
        in.AppDisplayName = QStringLiteral("Tavrimoor");
        f(in);
        return in;
    };
    const Case cases[] = {
        {"disconnected", input([](auto &) {}), "Disconnected - Tavrimoor"},
        {"key holding the protocol name", input([](auto &in) {
             in.Connected = true;
             // The key already holds "Oracle" when case is ignored, so the protocol is not put in
             // front a second time.
             in.KeyName = "ORACLE PROD";
             in.ProtocolName = "Oracle";
         }),
         "ORACLE PROD - Tavrimoor"},
        {"key without it", input([](auto &in) {
             in.Connected = true;
             in.KeyName = "prod";
             in.ProtocolName = "Oracle";
         }),
         "Oracle prod - Tavrimoor"},
        {"no key: user@ first 10 of the database", input([](auto &in) {
             // With no key name the caption is built from the user and a cut database text: the
             // first ten characters of "//host:5432/warehouse" are "//host:543".
             in.Connected = true;
             in.User = "scott";
             in.Database = "//host:5432/warehouse";
         }),
         "scott@//host:543 - Tavrimoor"},
        {"tab file", input([](auto &in) { in.TabFile = "/tmp/x/report.sql"; }),
         "Disconnected - Tavrimoor - [report.sql]"},
        {"workspace wins over the tab file", input([](auto &in) {
             // Both files are set to show which one is used. The workspace appears in front
             // without folder or extension, whereas a tab file goes in brackets after the
             // application name and keeps its extension.
             in.WorkspaceFile = "/tmp/x/daily.hwf";
             in.TabFile = "/tmp/x/report.sql";
         }),
         "Workspace: [daily] - Disconnected - Tavrimoor"},
        {"read only", input([](auto &in) {
             in.AllowEditing = false;
             in.TabFile = "/a/b.sql";
         }),
         "Disconnected - Tavrimoor - [b.sql] - ReadOnly"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMainCaption::Build(c.in), c.expected) << c.name;
}

TEST(CloseQuery, RefusalsStopTheLaterSteps)
{
    struct Case
    {
        const char *name;
        // These are the values the callbacks return, and their sense differs: true from busy or
        // editing stops the close, but for tx, tabs and logout it is false that stops it.
        bool busy, editing, tx, tabs, logout;
        bool result;
        const char *trace;
    };
    // Where a step refuses, later flags are mostly true, so the trace and not the flags proves
    // that the later steps were not called.
    const Case cases[] = {
        {"busy tab", true, true, true, true, true, false, "busy,info"},
        {"editing", false, true, true, true, true, false, "busy,editing,info"},
        {"transaction cancelled", false, false, false, true, true, false, "busy,editing,tx"},
        {"a save cancelled", false, false, true, false, true, false, "busy,editing,tx,tabs"},
        {"logout refused", false, false, true, true, false, false, "busy,editing,tx,tabs,logout"},
        {"all agree", false, false, true, true, true, true, "busy,editing,tx,tabs,logout"},
    };
    for (const Case &c : cases) {
        QStringList trace;
        QString info;
        TCloseQuerySteps s;
        s.IsAnyTabBusy = [&] {
            trace << "busy";
            return c.busy;
        };
        s.IsAnyTabEditing = [&] {
            trace << "editing";
            return c.editing;
        };
        s.Inform = [&](const QString &m) {
            trace << "info";
            info = m;
        };
        s.EndTransaction = [&] {
            trace << "tx";
            return c.tx;
        };
        s.CloseAllTabs = [&] {
            trace << "tabs";
            return c.tabs;
        };
        s.Logout = [&] {
            trace << "logout";
            return c.logout;
        };
        // Run has to come first, because the callbacks fill trace and info while it executes.
        EXPECT_EQ(TCloseQuery::Run(s), c.result) << c.name;
        EXPECT_EQ(trace.join(","), QString::fromUtf8(c.trace)) << c.name;
        // Busy is tested before editing because the first row sets both and must give the busy
        // message. The remaining rows expect no "info" in their trace, so a refusal by a later
        // step brings no message from here.
        if (c.busy)
            EXPECT_EQ(info, "A tab is currently running a script, please wait for it to finish.");
        else if (c.editing)
            EXPECT_EQ(info,
                      "A tab's datagrid is currently in Edit mode.  Please finish editing first.");
    }
}

TEST(TabPlacement, NewTabsClosesAndShortcuts)
{
    // InsertNewTabs: after the active tab unless it is the last.
    EXPECT_EQ(TTabPlacement::NewTabIndex(0, 3, true), 1);
    // Tab 2 is the last of three, so inserting after it and appending both give index 3.
    EXPECT_EQ(TTabPlacement::NewTabIndex(2, 3, true), 3);
    EXPECT_EQ(TTabPlacement::NewTabIndex(0, 3, false), 3);
    // With no tabs open the active index is -1 and the first tab lands at 0.
    EXPECT_EQ(TTabPlacement::NewTabIndex(-1, 0, true), 0);
    // Closing the first activates the new first; any other the one before it.
    EXPECT_EQ(TTabPlacement::ActiveAfterClose(0, 3), 0);
    EXPECT_EQ(TTabPlacement::ActiveAfterClose(2, 3), 1);
    EXPECT_EQ(TTabPlacement::ActiveAfterClose(1, 3), 0);
    // Closing the only tab leaves nothing to activate, which is reported as -1.
    EXPECT_EQ(TTabPlacement::ActiveAfterClose(0, 1), -1);
    // Shortcut numbers count from 1 while tab indexes count from 0: number 3 of three tabs is
    // index 2, and number 5 has no tab and gives -1.
    EXPECT_EQ(TTabPlacement::ShortcutTabIndex(5, 3), -1);
    EXPECT_EQ(TTabPlacement::ShortcutTabIndex(3, 3), 2);
    EXPECT_EQ(TTabPlacement::ShortcutTabIndex(10, 10), 9);
}

TEST(TabPaintRule, LoginColourLighterWhenInactiveCappedAtWhite)
{
    // Lightness counts 0 to 240; a lightening never passes 240.
    const QColor nearWhite = QColor::fromHslF(0.0, 1.0, 235.0 / 240.0);
    // 235 + 20 would be 255, so the cap at 240 applies, and full lightness is white whatever the
    // hue.
    const QColor l = TTabPaintRule::Lighten(nearWhite, 20);
    EXPECT_EQ(qRound(l.toHsl().lightnessF() * 240), 240);
    EXPECT_EQ(l, QColor(Qt::white));
    const QColor mid = QColor::fromHslF(0.5, 0.5, 0.5);
    // Half lightness is 120 on this scale, and 120 + 20 = 140 stays below the cap.
    EXPECT_EQ(qRound(TTabPaintRule::Lighten(mid, 20).toHsl().lightnessF() * 240), 140);

    TTabPaintInput in;
    in.LoginTabColor = QStringLiteral("Light Red");
    in.Active = true;
    const auto active = TTabPaintRule::Background(in);
    // An assertion that ends the test is needed here, since the optional is dereferenced further
    // down.
    ASSERT_TRUE(active.has_value());
    in.Active = false;
    const auto inactive = TTabPaintRule::Background(in);
    ASSERT_TRUE(inactive.has_value());
    EXPECT_GT(inactive->toHsl().lightness(), active->toHsl().lightness());
    EXPECT_EQ(TTabPaintRule::TextColor(in), QColor(Qt::black));

    in.LoginTabColor = QStringLiteral("Default");
    // The name "Default" gives no colour at all, so callers have to handle an empty result.
    EXPECT_FALSE(TTabPaintRule::Background(in).has_value());
    // With the icons off, the text colour carries the state: red for a changed tab. Dirty stays
    // set below, so the busy check covers both flags at once.
    in.ShowTabIcons = false;
    in.Dirty = true;
    EXPECT_EQ(TTabPaintRule::TextColor(in), QColor(0xFF, 0, 0));
    in.Busy = true; // busy wins over changed
    EXPECT_EQ(TTabPaintRule::TextColor(in), QColor(0xFF, 0, 0xFF));
}

TEST(TabCounter, NumbersAreReusedOnlyAfterAReset)
{
    TTabCounter c;
    EXPECT_EQ(c.Next(), 1);
    EXPECT_EQ(c.Next(), 2);
    // Reset takes the counter back to its starting point, so the next number is 1 again and not 3.
    c.Reset();
    EXPECT_EQ(c.Next(), 1);
}
