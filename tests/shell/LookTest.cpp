// Theme names and styles, the stored toolbar layout and the packing of toolbar rows.
#include "shell/look/StyleMenu.h"
#include "shell/look/ToolbarLayout.h"
#include "shell/actions/RunIcons.h"
#include "shell/startup/StartupLook.h"

#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

TEST(Look, ThemeAndStyleNamesMapBothWays)
{
    struct Case
    {
        QString Theme, Style;
    };
    const Case pairs[] = {{"Windows Default", "Windows"},
                          {"Light Theme", "Luna"},
                          {"Dark Theme", "Charcoal Dark Slate"}};
    // Each pair is checked in both directions, so a name changed in only one of the two lookups
    // fails here.
    for (const Case &c : pairs) {
        EXPECT_EQ(TKVStyleSimpleMenu::GetStyleNameFromThemeName(c.Theme), c.Style);
        EXPECT_EQ(TKVStyleSimpleMenu::GetThemeNameFromStyleName(c.Style), c.Theme);
    }
    // Case and blanks count; anything else is the default.
    for (const QString &odd : {"light theme", "Light  Theme", "", "Luna"})
        EXPECT_EQ(TKVStyleSimpleMenu::GetStyleNameFromThemeName(odd), "Windows");
    // The way back is just as strict: "luna" differs from "Luna" only in case, and "Dark Theme" is
    // a theme name, not a style name.
    for (const QString &odd : {"luna", "Dark Theme", ""})
        EXPECT_EQ(TKVStyleSimpleMenu::GetThemeNameFromStyleName(odd), "Windows Default");
}

TEST(Look, ThemeMenuTicksTheActiveThemeAndCallsOnlyForAnother)
{
    // The style is set before the menu is built, because the active style decides which entry gets
    // the tick.
    GetAppManager().SetStyleName("Luna");
    EXPECT_TRUE(TKVStyleSimpleMenu::ThemeIsLight());
    EXPECT_FALSE(TKVStyleSimpleMenu::ThemeIsDark());
    QMenu menu;
    // An action already in the menu has to go: the size check below expects the three themes and
    // nothing else.
    menu.addAction("left over");
    QStringList asked;
    bool allow = false;
    // The callback receives the style name, not the theme text shown in the menu. It reports
    // through changed whether the switch took place, and the tick moves only when that is true.
    // With allow false it records the request and leaves the style alone.
    TKVStyleSimpleMenu::CreateStyleMenu(&menu, [&](const QString &style, bool &changed) {
        asked << style;
        if (allow) {
            GetAppManager().SetStyleName(style);
            changed = true;
        }
    });
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Windows Default");
    EXPECT_EQ(items[0]->data().toString(), "Windows Default");
    EXPECT_TRUE(items[1]->isChecked());

    items[1]->trigger(); // the ticked one: nothing asked
    EXPECT_TRUE(asked.isEmpty());
    items[2]->trigger(); // refused: the tick stays
    EXPECT_EQ(asked, QStringList{"Charcoal Dark Slate"});
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
    allow = true;
    // The same entry is asked for again after its refusal, so a refused choice must not count as
    // the active one.
    items[2]->trigger();
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_TRUE(TKVStyleSimpleMenu::ThemeIsDark());
    // The application manager outlives this test, so the style chosen here is not left set for the
    // tests that follow.
    GetAppManager().SetStyleName(QString());
}

TEST(Look, ToolbarLayoutValuesRoundTrip)
{
    TToolbarLayout layout;
    // The length is given because the array starts with a zero byte, at which a plain C string
    // would end. The nine bytes are the eight written ones and the literal's closing zero.
    layout.State = QByteArray("\x00\x01state\xff", 9);
    layout.Items.insert("MainToolbar", {"FileNewAction", "-", "PrintPreviewSubmenuItem"});
    // A toolbar without commands must come back as an entry with an empty list. It may not go
    // missing, nor turn into a list holding one empty name, which is what splitting an empty
    // string at commas gives by default.
    layout.Items.insert("ToolToolbar", {});
    const QMap<QString, QString> values = layout.ToValues();
    EXPECT_EQ(values.value("MainToolbar"), "FileNewAction,-,PrintPreviewSubmenuItem");
    const TToolbarLayout back = TToolbarLayout::FromValues(values);
    EXPECT_EQ(back.State, layout.State);
    EXPECT_EQ(back.Items, layout.Items);

    // A damaged state is dropped; the commands still count.
    QMap<QString, QString> damaged = values;
    damaged.insert("State", "**not base64**");
    const TToolbarLayout partly = TToolbarLayout::FromValues(damaged);
    EXPECT_TRUE(partly.State.isEmpty());
    EXPECT_EQ(partly.Items.value("MainToolbar").size(), 3);
}

