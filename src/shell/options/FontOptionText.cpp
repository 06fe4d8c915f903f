/*
 * Reads and rewrites font options held as comma text. Shown and AfterChoice both call Drawn, so
 * the text displayed and the test for an unchanged choice rest on the same substituted font.
 */
#include "FontOptionText.h"

#include "editoraids/editor/EditorFontFallback.h"
#include "foundation/CommaText.h"

#include <QStringList>

namespace FontOptionText {

QFont Drawn(const QString &Text, bool Editor)
{
    const QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    // A missing or unreadable size converts to 0, so it falls back to 10 like a negative one.
    const int size = parts.value(1).toInt();
    const QFont stored(parts.value(0), size > 0 ? size : 10);
    return Editor ? InstalledEditorFont(stored) : InstalledFont(stored);
}

QString Shown(const QString &Text, bool Editor)
{
    QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    const QString face = Drawn(Text, Editor).family();
    if (parts.isEmpty())
        return face;
    if (parts.first() == face)
        return Text;
    parts[0] = face;
    return CommaTextJoin(parts, TCommaTextMode::NonStrict);
}

QString AfterChoice(const QString &Text, const QFont &Chosen, bool Editor)
{
    const QFont started = Drawn(Text, Editor);
    // Qt reports a point size of -1 for a font set in pixels, which becomes 10 here.
    const int size = Chosen.pointSize() > 0 ? Chosen.pointSize() : 10;
    if (Chosen.family().compare(started.family(), Qt::CaseInsensitive) == 0 &&
        size == started.pointSize())
        return Text;
    QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    // A short text takes the stored form's defaults for styles, colour and character set.
    static const QStringList defaults = {QString(), QString(), QStringLiteral("[]"),
                                         QStringLiteral("clWindowText"), QStringLiteral("0")};
    // Only missing entries are added: Arial,12 gains [], clWindowText and 0. The face and size are
    // overwritten below in any case.
    while (parts.size() < defaults.size())
        parts << defaults.at(parts.size());
    parts[0] = Chosen.family();
    parts[1] = QString::number(size);
    return CommaTextJoin(parts, TCommaTextMode::NonStrict);
}

} // namespace FontOptionText
