// The cell detail viewer opened under a dark theme: text, ground and gutter in the theme's
// colours, so its line numbers are not drawn light on a light gutter.
#include "resultgrid/cellview/TextViewForm.h"

#include "editoraids/editor/SqlEditor.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

TEST(TextViewTheme, TheViewerTakesTheThemeColours)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Base, QColor(35, 40, 45));
    dark.setColor(QPalette::Text, QColor(225, 228, 232));
    dark.setColor(QPalette::Button, QColor(47, 54, 60));
    QApplication::setPalette(dark);
    {
        TTextViewForm viewer;
        EXPECT_EQ(viewer.BigText->EditorColor(), dark.color(QPalette::Base));
        EXPECT_EQ(viewer.BigText->FontColor(), dark.color(QPalette::Text));
        EXPECT_EQ(viewer.BigText->GutterColor(), dark.color(QPalette::Button));
        EXPECT_EQ(viewer.BigText->GutterFontColor(), dark.color(QPalette::Text));
    }
    QApplication::setPalette(saved);
}
