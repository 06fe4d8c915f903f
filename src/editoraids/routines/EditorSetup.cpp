/*
 * Sets an SQL editor's options, keys, gutter and colours. The functions are independent and keep
 * no state outside the editor. SetupEditorDefaults and SetSelectionAlphaForTheme both write the
 * selection opacity, so the later call decides it.
 */
#include "EditorSetup.h"

#include "editoraids/editor/SqlEditor.h"

#include <QApplication>
#include <QPalette>

void SetupEditorDefaults(SqlEditor &editor)
{
    // The editor's own enhanced Home and End stay off: HandleSmartHomeEndKey does that.
    editor.SetOptions(eoAltSetsColumnMode | eoAutoIndent | eoDragDropEditing | eoGroupUndo |
                      eoHideShowScrollbars | eoKeepCaretX | eoScrollPastEol | eoShowScrollHint |
                      eoTabIndent | eoTabsToSpaces);
    editor.setFolding(QsciScintilla::NoFoldStyle);
    editor.setIndentationGuides(false);
    editor.SetSelectionFillsLines(false);
    editor.SetSelectionAlpha(0.4);
    // Hands the gutter's current background and font colours back so that only the third colour
    // changes.
    editor.SetGutterColors(editor.GutterColor(), editor.GutterFontColor(),
                           QApplication::palette().color(QPalette::Shadow));
    // Cleared first, so the table holds just the query editor's keys and nothing from before.
    editor.Keystrokes().Clear();
    editor.Keystrokes().AddQueryEditorKeys();
}

void ConfigureEditorGutter(SqlEditor &editor, bool showBookmarks, bool showLineNumbers,
                           bool showChangeTracker)
{
    if (!showBookmarks && !showLineNumbers && !showChangeTracker) {
        editor.SetGutterVisible(false);
        return;
    }
    editor.SetGutterVisible(true);
    // With the change tracker alone, the gutter takes the editor's background and drops the margin
    // band; with marks or line numbers it uses the gutter background and shows the band.
    if (!showBookmarks && !showLineNumbers) {
        editor.SetMarksVisible(false);
        editor.SetLineNumbersVisible(false);
        editor.SetChangeTrackerBackground(gbbEditor);
        editor.SetChangeTrackerVisible(true);
        editor.SetMarginBandVisible(false);
        return;
    }
    editor.SetMarksVisible(showBookmarks);
    editor.SetLineNumbersVisible(showLineNumbers);
    editor.SetChangeTrackerBackground(gbbGutter);
    editor.SetChangeTrackerVisible(showChangeTracker);
    editor.SetMarginBandVisible(true);
}

void ApplyStyleColorsToEditor(SqlEditor &editor)
{
    const QPalette palette = QApplication::palette();
    editor.SetEditorColor(palette.color(QPalette::Base));
    editor.SetFontColor(palette.color(QPalette::Text));
    editor.SetSelectionColors(palette.color(QPalette::HighlightedText),
                              palette.color(QPalette::Highlight));
    // FontColor is read after SetFontColor above, so the gutter text follows the new palette; keep
    // this order.
    editor.SetGutterColors(palette.color(QPalette::Button), editor.FontColor(),
                           palette.color(QPalette::Shadow));
    editor.viewport()->update();
}

// Any other theme kind leaves the opacity as it was.
void SetSelectionAlphaForTheme(SqlEditor &editor, int themeKind)
{
    if (themeKind == 0 || themeKind == 1)
        editor.SetSelectionAlpha(0.4);
    else if (themeKind == 2)
        editor.SetSelectionAlpha(1.0);
}
