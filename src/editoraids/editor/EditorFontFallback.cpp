/*
 * Replaces a font family that is not installed with one that is, asking Qt which face would really
 * be drawn; the editor's variant accepts just a fixed-pitch substitute before it turns to
 * FixedPitchFamily.
 */
#include "editoraids/editor/EditorFontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>

QString FixedPitchFamily()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch())
        return system.family();
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && QFontDatabase::isSmoothlyScalable(family) &&
            !QFontDatabase::isPrivateFamily(family))
            return family;
    }
    // No installed face qualified, so this result may be proportional.
    return system.family();
}

QFont InstalledFont(const QFont &Requested)
{
    QFont font = Requested;
    if (!QFontDatabase::hasFamily(font.family()))
        font.setFamily(QFontInfo(font).family());
    return font;
}

QFont InstalledEditorFont(const QFont &Requested)
{
    if (QFontDatabase::hasFamily(Requested.family()))
        return Requested;
    QFont font = Requested;
    // Steers font matching towards a typewriter face when the family is missing.
    font.setStyleHint(QFont::TypeWriter);
    const QFontInfo substitute(font);
    if (substitute.fixedPitch() && QFontDatabase::hasFamily(substitute.family())) {
        font.setFamily(substitute.family());
        return font;
    }
    font.setFamily(FixedPitchFamily());
    return font;
}
