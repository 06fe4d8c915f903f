// A query tab under a dark theme: its editor and its grid's fixed cells take the theme's
// colours, so light keyword and caption colours are never drawn on a light ground.
#include "querytab/tabform/TabForm.h"

#include "support/FakeTabInfo.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/options/OptionHandler.h"
#include "resultgrid/grid/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

class TabFormTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        dark.setColor(QPalette::Base, QColor(35, 40, 45));
        dark.setColor(QPalette::Text, QColor(225, 228, 232));
        dark.setColor(QPalette::Button, QColor(47, 54, 60));
        dark.setColor(QPalette::ButtonText, QColor(225, 228, 232));
    }
    void TearDown() override { QApplication::setPalette(saved); }

    const QPalette saved = QApplication::palette();
    QPalette dark = QApplication::palette();
    SharedEditorObjectsScope shared;
    FakeTabInfo info;
};

TEST_F(TabFormTheme, ANewTabTakesTheThemeColours)
{
    QApplication::setPalette(dark);
    info.themeKind = 2;
    TTabForm tab(info);
    tab.TabInitialize();
    EXPECT_EQ(tab.ScriptText->EditorColor(), dark.color(QPalette::Base));
    EXPECT_EQ(tab.ScriptText->FontColor(), dark.color(QPalette::Text));
    EXPECT_EQ(tab.ResultsGrid().FixedColor(), dark.color(QPalette::Button));
    EXPECT_EQ(tab.ResultsGrid().DrawingStyle(), gdsThemed);
}

TEST_F(TabFormTheme, TheGridFollowsAThemeChangeOfAnOpenTab)
{
    TTabForm tab(info);
    tab.TabInitialize();
    EXPECT_EQ(tab.ResultsGrid().DrawingStyle(), gdsClassic);

    QApplication::setPalette(dark);
    info.themeKind = 2;
    tab.PullOptions(false);
    EXPECT_EQ(tab.ResultsGrid().FixedColor(), dark.color(QPalette::Button));
    EXPECT_EQ(tab.ResultsGrid().DrawingStyle(), gdsThemed);

    QApplication::setPalette(saved);
    info.themeKind = 0;
    tab.PullOptions(false);
    EXPECT_EQ(tab.ResultsGrid().FixedColor(), saved.color(QPalette::Button));
    EXPECT_EQ(tab.ResultsGrid().DrawingStyle(), gdsClassic);
}

// The colour the edit toolbar's "First Record" glyph is drawn in: its most opaque pixel.
QColor FirstRecordInk(const TTabForm &Tab)
{
    const QImage image = Tab.FirstRecSpTBXItem->icon().pixmap(32, 32).toImage();
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                return image.pixelColor(x, y);
    return ink;
}

// The edit toolbar's glyphs are drawn in the theme's text colour, also after a theme change
// of an open tab: black glyphs on the dark theme's grey could hardly be seen.
TEST_F(TabFormTheme, TheEditToolbarGlyphsTakeTheThemesTextColour)
{
    dark.setColor(QPalette::WindowText, QColor(225, 228, 232));
    TTabForm tab(info);
    tab.TabInitialize();
    EXPECT_EQ(FirstRecordInk(tab), saved.color(QPalette::ButtonText));

    QApplication::setPalette(dark);
    info.themeKind = 2;
    tab.PullOptions(false);
    EXPECT_EQ(FirstRecordInk(tab), dark.color(QPalette::ButtonText));

    TTabForm later(info);
    later.TabInitialize();
    EXPECT_EQ(FirstRecordInk(later), dark.color(QPalette::ButtonText));
}

} // namespace
