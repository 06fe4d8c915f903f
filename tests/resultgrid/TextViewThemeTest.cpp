// The cell detail viewer and the field text editor opened under a dark theme: text, ground and
// gutter in the theme's colours, so the gutter is not left light in a dark window.
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/cellview/TextViewForm.h"

#include "editoraids/editor/SqlEditor.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

TEST(TextViewTheme, ViewerAndEditorTakeTheThemeColours)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Base, QColor(35, 40, 45));
    dark.setColor(QPalette::Text, QColor(225, 228, 232));
    dark.setColor(QPalette::Button, QColor(47, 54, 60));
    QApplication::setPalette(dark);
    {
        TTextViewForm viewer;
        TTextEditorForm editor;
        for (const SqlEditor *e : {viewer.BigText, editor.SynEdit1}) {
            SCOPED_TRACE(e->objectName().toStdString());
            EXPECT_EQ(e->EditorColor(), dark.color(QPalette::Base));
            EXPECT_EQ(e->FontColor(), dark.color(QPalette::Text));
            EXPECT_EQ(e->GutterColor(), dark.color(QPalette::Button));
            EXPECT_EQ(e->GutterFontColor(), dark.color(QPalette::Text));
        }
    }
    QApplication::setPalette(saved);
}
