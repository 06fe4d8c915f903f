#pragma once

#include <QFont>
#include <QString>

// The text of a font option ("Courier New",10,[],clWindowText,0: face, size, styles, colour
// and character set as comma text) and the font the program really draws for it. Widget-free
// so the tests drive it directly.
namespace FontOptionText {

// The face the program draws the stored font with: for the SQL editor (Editor) the
// fixed-pitch face it puts in place of a missing one, else the face the font system picks.
// Size comes from the text (10 when it names none).
QFont Drawn(const QString &Text, bool Editor);
// The text as the user sees the font: the face replaced by the one drawn; the text itself
// when the stored face is installed.
QString Shown(const QString &Text, bool Editor);
// The option text after the font dialog, which started on Drawn, answered Chosen: the text
// itself when Chosen is that font (same face and size), so accepting the dialog unchanged
// writes nothing; else Chosen's face and size with the styles, colour and character set kept.
QString AfterChoice(const QString &Text, const QFont &Chosen, bool Editor);

} // namespace FontOptionText
