#include "editoraids/editor/EditorFontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>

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
    font.setStyleHint(QFont::TypeWriter);
    const QFontInfo substitute(font);
    if (substitute.fixedPitch() && QFontDatabase::hasFamily(substitute.family())) {
        font.setFamily(substitute.family());
        return font;
    }
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return font;
}