TEST(Look, ArrangePacksRowsInOrderAndDropsEmptyOnes)
{
    // The first number picks the row and the second the order within it. Run (10, 0) comes before
    // Main (10, 400), Print has row 40 to itself, and Editor (70, 5) comes before Tools (70, 300).
    // The unused numbers in between leave no empty rows.
    const QList<TToolbarPlace> places = {{"Tools", 70, 300},
                                         {"Main", 10, 400},
                                         {"Editor", 70, 5},
                                         {"Run", 10, 0},
                                         {"Print", 40, 90}};
    EXPECT_EQ(TToolbarArrange::Rows(places),
              (QList<QStringList>{{"Run", "Main"}, {"Print"}, {"Editor", "Tools"}}));
    EXPECT_TRUE(TToolbarArrange::Rows({}).isEmpty());
}

// The arrangement the stored dock state is written for: a resize or another icon size (new
// pixels) is none; showing or hiding a toolbar, moving it to another line, area or place is.
TEST(Look, ArrangementChangesWithTheToolbarsNotWithTheirPixels)
{
    const int top = Qt::TopToolBarArea, left = Qt::LeftToolBarArea;
    // Main and Editor on the first line, Print on the second, Tools hidden, Side on the left.
    const QList<TToolbarSpot> base = {{"Main", true, top, false, 0, 0},
                                      {"Editor", true, top, false, 0, 300},
                                      {"Print", true, top, false, 30, 0},
                                      {"Tools", false, top, false, 0, 0},
                                      {"Side", true, left, false, 60, 0}};
    const QStringList baseline = TToolbarArrange::Arrangement(base);
    using Spots = QList<TToolbarSpot>;
    // Across tells the lines of an area apart and Along orders the toolbars on one line. With
    // larger icons Print moves from 30 to 45 but is still alone on the second line, so nothing
    // changes. With Across 0 and Along 600 it becomes third on the first line, which is a new
    // arrangement. Tools is hidden, so its new Across value must not count.
    const struct
    {
        const char *Change;
        std::function<void(Spots &)> Make;
        bool Same;
    } cases[] = {
        {"larger icons",
         [](Spots &s) { s[1].Along = 450, s[2].Across = 45, s[3].Across = 9, s[4].Across = 90; },
         true},
        {"resized", [](Spots &s) { s[1].Along = 280; }, true},
        {"Print hidden", [](Spots &s) { s[2].Visible = false; }, false},
        {"Tools shown", [](Spots &s) { s[3] = {"Tools", true, top, false, 30, 200}; }, false},
        {"Print onto line one", [](Spots &s) { s[2].Across = 0, s[2].Along = 600; }, false},
        {"Editor before Main", [](Spots &s) { s[0].Along = 300, s[1].Along = 0; }, false},
        {"Side to the top", [](Spots &s) { s[4].Area = top; }, false},
        {"Print floating", [](Spots &s) { s[2].Floating = true; }, false},
    };
    for (const auto &c : cases) {
        // Each change works on a fresh copy of the base, so the cases do not build on one another.
        Spots spots = base;
        c.Make(spots);
        EXPECT_EQ(TToolbarArrange::Arrangement(spots) == baseline, c.Same) << c.Change;
    }
}

// The caret's bar that tells "Run script from cursor", "Run one statement" and "Run and edit
// one statement" from the plain Run arrow shows on the dark toolbar as on the light one.
TEST(Look, RunIconsShowTheirBarOnEveryToolbar)
{
    struct Case
    {
        const char *Action;
        int BarLeft; // the bar's columns at 24 pixels
    };
    const Case cases[] = {{"ScriptRunFromCaretAction", 3},
                          {"ScriptRunSingleAction", 19},
                          {"ScriptRunEditSingleAction", 14}};
    for (const char *style : {"Charcoal Dark Slate", "Luna", "Windows"}) {
        const QColor face =
            StartupLook::PaletteForStyle(QLatin1String(style)).color(QPalette::Button);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(style) + " " + c.Action);
            QImage shown(24, 24, QImage::Format_ARGB32);
            // The icon is drawn over the toolbar's button colour, so its transparent pixels equal
            // the face and do not count as standing out.
            shown.fill(face);
            QPainter p(&shown);
            p.drawPixmap(0, 0, DrawnRunIcon(QLatin1String(c.Action)).pixmap(24, 24));
            p.end();
            int standingOut = 0;
            // Rows 5 to 18 and two columns make 28 pixels to look at.
            for (int y = 5; y < 19; ++y)
                for (int x = c.BarLeft; x < c.BarLeft + 2; ++x) {
                    const QColor px = shown.pixelColor(x, y);
                    // The largest difference in a single channel decides. A pixel that differs by
                    // 65 in blue alone counts, though its average over the three channels is below
                    // 22.
                    const int diff = std::max({std::abs(px.red() - face.red()),
                                               std::abs(px.green() - face.green()),
                                               std::abs(px.blue() - face.blue())});
                    standingOut += diff >= 60;
                }
            // Four of the 28 pixels may fall short, which leaves room for softened ends of the bar
            // but not for a missing one.
            EXPECT_GE(standingOut, 24);
        }
    }
}
