#pragma once

class SqlEditor;

// Fixed set-up and appearance of the SQL editors.

// Once per query editor: option set, no folding, selection look, and the keystroke table.
void SetupEditorDefaults(SqlEditor &editor);
// Gutter bands: marks, line numbers and the change tracker.
void ConfigureEditorGutter(SqlEditor &editor, bool showBookmarks, bool showLineNumbers,
                           bool showChangeTracker);
// Colours of the active visual style (the application palette).
void ApplyStyleColorsToEditor(SqlEditor &editor);
// Selection opacity by theme: 0 default and 1 light give 0.4, 2 dark gives 1.0.
void SetSelectionAlphaForTheme(SqlEditor &editor, int themeKind);
